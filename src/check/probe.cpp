// The check's run on the GTK main loop, in three steps:
//   1. load: the host page from the app-local origin, its frame's document watched by the
//      window's own frame watch, until the document is reported and the frame has loaded (or
//      the wait runs out);
//   2. theme: kThemeAnswerSeconds from the host page's theme request, read from the page's own
//      console lines (protocol::kFrameLoadedLine, kThemeUpdatedLine);
//   3. gather: the cookie store, the website-data store, and a screenshot in a light and one in
//      a dark appearance.
// Script errors arrive all along from a user script in a script world of the check's own,
// injected into the dashboard origin's frames only; camera and microphone requests from an
// emission hook that sees them before the web view's policy answers them.
#include "check/probe.hpp"

#include <cairo.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/rules/host_page_origin.hpp"
#include "check/rules/page_requests.hpp"
#include "core/assets/app_request.hpp"
#include "core/dashboard_origin.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/product.hpp"
#include "core/text/app_origin.hpp"
#include "core/text/url.hpp"
#include "platform/gtk/app_scheme.hpp"
#include "platform/gtk/cookie_policy.hpp"
#include "platform/gtk/desktop_appearance.hpp"
#include "platform/gtk/frame_watch.hpp"
#include "platform/gtk/gerror_result.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/web_view.hpp"

namespace mirvolt::check {
namespace {

namespace sc = core::check;
using gtk::GCharPtr;
using gtk::GObjectPtr;

constexpr const char* kWorld = "mirvolt-check";
constexpr const char* kHandler = "mirvoltCheckError";
constexpr const char* kLinksHandler = "mirvoltCheckLinks";
constexpr const char* kAppearanceHandler = "mirvoltCheckAppearance";
constexpr const char* kFragmentHandler = "mirvoltCheckFragment";
constexpr std::size_t kKeptErrors = 100;
// A screenshot counts as settled when it equals the one before; transitions get this many tries.
constexpr int kSnapshotTries = 30;
constexpr guint kSnapshotIntervalMs = 100;
// Share of the frame's pixels that must change between the appearances.
constexpr double kChangedShare = 0.02;
// How long the dashboard's document may take to report an appearance switch before the
// screenshot is taken all the same, and how long the gathering may take in all after the load.
constexpr guint kAppearanceWaitSeconds = 10;
constexpr guint kGatherSeconds = 60;

// Records the frame's uncaught errors and rejected promises, and the dashboard document's
// fragment. It runs in the check's own world, so the dashboard's scripts can neither see nor
// disturb it; the window's error events reach listeners of every world.
constexpr const char* kErrorScript = R"JS((() => {
  if (window === window.top) return;
  const post = (text) => {
    try { window.webkit.messageHandlers.mirvoltCheckError.postMessage(String(text)); } catch (e) {}
  };
  window.addEventListener('error', (event) => {
    if (!(event instanceof ErrorEvent)) return;
    const where = event.filename ? ` (${event.filename}:${event.lineno}:${event.colno})` : '';
    post(`${event.message}${where}`);
  });
  window.addEventListener('unhandledrejection', (event) => {
    let reason = '';
    try { reason = event.reason && event.reason.message ? event.reason.message : String(event.reason); } catch (e) {}
    post(`Unhandled promise rejection: ${reason}`);
  });
  // The dashboard's own document says when it has drawn two frames under a new appearance, so
  // that its screenshot shows its colours for that appearance, however slow the machine is.
  if (window.parent !== window.top) return;
  // Its links and forms, as they are once it has loaded and after each change of the document:
  // what each asks of the window (a new window, a download) is the check's to judge.
  const frameNamed = (name) => Array.from(document.querySelectorAll('iframe[name], frame[name]'))
    .some((f) => f.getAttribute('name') === name);
  const baseTarget = () => (document.querySelector('base[target]') || { target: '' }).target;
  let queued = false;
  const reportLinks = () => {
    queued = false;
    const links = [];
    for (const a of document.querySelectorAll('a[href], area[href]')) {
      const target = a.getAttribute('target') ?? baseTarget();
      links.push({ address: a.href, target, targetsAFrame: frameNamed(target), download: a.hasAttribute('download') });
    }
    for (const f of document.querySelectorAll('form')) {
      const target = f.getAttribute('target') ?? baseTarget();
      links.push({ address: f.action, target, targetsAFrame: frameNamed(target), download: false });
    }
    try { window.webkit.messageHandlers.mirvoltCheckLinks.postMessage(JSON.stringify(links)); } catch (e) {}
  };
  const queue = () => { if (!queued) { queued = true; requestAnimationFrame(reportLinks); } };
  window.addEventListener('load', () => {
    queue();
    new MutationObserver(queue).observe(document, { subtree: true, childList: true, attributes: true,
      attributeFilter: ['href', 'target', 'download', 'action'] });
  });
  const scheme = matchMedia('(prefers-color-scheme: dark)');
  scheme.addEventListener('change', () => requestAnimationFrame(() => requestAnimationFrame(() => {
    try {
      window.webkit.messageHandlers.mirvoltCheckAppearance.postMessage(scheme.matches ? 'dark' : 'light');
    } catch (e) {}
  })));
  // The fragment of the document's address from its load on, each time it changes: a page may
  // replace the host page's fragment at once or a moment later (history.replaceState fires no
  // event), so it is read again while the check gathers.
  let fragment = null;
  const reportFragment = () => {
    if (location.hash === fragment) return;
    fragment = location.hash;
    try { window.webkit.messageHandlers.mirvoltCheckFragment.postMessage(fragment); } catch (e) {}
  };
  window.addEventListener('load', () => { reportFragment(); setInterval(reportFragment, 200); });
})();)JS";

