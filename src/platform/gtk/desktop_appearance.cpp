// The desktop's colour-scheme preference on GTK 3, which does not follow the settings portal by
// itself. The portal (org.freedesktop.portal.Settings on the session bus) is asked once at start,
// on the start-up's warm-up thread and with a short timeout, so a missing portal or bus never
// shows an error; the host page's first load waits for that first answer for a short bound only
// (see afterFirstDesktopAnswer). Its SettingChanged signal is followed from then on. The result
// goes onto GtkSettings "gtk-application-prefer-dark-theme" (and, for "prefer light" over a dark
// GTK theme, "gtk-theme-name"), which the widgets and WebKit's prefers-color-scheme both read.
#include "platform/gtk/desktop_appearance.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/program/startup_trace.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/webkitgtk_compat.hpp"

namespace mirvolt::gtk {
namespace {

namespace appearance = core::appearance;

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
// Long enough for a portal that D-Bus starts on demand, short enough that a hung one is given
// up soon; a later change still arrives through the signal.
constexpr int kReadTimeoutMs = 3000;

// Holds what decides the appearance and what this file changed in GtkSettings, so that a
// value it no longer wants goes back to the session's own (XSETTINGS, settings.ini, default).
class Appearance {
 public:
  void setDesktop(appearance::ColorScheme scheme) {
    desktop_ = scheme;
    apply();
  }
  void setOverride(appearance::Override choice) {
    override_ = choice;
    apply();
  }

  void apply() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    const std::string session = sessionThemeName(settings);
    const auto want = appearance::decideAppearance(desktop_, override_, session,
                                                   compat::gtkThemeInstalled(session));

    if (want.preferDark) {
      gboolean current = FALSE;
      g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
      if (!preferDarkSet_ || (current != FALSE) != *want.preferDark)
        g_object_set(settings, "gtk-application-prefer-dark-theme", *want.preferDark ? TRUE : FALSE,
                     nullptr);
      preferDarkSet_ = true;
    } else if (preferDarkSet_) {
      gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
      preferDarkSet_ = false;
    }

    if (want.themeName) {
      if (!themeNameSet_ || appliedThemeName_ != *want.themeName)
        g_object_set(settings, "gtk-theme-name", want.themeName->c_str(), nullptr);
      if (!themeNameSet_) sessionThemeName_ = session;
      appliedThemeName_ = *want.themeName;
      themeNameSet_ = true;
    } else if (themeNameSet_) {
      gtk_settings_reset_property(settings, "gtk-theme-name");
      themeNameSet_ = false;
    }
  }

 private:
  // While this file holds gtk-theme-name, GtkSettings no longer shows the session's value; the
  // screen's XSETTINGS still do, and otherwise the value from before the change stands.
  std::string sessionThemeName(GtkSettings* settings) {
    if (themeNameSet_) {
      GValue value = G_VALUE_INIT;
      g_value_init(&value, G_TYPE_STRING);
      GdkScreen* screen = gdk_screen_get_default();
      if (screen && gdk_screen_get_setting(screen, "gtk-theme-name", &value)) {
        const char* name = g_value_get_string(&value);
        if (name) sessionThemeName_ = name;
      }
      g_value_unset(&value);
      return sessionThemeName_;
    }
    gchar* raw = nullptr;
    g_object_get(settings, "gtk-theme-name", &raw, nullptr);
    GCharPtr name(raw);
    return name ? name.get() : "";
  }

  appearance::ColorScheme desktop_ = appearance::ColorScheme::NoPreference;
  appearance::Override override_ = appearance::Override::None;
  bool preferDarkSet_ = false;
  bool themeNameSet_ = false;
  std::string appliedThemeName_;
  std::string sessionThemeName_;
};

Appearance& state() {
  static Appearance instance;
  return instance;
}

// The color-scheme value, through however many variant boxes it comes in: the Read method wraps
// it once more than ReadOne and the signal do.
std::optional<std::uint32_t> colorSchemeValue(GVariant* boxed) {
  GVariantPtr value(g_variant_ref(boxed));
  while (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT))
    value.reset(g_variant_get_variant(value.get()));
  if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32))
    return g_variant_get_uint32(value.get());
  return std::nullopt;
}

