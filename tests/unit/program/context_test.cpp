// The compiled-in application context: the values the shell acts on, and the build failing on a
// development address or a version that does not parse.
#include "app/generate_context.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace mirvolt {
namespace {

// Pins the values of the compiled-in application context, from package facts and icon to window,
// security, build and bundle settings. Each test builds its own context with generateContext,
// which gives either a context or an error text, and unwraps it with value(). The later tests turn
// to behaviour: a context can be moved without copying its asset entries, and a bad address or
// version passed in place of the defaults comes back as an error.
TEST(Context, TopLevelValuesAndPackageFacts) {
  const core::AppContext ctx = app::generateContext().value();
  EXPECT_EQ(ctx.config.productName, "Mirvolt");
  EXPECT_EQ(ctx.config.version, "1.0.0");
  EXPECT_EQ(ctx.config.identifier, "co.mirvolt.app");
  EXPECT_FALSE(ctx.config.mainBinaryName.has_value());
  EXPECT_TRUE(ctx.config.plugins.empty());

  EXPECT_EQ(ctx.package.name, "Mirvolt");
  EXPECT_EQ(ctx.package.version, (core::SemVer{1, 0, 0, "", ""}));
  EXPECT_EQ(ctx.package.authors, "Mirvolt Team");
  EXPECT_EQ(ctx.package.description, "Mirvolt macOS Web Frame App");
  EXPECT_EQ(ctx.package.packageName, "mirvolt");
  EXPECT_FALSE(ctx.appIcon.has_value());
  // Stops the test when the count is wrong, since front() on an empty container is undefined.
  ASSERT_EQ(ctx.globalApiScripts.size(), 1u);
  EXPECT_FALSE(ctx.globalApiScripts.front().empty());
}

TEST(Context, WindowIconIsThe32PixelRgbaImage) {
  const core::AppContext ctx = app::generateContext().value();
  EXPECT_EQ(ctx.defaultWindowIcon.width, 32u);
  EXPECT_EQ(ctx.defaultWindowIcon.height, 32u);
  // Four bytes a pixel: 32 * 32 * 4 = 4096.
  EXPECT_EQ(ctx.defaultWindowIcon.rgba.size(), 4096u);
}

TEST(Context, MainWindowRecord) {
  const core::AppContext ctx = app::generateContext().value();
  // An assertion, so that a wrong window count ends the test before mainWindow() is asked for its
  // record.
  ASSERT_EQ(ctx.config.app.windows.size(), 1u);
  const core::WindowConfig& w = ctx.mainWindow();
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Mirvolt");
  EXPECT_EQ(w.width, 1200);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.minWidth, 800);
  EXPECT_EQ(w.minHeight, 600);
  // One set member is enough to fail a joined check like this, and the report shows the whole
  // expression, not which member it was.
  EXPECT_FALSE(w.maxWidth || w.maxHeight || w.x || w.y || w.preventOverflow);
  EXPECT_TRUE(w.center);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_FALSE(w.fullscreen || w.maximized);
  EXPECT_TRUE(w.visible && w.focus && w.focusable);
  EXPECT_TRUE(w.decorations && w.shadow);
  EXPECT_FALSE(w.transparent || w.hiddenTitle || w.alwaysOnTop || w.alwaysOnBottom ||
               w.visibleOnAllWorkspaces || w.contentProtected || w.skipTaskbar ||
               w.acceptFirstMouse);
  EXPECT_EQ(w.titleBarStyle, core::TitleBarStyle::Visible);
  EXPECT_FALSE(w.theme.has_value()) << "the window follows the system appearance";
  EXPECT_FALSE(w.backgroundColor || w.windowEffects || w.trafficLightPosition ||
               w.tabbingIdentifier || w.parent || w.windowClassname);
  // The web view.
  EXPECT_FALSE(w.userAgent || w.devtools || w.dataDirectory || w.dataStoreIdentifier ||
               w.proxyUrl || w.backgroundThrottling || w.additionalBrowserArgs);
  EXPECT_FALSE(w.zoomHotkeysEnabled);
  EXPECT_TRUE(w.dragDropEnabled);
  EXPECT_FALSE(w.incognito) << "website data persists in the default store";
  EXPECT_FALSE(w.useHttpsScheme || w.javascriptDisabled || w.browserExtensionsEnabled ||
               w.disableInputAccessoryView);
  EXPECT_TRUE(w.allowLinkPreview);
}