struct Snapshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

struct Probe {
  const core::AppContext* context = nullptr;
  ProbeOptions options;
  GMainLoop* loop = nullptr;
  WebKitWebContext* webContext = nullptr;
  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;
  sc::Observations seen;
  core::FrameDocumentReport frameDocument;  // gathers seen.document
  std::string console;
  std::optional<gint64> requestAt;  // monotonic microseconds
  bool frameLoaded = false;
  bool loadEnded = false;
  bool gathering = false;
  gint64 startedAt = 0;
  guint progressTimer = 0, loadTimer = 0;
  std::optional<Snapshot> previous;
  int tries = 0;
  std::optional<Snapshot> light;
  bool dark = false;
  bool snapshotStarted = false;  // for the dark appearance
};

double secondsSince(gint64 since) {
  return static_cast<double>(g_get_monotonic_time() - since) / 1e6;
}

void progress(Probe* p, const std::string& line) {
  if (p->options.progress) p->options.progress(line);
}

void finish(Probe* p) { g_main_loop_quit(p->loop); }

// --- screenshots ------------------------------------------------------------------------------

Snapshot toSnapshot(cairo_surface_t* surface, int width, int height) {
  Snapshot s{width, height, {}};
  if (width <= 0 || height <= 0) return s;
  // Drawn into an image of our own: the engine's surface need not be an image surface.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  s.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&s.pixels[static_cast<std::size_t>(y) * width],
                data + static_cast<std::size_t>(y) * stride, 4 * static_cast<std::size_t>(width));
  cairo_surface_destroy(image);
  return s;
}

// Whether enough of the frame's area (the view less the host page's border) differs.
bool differ(const Snapshot& a, const Snapshot& b) {
  if (a.width != b.width || a.height != b.height) return true;
  constexpr int kInset = 4;
  std::size_t changed = 0, total = 0;
  for (int y = kInset; y < a.height - kInset; ++y)
    for (int x = kInset; x < a.width - kInset; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * a.width + x;
      ++total;
      if (a.pixels[i] != b.pixels[i]) ++changed;
    }
  return total > 0 && static_cast<double>(changed) / static_cast<double>(total) > kChangedShare;
}

void takeSnapshot(Probe* p);
void switchAppearance(Probe* p, bool dark);

void onSettledSnapshot(Probe* p, Snapshot s) {
  if (!p->dark) {
    p->light = std::move(s);
    switchAppearance(p, true);
    return;
  }
  if (p->light) p->seen.coloursDiffer = differ(*p->light, s);
  finish(p);
}

void onSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<Probe*>(data);
  const auto snapshot = gtk::withGError([&](GError** error) {
    return webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, error);
  });
  cairo_surface_t* surface = snapshot ? snapshot.value() : nullptr;
  if (!surface) {
    finish(p);  // no comparison: the check says so
    return;
  }
  Snapshot s = toSnapshot(surface, gtk_widget_get_allocated_width(GTK_WIDGET(p->view)),
                          gtk_widget_get_allocated_height(GTK_WIDGET(p->view)));
  cairo_surface_destroy(surface);
  // Settled once it equals the one before, or when the tries run out (a page that animates).
  const bool settled = (p->previous && *p->previous == s) || ++p->tries >= kSnapshotTries;
  if (settled) {
    p->previous.reset();
    p->tries = 0;
    onSettledSnapshot(p, std::move(s));
    return;
  }
  p->previous = std::move(s);
  g_timeout_add(
      kSnapshotIntervalMs,
      [](gpointer d) -> gboolean {
        takeSnapshot(static_cast<Probe*>(d));
        return G_SOURCE_REMOVE;
      },
      p);
}

