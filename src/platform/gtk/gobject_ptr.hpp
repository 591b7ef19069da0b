// RAII holders for GLib objects: unique pointers with the right release function.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace mirvolt::gtk {

struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
/// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
/// Owns a g_malloc'ed buffer (gchar* from GLib calls).
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace mirvolt::gtk
