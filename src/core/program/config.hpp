// The configuration record the shell is built from: the application, its one window, the
// build-tooling and packager sections. Plain data, filled in once by src/app and read-only after.
// Optional fields are "not set": the shell's default applies.
//
// About half of the fields are only carried: the record holds them as values (the context's
// tests read them back) and nothing in the running program looks at them. The comment above
// each struct names the fields the shell or a backend acts on; the rest are carried only, and
// setting them changes nothing until code that reads them is written.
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
/// closable, decorations, alwaysOnTop, visible, focus, userAgent; the GTK backend only:
/// focusable, alwaysOnBottom, skipTaskbar, fullscreen, maximized, javascriptDisabled; the
/// Cocoa backend only: maxWidth, maxHeight, maximizable, minimizable, contentProtected,
/// allowLinkPreview. Every other field is carried only (the web view always opens the host
/// page, whatever `url` says).
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;  ///< app-relative path of the page the web view opens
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
/// identifier). Carried only: trayIcon, macOSPrivateApi.
struct ApplicationSection {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  bool trayIcon = false;
  bool macOSPrivateApi = false;
  bool withGlobalApi = true;
  bool enableGtkAppId = false;
};

/// Read by the build tooling only; the running program never looks at it.
struct BuildSection {
  Url devUrl;
  std::string frontendDist;
  std::optional<std::string> beforeDevCommand, beforeBuildCommand, beforeBundleCommand;
  std::optional<std::string> runner;
  std::vector<std::string> features;
  std::vector<std::string> additionalWatchFolders;
  bool removeUnusedCommands = false;
};

/// Read by the packager, except publisher and copyright, which the About panel shows.
/// The running program acts on nothing else here.
struct BundleSection {
  bool active = true;
  std::string targets = "all";
  std::vector<std::string_view> icons;
  std::optional<std::string> publisher, homepage, copyright, category, shortDescription,
      longDescription, license;
  std::string macOSMinimumSystemVersion = "10.13";
};

/// Acted on: productName, identifier, app, and bundle's publisher and copyright. Carried only:
/// version (the program reads the parsed package version instead), mainBinaryName, plugins,
/// build and the rest of bundle.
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
