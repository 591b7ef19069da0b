// The app-local scheme in the real engine: a web view on a web context with the scheme
// installed opens the root of the origin, and the page itself fetches the two files and reads
// their status and headers, as the engine hands them to page code.
#include "platform/gtk/app_scheme.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/generate_context.hpp"
#include "gtk_test_support.hpp"

namespace mirvolt::gtk {
namespace {

// The text is the body of a function, not a whole script:
// webkit_web_view_call_async_javascript_function wraps it in an async function, which is what
// allows the top-level await and return. It returns one JSON string, so the C++ side converts a
// single value however much the page reports.
constexpr const char* kProbe = R"JS(
  const read = async (path) => {
    const r = await fetch(path);
    const body = await r.text();
    return { status: r.status, headers: [...r.headers], length: body.length };
  };
  // The length the response declares, as a page's progress sees it.
  const progress = (path) => new Promise((resolve) => {
    const xhr = new XMLHttpRequest();
    xhr.open("GET", path);
    xhr.onloadend = (e) => resolve({ computable: e.lengthComputable, total: e.total, loaded: e.loaded });
    xhr.send();
  });
  return JSON.stringify({
    origin: location.origin,
    secure: window.isSecureContext,
    contentType: document.contentType,
    title: document.title,
    root: await read("/"),
    script: await read("/assets/index-DSoL-_z9.js"),
    unknown: await read("/no/such/page?x=1#y"),
    progress: await progress("/assets/index-DSoL-_z9.js"),
  });
)JS";

TEST(AppScheme, ServesThePageAndItsScriptWithExactlyTheirHeaders) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (run-with-xvfb.sh)";
  // Static, so the context outlives the view, which installs its scheme from a reference to it.
  static const core::AppContext context = app::generateContext().value();
  OffscreenView offscreen(context);
  WebKitWebView* view = offscreen.view;

  Loop loop;
  // Connected before the load starts, so the finish cannot be missed. The signal also reports
  // earlier stages, which are ignored. A failed load ends with the same event, so leaving the loop
  // proves only that loading ended; the values the page reports show that it worked.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer l) {
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<Loop*>(l)->quit();
                   }),
                   &loop);
  webkit_web_view_load_uri(view, "mirvolt://localhost");
  ASSERT_TRUE(loop.run(30)) << "the host page did not finish loading";

  std::string result;
  // The callback gets a single pointer, so the loop to end and the string to fill travel together.
  struct Probe {
    Loop* loop;
    std::string* result;
  } probe{&loop, &result};
  webkit_web_view_call_async_javascript_function(
      view, kProbe, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer p) {
        auto* pr = static_cast<Probe*>(p);
        GError* error = nullptr;
        // The engine waits for the function's promise before this callback runs, so the value is
        // the finished JSON text. A null value means that the script threw or the call failed, and
        // the error is set instead.
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), res, &error);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          *pr->result = text;
          g_free(text);
          g_object_unref(value);
        } else {
          *pr->result = std::string("error: ") + error->message;
          g_error_free(error);
        }
        pr->loop->quit();
      },
      &probe);
  ASSERT_TRUE(loop.run(30)) << "the probe did not answer";

  // Parsing without exceptions yields a discarded value for text that is no JSON. A failed probe
  // leaves "error: ..." in the result, so the next assertion stops the test and prints the
  // engine's message.
  const auto page = nlohmann::json::parse(result, nullptr, false);
  ASSERT_FALSE(page.is_discarded()) << result;
  EXPECT_EQ(page["origin"], "mirvolt://localhost");
  EXPECT_EQ(page["secure"], true) << "the host page must be a secure context";
  EXPECT_EQ(page["contentType"], "text/html");
  EXPECT_EQ(page["title"], "Mirvolt");

  // Headers as page code sees them: lower-case names, sorted, and nothing else (no policy).
  const auto expectResponse = [&](const char* name, const char* type) {
    const auto& r = page[name];
    EXPECT_EQ(r["status"], 200) << name;
    // The arrays are spelled out because nlohmann's brace lists turn a list of pairs whose first
    // element is a string into an object, which would never equal the page's array of [name,
    // value] pairs.
    const nlohmann::json headers = nlohmann::json::array(
        {nlohmann::json::array({"access-control-allow-origin", "mirvolt://localhost"}),
         nlohmann::json::array({"content-type", type})});
    EXPECT_EQ(r["headers"], headers) << name << ": " << r["headers"].dump();
    EXPECT_GT(r["length"].get<int>(), 0) << name;
  };
  expectResponse("root", "text/html");
  expectResponse("script", "text/javascript");
  expectResponse("unknown", "text/html");
  EXPECT_EQ(page["unknown"]["length"], page["root"]["length"])
      << "an unknown path yields the host page";
  // The script is ASCII: its length in bytes is its length in characters.
  const auto& progress = page["progress"];
  // The loadend event also fires after a failed request, with zero for both counts. Equal counts
  // alone would then pass as 0 == 0, so a known length is required too.
  EXPECT_EQ(progress["computable"], true) << progress.dump();
  EXPECT_EQ(progress["total"], page["script"]["length"]) << progress.dump();
  EXPECT_EQ(progress["loaded"], progress["total"]) << progress.dump();
}

}  // namespace
}  // namespace mirvolt::gtk
