// RAII holders for GLib, GTK and WebKit objects: unique pointers with the right release
// function, so that every path out of a function, failures included, is a plain return.
#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace mirvolt::gtk {

/// Calls `release` on the held pointer.
template <auto release>
struct Release {
  template <typename T>
  void operator()(T* p) const {
    release(p);
  }
};

/// Owns `T` and releases it with `release`.
template <typename T, auto release>
using Owned = std::unique_ptr<T, Release<release>>;

/// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = Owned<T, g_object_unref>;

/// Owns a g_malloc'ed buffer (gchar* from GLib calls).
using GCharPtr = Owned<gchar, g_free>;
using GErrorPtr = Owned<GError, g_error_free>;
using GVariantPtr = Owned<GVariant, g_variant_unref>;
using GBytesPtr = Owned<GBytes, g_bytes_unref>;

// WebKit's boxed types, each with its own release.
using SecurityOriginPtr = Owned<WebKitSecurityOrigin, webkit_security_origin_unref>;
using UserScriptPtr = Owned<WebKitUserScript, webkit_user_script_unref>;
using ContentFilterPtr = Owned<WebKitUserContentFilter, webkit_user_content_filter_unref>;
using FeatureListPtr = Owned<WebKitFeatureList, webkit_feature_list_unref>;

/// Owns a widget that no container or window holds yet: destroys it unless released to its
/// parent (or, for a window, to the screen).
using UnplacedWidget = Owned<GtkWidget, gtk_widget_destroy>;

}  // namespace mirvolt::gtk