TEST(Context, ApplicationBuildAndBundleSections) {
  const core::AppContext ctx = app::generateContext().value();
  const auto& sec = ctx.config.app.security;
  EXPECT_FALSE(sec.csp || sec.devCsp);
  EXPECT_FALSE(sec.freezePrototype || sec.dangerousDisableAssetCspModification ||
               sec.assetProtocolEnabled);
  EXPECT_TRUE(sec.assetProtocolScope.empty() && sec.capabilities.empty() && sec.headers.empty());
  EXPECT_TRUE(ctx.config.app.withGlobalApi);
  EXPECT_TRUE(ctx.config.app.enableGtkAppId)
      << "the GTK backend is single-instance by the identifier";
  EXPECT_FALSE(ctx.config.app.trayIcon || ctx.config.app.macOSPrivateApi);

  const auto& build = ctx.config.build;
  EXPECT_EQ(build.devUrl.port, 1420);
  EXPECT_EQ(build.devUrl.path, "/");
  // The port and path are fixed, but the host may be any of three spellings of the local machine.
  EXPECT_TRUE(build.devUrl.host == "127.0.0.1" || build.devUrl.host == "localhost" ||
              build.devUrl.host == "[::1]");
  EXPECT_EQ(build.frontendDist, "../dist");
  EXPECT_FALSE(build.beforeDevCommand || build.beforeBuildCommand || build.beforeBundleCommand ||
               build.runner || build.removeUnusedCommands);

  const auto& bundle = ctx.config.bundle;
  EXPECT_TRUE(bundle.active);
  EXPECT_EQ(bundle.targets, "all");
  const std::vector<std::string_view> icons{"icons/32x32.png", "icons/128x128.png",
                                            "icons/128x128@2x.png", "icons/icon.icns",
                                            "icons/icon.ico"};
  // Compares vectors, so the order and number of the icons count as well as their paths.
  EXPECT_EQ(bundle.icons, icons);
  EXPECT_FALSE(bundle.publisher || bundle.homepage || bundle.copyright || bundle.category ||
               bundle.shortDescription || bundle.longDescription || bundle.license);
  EXPECT_EQ(bundle.macOSMinimumSystemVersion, "10.13");
}

TEST(Context, MovesBetweenThreadsWhole) {
  // Checked when compiling: a member whose move may throw stops this file from building.
  static_assert(std::is_nothrow_move_constructible_v<core::AppContext>);
  // Not const, because std::move on a const context would pick the copy instead of the move.
  core::AppContext a = app::generateContext().value();
  // Taken before the move, while a still holds its entries; the same address in b afterwards shows
  // that the array was not duplicated.
  const auto* firstEntry = a.assets.entries().data();
  core::AppContext b = std::move(a);
  // The asset entries are static data: referred to, never copied.
  EXPECT_EQ(b.assets.entries().data(), firstEntry);
}

TEST(Context, ParseFailuresFailTheBuild) {
  // Each failing row has one bad part: an address without a scheme, a version with two numbers, or
  // a leading zero. The last row shows that a pre-release and build suffix is accepted.
  const struct {
    std::string_view devUrl, version;
    bool builds;
  } cases[] = {
      {"127.0.0.1:1420", "1.0.0", false},
      {"http://127.0.0.1:1420/", "1.0", false},
      {"http://127.0.0.1:1420/", "01.0.0", false},
      {"http://127.0.0.1:1420/", "1.0.0-beta.1+build.5", true},
  };
  for (const auto& c : cases) {
    const auto built = app::generateContext(c.devUrl, c.version);
    EXPECT_EQ(built.ok(), c.builds) << c.devUrl << " " << c.version;
    if (built) {
      // The parsed version must print as the text it came from, suffixes included, so
      // "1.0.0-beta.1+build.5" comes back whole.
      EXPECT_EQ(built.value().package.version.str(), c.version);
    }
  }
  // The expected reason is taken from the URL parser itself, so this checks the prefix and that
  // the parser's text is passed on, whatever its wording.
  EXPECT_EQ(app::generateContext("127.0.0.1:1420", "1.0.0").error(),
            "invalid development server address: " + core::Url::parse("127.0.0.1:1420").error());
}

}  // namespace
}  // namespace mirvolt