// The first answer, read on the warm-up thread and handed to the main thread, where the host
// page's first load waits for it (up to a bound).
struct ThreadAnswer {
  std::mutex lock;
  bool done = false;
  appearance::ColorScheme scheme = appearance::ColorScheme::NoPreference;
};

ThreadAnswer& threadAnswer() {
  static ThreadAnswer instance;
  return instance;
}

// Main thread only.
struct FirstAnswer {
  bool settled = false;
  bool changeSeen = false;
  std::vector<std::function<void()>> waiting;
  guint bound = 0;

  void runWaiting() {
    if (bound) g_source_remove(bound);
    bound = 0;
    auto run = std::exchange(waiting, {});
    for (auto& then : run) then();
  }
  // Applies the thread's answer once it is in; true from then on.
  bool take() {
    if (settled) return true;
    appearance::ColorScheme scheme;
    {
      ThreadAnswer& answer = threadAnswer();
      std::lock_guard<std::mutex> hold(answer.lock);
      if (!answer.done) return false;
      scheme = answer.scheme;
    }
    settled = true;
    // A change signal handled meanwhile is newer than the read.
    if (!changeSeen) state().setDesktop(scheme);
    core::trace::mark("desktop-appearance-applied");
    runWaiting();
    return true;
  }
};

FirstAnswer& firstAnswer() {
  static FirstAnswer instance;
  return instance;
}

void onSettingChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                      GVariant* parameters, gpointer) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* ns = nullptr;
  const char* key = nullptr;
  GVariant* raw = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &raw);
  GVariantPtr value(raw);
  if (std::strcmp(ns, kNamespace) != 0 || std::strcmp(key, kKey) != 0) return;
  firstAnswer().changeSeen = true;
  state().setDesktop(appearance::colorSchemeFromPortal(colorSchemeValue(value.get())));
}

// The portal's value, read and waited for on the warm-up thread. A portal older than ReadOne
// still has Read. Every other failure (no portal, no Settings interface, no such key, a
// timeout) means no stated preference.
appearance::ColorScheme readFirst(GDBusConnection* bus) {
  for (const char* method : {"ReadOne", "Read"}) {
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, kSettingsInterface,
                                                  method, g_variant_new("(ss)", kNamespace, kKey),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                                                  kReadTimeoutMs, nullptr, &raw));
    GErrorPtr error(raw);
    if (reply) {
      GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
      return appearance::colorSchemeFromPortal(colorSchemeValue(value.get()));
    }
    if (!g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
      g_debug("no colour-scheme preference from the settings portal: %s", error->message);
      break;
    }
  }
  return appearance::ColorScheme::NoPreference;
}

}  // namespace

void followDesktopAppearance(GDBusConnection* bus) {
  appearance::ColorScheme scheme = appearance::ColorScheme::NoPreference;
  if (bus) {
    // Subscribed before the read is sent, so no change between the two is missed: the bus
    // handles this connection's match rule before its method call. This thread has no main
    // context of its own, so the signal is handled on the global default one, the main loop's.
    g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged",
                                       kPortalPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                       onSettingChanged, nullptr, nullptr);
    scheme = readFirst(bus);
    core::trace::mark("portal-answered");
  } else {
    g_debug("no session bus for the settings portal");
  }
  {
    ThreadAnswer& answer = threadAnswer();
    std::lock_guard<std::mutex> hold(answer.lock);
    answer.scheme = scheme;
    answer.done = true;
  }
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer) {
        firstAnswer().take();
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

void applyDesktopAppearance() {
  // The session's theme is weighed at once: a dark theme name gets the dark preference before
  // the first window is drawn, whatever the portal answers later; an answer handled before GTK
  // was ready had no settings to go onto either.
  state().apply();
}

void reweighSessionTheme() { state().apply(); }

void afterFirstDesktopAnswer(std::chrono::milliseconds bound, std::function<void()> then) {
  FirstAnswer& first = firstAnswer();
  if (first.take()) {
    then();
    return;
  }
  first.waiting.push_back(std::move(then));
  if (first.bound) return;
  first.bound = g_timeout_add(
      static_cast<guint>(bound.count()),
      [](gpointer) {
        core::trace::mark("desktop-appearance-wait-ended");
        firstAnswer().bound = 0;
        firstAnswer().runWaiting();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

void setAppearanceOverride(appearance::Override choice) { state().setOverride(choice); }

}  // namespace mirvolt::gtk