void takeSnapshot(Probe* p) {
  webkit_web_view_get_snapshot(p->view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, onSnapshot, p);
}

// The first of the dashboard document's report and the wait's end starts the screenshots of a
// switch.
void startSnapshots(Probe* p) {
  if (p->snapshotStarted) return;
  p->snapshotStarted = true;
  takeSnapshot(p);
}

// The dashboard's document reports the appearance it has drawn.
void onLinksReport(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* p = static_cast<Probe*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  if (text) p->seen.links = sc::parseLinks(text.get());
}

void onAppearanceReport(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* p = static_cast<Probe*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!p->dark || !jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  if (text && std::string_view(text.get()) == "dark") startSnapshots(p);
}

// The appearance goes through the application's own choice on GtkSettings, which the web view's
// prefers-color-scheme reads as it reads the desktop's preference in Mirvolt.
void switchAppearance(Probe* p, bool dark) {
  p->dark = dark;
  g_timeout_add_seconds(
      kAppearanceWaitSeconds,
      [](gpointer d) -> gboolean {
        startSnapshots(static_cast<Probe*>(d));
        return G_SOURCE_REMOVE;
      },
      p);
  gtk::setAppearanceOverride(dark ? core::appearance::Override::Dark
                                  : core::appearance::Override::Light);
}

// --- the stores ------------------------------------------------------------------------------

void onWebsiteData(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<Probe*>(data);
  // A failed fetch finds no stores.
  const auto fetched = gtk::withGError([&](GError** error) {
    return webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                    error);
  });
  GList* records = fetched ? fetched.value() : nullptr;
  // The store is the check's own and fresh: whatever it holds, the framed documents wrote
  // (the host page writes none).
  for (GList* l = records; l; l = l->next) {
    const WebKitWebsiteDataTypes types =
        webkit_website_data_get_types(static_cast<WebKitWebsiteData*>(l->data));
    if (types & WEBKIT_WEBSITE_DATA_LOCAL_STORAGE) p->seen.localStorage = true;
    if (types & WEBKIT_WEBSITE_DATA_SESSION_STORAGE) p->seen.sessionStorage = true;
    if (types & WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES) p->seen.indexedDb = true;
  }
  g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
  progress(p, "comparing a screenshot in a light and one in a dark appearance");
  takeSnapshot(p);
}

void onCookies(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<Probe*>(data);
  // A failed read finds no cookies.
  const auto read = gtk::withGError([&](GError** error) {
    return webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result,
                                                        error);
  });
  GList* cookies = read ? read.value() : nullptr;
  // Every cookie the dashboard's host would be sent, whatever its path; not those of third
  // parties the dashboard embeds.
  const std::string host = core::Url::parse(p->options.origin + "/").value().host;
  for (GList* l = cookies; l; l = l->next) {
    auto* cookie = static_cast<SoupCookie*>(l->data);
    if (!soup_cookie_domain_matches(cookie, host.c_str())) continue;
    sc::CookieSeen c;
    const char* name = soup_cookie_get_name(cookie);
    c.name = name ? name : "";
    c.session = soup_cookie_get_expires(cookie) == nullptr;
    c.secure = soup_cookie_get_secure(cookie);
    p->seen.cookies.push_back(std::move(c));
  }
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(p->webContext);
  const auto types = static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_LOCAL_STORAGE |
                                                         WEBKIT_WEBSITE_DATA_SESSION_STORAGE |
                                                         WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES);
  webkit_website_data_manager_fetch(manager, types, nullptr, onWebsiteData, p);
}

void gather(Probe* p) {
  if (p->gathering) return;
  p->gathering = true;
  // Whatever the engine does from here, the check ends in bounded time.
  g_timeout_add_seconds(
      kGatherSeconds,
      [](gpointer d) -> gboolean {
        finish(static_cast<Probe*>(d));
        return G_SOURCE_REMOVE;
      },
      p);
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(p->webContext);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager);
  webkit_cookie_manager_get_all_cookies(cookies, nullptr, onCookies, p);
}

// --- the load --------------------------------------------------------------------------------

