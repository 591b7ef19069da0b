#include "app/generate_context.hpp"

#include <utility>

#include "app/generated.hpp"
#include "core/page_scripts/scripts.hpp"
#include "core/product.hpp"

namespace mirvolt::app {
namespace {

// The product's names and version come from the build's branding options (core/product.hpp).
constexpr std::string_view kDevUrl = "http://127.0.0.1:1420/";

constexpr std::string_view kBundleIcons[] = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
    "icons/icon.icns", "icons/icon.ico",
};

core::WindowConfig mainWindow() {
  core::WindowConfig w;
  w.label = "main";
  w.create = true;
  w.url = "index.html";
  w.title = core::product::kName;
  w.width = 1200;
  w.height = 800;
  w.minWidth = 800;
  w.minHeight = 600;
  w.center = true;
  // Everything else keeps the record's defaults: resizable, maximizable, minimizable and
  // closable; visible and focused; standard decorations; no theme of its own; no inspector;
  // website data in the default persistent store.
  return w;
}

}  // namespace

core::Result<core::AppContext> generateContext() {
  return generateContext(kDevUrl, core::product::kVersion);
}

core::Result<core::AppContext> generateContext(std::string_view devUrl, std::string_view version) {
  core::Config config;
  config.productName = core::product::kName;
  config.version = version;
  config.identifier = core::product::kIdentifier;
  config.app.windows.push_back(mainWindow());
  config.app.withGlobalApi = true;
  // The identifier is the GTK application id: a second launch hands its activation to the
  // running instance (the way a macOS application is one instance), and the desktop names the
  // window after it. Two builds with the same identifier are therefore one application.
  config.app.enableGtkAppId = true;

  auto dev = core::Url::parse(devUrl);
  if (!dev) return core::Error{"invalid development server address: " + dev.error()};
  config.build.devUrl = std::move(dev).value();
  config.build.frontendDist = "../dist";
  config.bundle.active = true;
  config.bundle.targets = "all";
  config.bundle.icons.assign(std::begin(kBundleIcons), std::end(kBundleIcons));

  core::AssetTable assets = generated::assetTable();

  // The package's version is the record's text, parsed: the About panel shows it.
  MIRVOLT_TRY(core::SemVer semver, core::SemVer::parse(config.version));
  core::PackageFacts package{config.productName, std::move(semver), core::product::kMaintainer,
                             core::product::kDescription, core::product::kProgramName};

  return core::AppContext{
      .config = std::move(config),
      .assets = assets,
      .defaultWindowIcon = generated::windowIcon(),
      .appIcon = std::nullopt,
      .package = std::move(package),
      .globalApiScripts = {core::scripts::kGlobalApi},
  };
}

}  // namespace mirvolt::app
