// The configuration record the shell is built from: the application, its one window, the
// build-tooling and packager sections. Plain data, filled in once by src/app and read-only after.
// Optional fields are "not set": the shell's default applies.
//
// Each field is either read by the behaviour it sets, from here and nowhere else, or carried for
// the record only: plain data the context's tests read back, which nothing in the running
// program looks at, so setting it changes nothing until code that reads it is written. The
// comment above each struct names the fields the shell or a backend acts on; the rest are
// carried only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/url.hpp"

namespace mirvolt::core {

enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class WindowTheme { Light, Dark };

/// One window, created by the shell at start-up when `create` is true.
///
/// Acted on: label, create, title, width, height, minWidth, minHeight, center, resizable,
/// closable, decorations, alwaysOnTop, visible, focus, acceptFirstMouse, userAgent; the GTK
/// backend only: focusable, alwaysOnBottom, skipTaskbar, fullscreen, maximized,
/// javascriptDisabled; the Cocoa backend only: maxWidth, maxHeight, maximizable, minimizable,
/// contentProtected, allowLinkPreview. Every other field is carried only.
struct WindowConfig {
  std::string label;
  bool create = true;
  /// Carried for the record only: the web view always opens the app-local root
  /// (core::kAppRootUrl), which the asset table answers with this page, the host page.
  std::string url;
  std::string title;
  double width = 800, height = 600;  ///< content size in logical pixels
  std::optional<double> minWidth, minHeight, maxWidth, maxHeight;
  std::optional<double> x, y;
  bool center = false;
  std::optional<bool> preventOverflow;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool visible = true, focus = true, focusable = true;
  bool decorations = true, shadow = true;
  bool transparent = false;
  TitleBarStyle titleBarStyle = TitleBarStyle::Visible;
  bool hiddenTitle = false;
  std::optional<std::pair<double, double>> trafficLightPosition;
  std::optional<WindowTheme> theme;  ///< not set: follow the system appearance
  std::optional<std::string> backgroundColor;
  std::optional<std::string> windowEffects;
  bool alwaysOnTop = false, alwaysOnBottom = false, visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  bool acceptFirstMouse = false;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> parent;
  std::optional<std::string> windowClassname;

  // The window's web view.
  std::optional<std::string> userAgent;
  std::optional<bool> devtools;  ///< not set and no inspector support: no inspector
  bool zoomHotkeysEnabled = false;
  bool dragDropEnabled = true;
  bool incognito = false;
  std::optional<std::string> dataDirectory;
  std::optional<std::string> dataStoreIdentifier;
  bool useHttpsScheme = false;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  std::optional<std::string> proxyUrl;
  std::optional<std::string> backgroundThrottling;
  bool browserExtensionsEnabled = false;
  std::optional<std::string> additionalBrowserArgs;
  std::string scrollBarStyle = "default";
  bool disableInputAccessoryView = false;
};

/// Security settings of the application section. Acted on: csp (the host page's policy, with
/// the hashes of its inline scripts added). Every other field is carried only.
struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> devCsp;
  bool freezePrototype = false;
  bool dangerousDisableAssetCspModification = false;
  bool assetProtocolEnabled = false;
  std::vector<std::string> assetProtocolScope;
  std::vector<std::string> capabilities;
  std::map<std::string, std::string> headers;  ///< extra response headers for served files
};

/// Acted on: windows, security, withGlobalApi, enableGtkAppId (GTK: one instance per
/// identifier), dashboardWindows, downloads. Carried only: trayIcon, macOSPrivateApi.
struct ApplicationSection {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  bool trayIcon = false;
  bool macOSPrivateApi = false;
  bool withGlobalApi = true;
  bool enableGtkAppId = false;
  /// A new-window request the user's click made for the dashboard's own origin opens a window
  /// of its own (the build's MIRVOLT_DASHBOARD_WINDOWS); otherwise it is dropped with a notice.
  bool dashboardWindows = false;
  /// A download the user's click asked for is saved where the save dialog says (the build's
  /// MIRVOLT_DOWNLOADS); otherwise it is dropped with a notice.
  bool downloads = false;
};

/// Carried for the record only: the build takes its own settings from CMake, and the running
/// program never looks at this section.
struct BuildSection {
  Url devUrl;
  std::string frontendDist;
  std::optional<std::string> beforeDevCommand, beforeBuildCommand, beforeBundleCommand;
  std::optional<std::string> runner;
  std::vector<std::string> features;
  std::vector<std::string> additionalWatchFolders;
  bool removeUnusedCommands = false;
};

/// Acted on: publisher and copyright, which the About panel shows. The rest is carried for the
/// record only: the packaging takes its own settings from CMake (cmake/MirvoltInstall.cmake,
/// the Info.plist).
struct BundleSection {
  bool active = true;
  std::string targets = "all";
  std::vector<std::string_view> icons;
  std::optional<std::string> publisher, homepage, copyright, category, shortDescription,
      longDescription, license;
  std::string macOSMinimumSystemVersion = "10.13";
};

/// Acted on: productName, version (parsed into the package facts the About panel shows),
/// identifier, app, and bundle's publisher and copyright. Carried only: mainBinaryName,
/// plugins, build and the rest of bundle.
struct Config {
  std::string productName;
  std::string version;
  std::string identifier;
  std::optional<std::string> mainBinaryName;
  ApplicationSection app;
  BuildSection build;
  BundleSection bundle;
  std::map<std::string, std::string> plugins;  ///< per-group plug-in settings
};

}  // namespace mirvolt::core