// The load is over: with the document shown, the theme window runs from the request; without
// it there is nothing more to look at.
void endLoad(Probe* p) {
  if (p->loadEnded) return;
  p->loadEnded = true;
  for (guint* timer : {&p->progressTimer, &p->loadTimer}) {
    if (*timer) g_source_remove(*timer);
    *timer = 0;
  }
  const bool shown =
      p->seen.documentSettled && !core::diagnoseFrameLoad(p->seen.document, core::kAppOrigin);
  if (!shown) {
    finish(p);
    return;
  }
  if (!p->requestAt) {
    gather(p);
    return;
  }
  progress(p, "waiting for the answer to the host page's theme request");
  const double left = sc::kThemeAnswerSeconds - secondsSince(*p->requestAt);
  const guint ms = left > 0 ? static_cast<guint>(left * 1000) + 1 : 0;
  g_timeout_add(
      ms,
      [](gpointer d) -> gboolean {
        gather(static_cast<Probe*>(d));
        return G_SOURCE_REMOVE;
      },
      p);
}

void maybeEndLoad(Probe* p) {
  if (!p->seen.documentSettled) return;
  // A document that fails is not waited for; a shown one is, until the frame's load event.
  if (p->frameLoaded || core::diagnoseFrameLoad(p->seen.document, core::kAppOrigin)) endLoad(p);
}

void onConsoleLine(Probe* p, std::string_view line) {
  if (line == core::protocol::kFrameLoadedLine) {
    p->frameLoaded = true;
    if (!p->requestAt) {
      p->requestAt = g_get_monotonic_time();
      p->seen.themeRequested = true;
    }
    maybeEndLoad(p);
  } else if (line.starts_with(core::protocol::kThemeUpdatedLine) && p->requestAt &&
             !p->seen.themeAnswer) {
    const double after = secondsSince(*p->requestAt);
    if (after <= sc::kThemeAnswerSeconds) p->seen.themeAnswer = after;
  }
}

gboolean onConsole(GIOChannel* channel, GIOCondition condition, gpointer data) {
  auto* p = static_cast<Probe*>(data);
  char buffer[4096];
  gsize got = 0;
  const GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &got, nullptr);
  p->console.append(buffer, got);
  for (std::size_t nl; (nl = p->console.find('\n')) != std::string::npos;) {
    onConsoleLine(p, std::string_view(p->console).substr(0, nl));
    p->console.erase(0, nl + 1);
  }
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR ||
      (condition & (G_IO_HUP | G_IO_ERR)))
    return G_SOURCE_REMOVE;
  return G_SOURCE_CONTINUE;
}

void onScriptError(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* p = static_cast<Probe*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (p->seen.scriptErrors.size() >= kKeptErrors || !jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  if (text) p->seen.scriptErrors.emplace_back(text.get());
}

void onFragmentReport(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* p = static_cast<Probe*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  if (text) p->seen.frameFragment = text.get();
}

// Before any handler: the web view's policy answers the request and stops the emission.
gboolean onPermissionEmission(GSignalInvocationHint*, guint count, const GValue* values,
                              gpointer data) {
  auto* p = static_cast<Probe*>(data);
  if (count < 2 || !G_VALUE_HOLDS_OBJECT(&values[0]) || g_value_get_object(&values[0]) != p->view)
    return TRUE;
  auto* request = static_cast<GObject*>(g_value_get_object(&values[1]));
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_video_device(media)) p->seen.camera = true;
    if (webkit_user_media_permission_is_for_audio_device(media)) p->seen.microphone = true;
  }
  return TRUE;
}

gboolean onProgress(gpointer data) {
  auto* p = static_cast<Probe*>(data);
  const int waited = static_cast<int>(secondsSince(p->startedAt) + 0.5);
  progress(p, "still waiting for " + p->options.origin + " (" + std::to_string(waited) + " of " +
                  std::to_string(p->options.loadSeconds) + " s)");
  return G_SOURCE_CONTINUE;
}

}  // namespace

core::Result<sc::Observations> probeDashboard(const core::AppContext& context,
                                              const ProbeOptions& options, int consoleFd) {
  auto* p = new Probe{};  // lives until the process ends: engine callbacks may still name it
  p->context = &context;
  p->options = options;
  p->loop = g_main_loop_new(nullptr, FALSE);

  // Mirvolt's web context and host page, the page's files framing the origin given.
  const std::string origin = options.origin;
  p->webContext =
      gtk::createWebContext({options.dataFolder + "/data", options.dataFolder + "/cache"},
                            [&context, origin](std::string_view url) {
                              return core::withDashboardOrigin(core::appAssetAnswer(context, url),
                                                               core::kDashboardOrigin, origin);
                            });
  auto made = gtk::createWebView(p->webContext, context.mainWindow(), context);
  if (!made) return core::Error{"the web view could not be made: " + made.error()};
  p->view = std::move(made).value().release();
  g_signal_add_emission_hook(g_signal_lookup("permission-request", WEBKIT_TYPE_WEB_VIEW), 0,
                             onPermissionEmission, p, nullptr);

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(p->view);
  g_signal_connect(content, (std::string("script-message-received::") + kHandler).c_str(),
                   G_CALLBACK(onScriptError), p);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(content, kHandler,
                                                                            kWorld))
    return core::Error{"the script error handler could not be registered"};
  g_signal_connect(content, (std::string("script-message-received::") + kLinksHandler).c_str(),
                   G_CALLBACK(onLinksReport), p);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(content, kLinksHandler,
                                                                            kWorld))
    return core::Error{"the link report handler could not be registered"};
  g_signal_connect(content, (std::string("script-message-received::") + kAppearanceHandler).c_str(),
                   G_CALLBACK(onAppearanceReport), p);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(
          content, kAppearanceHandler, kWorld))
    return core::Error{"the appearance report handler could not be registered"};
  g_signal_connect(content, (std::string("script-message-received::") + kFragmentHandler).c_str(),
                   G_CALLBACK(onFragmentReport), p);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(
          content, kFragmentHandler, kWorld))
    return core::Error{"the fragment report handler could not be registered"};
  // Patterns name no port: the host's documents on any port.
  const std::string pattern = "https://" + core::Url::parse(origin + "/").value().host + "/*";
  const char* const allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* errors = webkit_user_script_new_for_world(
      kErrorScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, allow, nullptr);
  webkit_user_content_manager_add_script(content, errors);
  webkit_user_script_unref(errors);

  const auto settled = [p](const std::optional<core::FrameLoadReport>& report) {
    if (!report) return;
    p->seen.documentSettled = true;
    p->seen.document = *report;
    maybeEndLoad(p);
  };
  // The frame starts at the build's path below the origin checked.
  gtk::watchFrameDocument(
      p->view, origin + std::string(core::kDashboardPath),
      {[p](const core::FrameResponse& response) { p->frameDocument.onResponse(response); },
       [p, settled] { settled(p->frameDocument.onFinished()); },
       [p, settled](const core::FrameLoadReport& failure) {
         settled(p->frameDocument.onFailed(failure));
       },
       [] {}});

  GIOChannel* console = g_io_channel_unix_new(consoleFd);
  g_io_channel_set_encoding(console, nullptr, nullptr);
  g_io_channel_set_flags(console, G_IO_FLAG_NONBLOCK, nullptr);
  g_io_add_watch(console, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onConsole, p);

  // The window the page is shown in, at the main window's size, in the light appearance first.
  gtk::setAppearanceOverride(core::appearance::Override::Light);
  const core::WindowConfig& record = context.mainWindow();
  p->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(p->window),
                       (std::string(core::product::kProgramName) + "-check").c_str());
  gtk_window_set_default_size(GTK_WINDOW(p->window), static_cast<int>(record.width),
                              static_cast<int>(record.height));
  gtk_container_add(GTK_CONTAINER(p->window), GTK_WIDGET(p->view));
  g_object_unref(p->view);  // the window holds it now
  gtk_widget_show_all(p->window);

  progress(p, "loading " + origin + " in " + std::string(core::product::kName) +
                  "'s host page (waiting at most " + std::to_string(options.loadSeconds) + " s)");
  p->startedAt = g_get_monotonic_time();
  p->progressTimer = g_timeout_add_seconds(5, onProgress, p);
  p->loadTimer = g_timeout_add_seconds(
      static_cast<guint>(options.loadSeconds),
      [](gpointer d) -> gboolean {
        auto* probe = static_cast<Probe*>(d);
        probe->loadTimer = 0;
        endLoad(probe);
        return G_SOURCE_REMOVE;
      },
      p);
  // As in the window: the third-party cookie rules, for this origin, before the first load.
  gtk::installCookieRules(p->view, options.dataFolder + "/content-filters", origin, [p] {
    webkit_web_view_load_uri(p->view, std::string(core::kAppRootUrl).c_str());
  });
  g_main_loop_run(p->loop);

  // The page goes before the caller removes the data folder.
  webkit_web_view_terminate_web_process(p->view);
  gtk_widget_destroy(p->window);
  return p->seen;
}

}  // namespace mirvolt::check
