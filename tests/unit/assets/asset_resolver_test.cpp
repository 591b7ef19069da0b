// Requests on the app-local origin: which URL yields which file, with which status, headers and
// media type. The first table runs against the generated table of this build; the others
// against small fixture tables that show one rule each.
#include "core/assets/asset_resolver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/generate_context.hpp"
#include "app/generated.hpp"
#include "asset_fixture.hpp"
#include "core/assets/app_request.hpp"
#include "core/assets/media_type.hpp"

namespace mirvolt {
namespace {

using core::AssetResponse;
using core::HttpHeader;
using test::bytes;

// Checks how a request on the app-local origin becomes an answer, one step at a time and then as a
// whole. The path is cut out of the URL and decoded, candidates are looked up in an asset table,
// the media type is chosen from content and extension, and a configured policy is added to HTML
// pages together with their hashes. Each test is a table of literal rows run through one function,
// with a trace that names the failing row. Fixture tables own the keys and streams their asset
// table refers to, so the fixture has to outlive every use of the table.
constexpr std::string_view kHostPage = "/index.html";
// Has to be the name the build gave the script. If the build writes another one, reading the file
// throws before any row is checked. The rows below rely on its dash as well, which one of them
// writes as %2D.
constexpr std::string_view kScript = "/assets/index-DSoL-_z9.js";

// The headers of every 200 answer without a policy. They are compared as a whole list, so the
// order counts and an extra header, such as a policy, fails the row.
std::vector<HttpHeader> okHeaders(std::string_view type) {
  return {{"Access-Control-Allow-Origin", "mirvolt://localhost"},
          {"Content-Type", std::string(type)}};
}

// Goes by the length of the body, so zero bytes inside it are kept and compared.
std::string text(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

TEST(RequestPagePath, StepsFromUrlToPagePath) {
  struct Case {
    std::string_view url;
    // A view with its own length, so the %00 row can expect one zero byte. A plain literal would
    // end there and expect an empty path.
    std::string_view path;
  };
  // Decoding is a single pass: "%2541" gives "%41", not "A", and in "%%41" the first percent sign
  // stays while the rest becomes "A". In the UTF-8 rows a cut-off sequence is replaced once, so
  // %F0%9F%98 gives one U+FFFD. Bytes that cannot start or continue a valid sequence are replaced
  // one by one: the surrogate %ED%A0%80 gives three, and %F4%90%80%80, above U+10FFFF, gives four.
  const Case cases[] = {
      // The root, with and without its slash, and everything off the origin, names the host page.
      {"mirvolt://localhost", "index.html"},
      {"mirvolt://localhost/", "index.html"},
      {"mirvolt://localhost?x=1", "index.html"},
      {"mirvolt://localhost#top", "index.html"},
      {"", "index.html"},
      {"mirvolt://localhost.evil/assets/a.js", "index.html"},
      {"mirvolt://localhost:80/a.js", "index.html"},
      {"mirvolt://localhost%2Fa.js", "index.html"},
      {"mirvolt://LOCALHOST/a.js", "index.html"},
      {"MIRVOLT://localhost/a.js", "index.html"},
      {"https://localhost/a.js", "index.html"},
      {"mirvolt:/localhost/a.js", "index.html"},
      {"/a.js", "index.html"},
      // Query and fragment are cut at the first of either.
      {"mirvolt://localhost/a.js?v=1#f", "a.js"},
      {"mirvolt://localhost/a.js#f?v=1", "a.js"},
      {"mirvolt://localhost/a.js?q=%2F/#", "a.js"},
      // One trailing "/" goes, before decoding; one leading "/" goes, after it.
      {"mirvolt://localhost/dir/", "dir"},
      {"mirvolt://localhost/dir//", "dir/"},
      {"mirvolt://localhost//", ""},
      {"mirvolt://localhost//a.js", "/a.js"},
      {"mirvolt://localhost/a%2F", "a/"},
      {"mirvolt://localhost/%2F", "/"},
      {"mirvolt://localhost/%2Fa", "/a"},
      {"mirvolt://localhost/%2fa%2e%2E", "/a.."},  // lower-case hex digits too
      // Percent-decoding: hex in either case; a bad escape stays as it is.
      {"mirvolt://localhost/a%2Db%2dc", "a-b-c"},
      {"mirvolt://localhost/100%", "100%"},
      {"mirvolt://localhost/%4", "%4"},
      {"mirvolt://localhost/%zz%4g", "%zz%4g"},
      {"mirvolt://localhost/%%41", "%A"},
      {"mirvolt://localhost/%2541", "%41"},
      {"mirvolt://localhost/a%20b", "a b"},
      {"mirvolt://localhost/%00", std::string_view("\0", 1)},
      // Valid UTF-8 stays; each ill-formed sequence becomes one U+FFFD.
      {"mirvolt://localhost/%E2%82%AC", "\xE2\x82\xAC"},
      {"mirvolt://localhost/%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"mirvolt://localhost/caf\xC3\xA9", "caf\xC3\xA9"},
      {"mirvolt://localhost/%FF", "\xEF\xBF\xBD"},
      {"mirvolt://localhost/\xFF", "\xEF\xBF\xBD"},
      {"mirvolt://localhost/a%E2%82b",
       "a\xEF\xBF\xBD"
       "b"},
      {"mirvolt://localhost/%C0%80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"mirvolt://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"mirvolt://localhost/%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"mirvolt://localhost/%F0%9F%98", "\xEF\xBF\xBD"},
      {"mirvolt://localhost/%E2%82%E2%82%AC", "\xEF\xBF\xBD\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    // Printed through gtest so that control and non-ASCII bytes in a URL show up as escapes in the
    // failure message.
    SCOPED_TRACE(testing::PrintToString(std::string(c.url)));
    EXPECT_EQ(core::requestPagePath(c.url), c.path);
  }
}

TEST(ResolveAssetRequest, RequestsAgainstTheGeneratedTable) {
  const core::AssetTable table = app::generated::assetTable();
  // The expected bodies are the uncompressed files from the build's output folder, so the test
  // also shows that the embedded copies unpack to the same bytes.
  const std::vector<std::uint8_t> page = test::distFile(kHostPage);
  const std::vector<std::uint8_t> script = test::distFile(kScript);
  struct Case {
    std::string_view url;
    std::string_view served;  // the key whose file is the body
    std::string_view type;
  };
  // One extra leading slash is tolerated and two are not. "//assets/..." becomes the path
  // "/assets/..." and still finds the script, while "///assets/..." becomes "//assets/..." and
  // falls back to the host page. Lookup is case-sensitive, as the INDEX.HTML and Assets rows show.
  const Case cases[] = {
      {"mirvolt://localhost", kHostPage, "text/html"},
      {"mirvolt://localhost/", kHostPage, "text/html"},
      {"mirvolt://localhost/index.html", kHostPage, "text/html"},
      {"mirvolt://localhost/index.html?theme=dark#macos-frame", kHostPage, "text/html"},
      {"mirvolt://localhost/index", kHostPage, "text/html"},
      {"mirvolt://localhost/assets/index-DSoL-_z9.js", kScript, "text/javascript"},
      {"mirvolt://localhost/assets/index-DSoL-_z9.js?v=1#x", kScript, "text/javascript"},
      {"mirvolt://localhost/assets/index-DSoL-_z9.js/", kScript, "text/javascript"},
      {"mirvolt://localhost/assets/index-DSoL%2D_z9.js", kScript, "text/javascript"},
      {"mirvolt://localhost/%61ssets/index-DSoL-_z9.js", kScript, "text/javascript"},
      {"mirvolt://localhost//assets/index-DSoL-_z9.js", kScript, "text/javascript"},
      // Everything the table does not hold is the host page, typed by its content...
      {"mirvolt://localhost/assets/index-DSoL-_z9.js//", kHostPage, "text/html"},
      {"mirvolt://localhost///assets/index-DSoL-_z9.js", kHostPage, "text/html"},
      {"mirvolt://localhost/no/such/file.png", kHostPage, "text/html"},
      {"mirvolt://localhost/INDEX.HTML", kHostPage, "text/html"},
      {"mirvolt://localhost/Assets/index-DSoL-_z9.js", kHostPage, "text/html"},
      {"mirvolt://localhost/assets", kHostPage, "text/html"},
      {"mirvolt://localhost/%FF%FE", kHostPage, "text/html"},
      {"mirvolt://localhost/assets/index-DSoL-_z9.js%FF", kHostPage, "text/html"},
      {"mirvolt://localhost/../index.html", kHostPage, "text/html"},
      // ...except where ".svg" alone decides.
      {"mirvolt://localhost/logo.svg", kHostPage, "image/svg+xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.url)));
    const AssetResponse r = core::resolveAssetRequest(c.url, table);
    // A path the table does not hold is a 200 as well, with the host page as its body. The 404 is
    // kept for other origins and the 500 for a table without a usable host page.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers, okHeaders(c.type));
    EXPECT_TRUE(r.body == (c.served == kHostPage ? page : script));
  }
}

// The path step alone would not catch these URLs, because it names the host page for everything
// off the origin. The resolver therefore has to judge the origin itself. Several rows are near
// misses, where the origin is followed by more host characters, a port or an encoded slash, or is
// one letter short.
TEST(ResolveAssetRequest, AnyOtherOriginIsAPlainNotFound) {
  const core::AssetTable table = app::generated::assetTable();
  // No Access-Control-Allow-Origin here, unlike the answers on the app's own origin, including the
  // failed ones.
  const std::vector<HttpHeader> plain = {{"Content-Type", "text/plain"}};
  const std::string_view urls[] = {
      "mirvolt://other/",
      "mirvolt://other",
      "mirvolt://other/index.html",
      "mirvolt://evil.example/assets/index-DSoL-_z9.js",
      "mirvolt://localhost.evil/assets/index-DSoL-_z9.js",
      "mirvolt://localhost:1/",
      "mirvolt://localhost%2F",
      "mirvolt://user@localhost/",
      "mirvolt://localhos/",
      "mirvolt:///index.html",
      "https://dashboard.test:48443/assets/index-DSoL-_z9.js",
      "file:///etc/passwd",
      "",
  };
  for (const std::string_view url : urls) {
    SCOPED_TRACE(testing::PrintToString(std::string(url)));
    // Each URL is tried without and with a policy, since a policy must not add a header to a 404.
    for (const std::optional<std::string_view> csp :
         {std::optional<std::string_view>(),
          std::optional<std::string_view>("default-src 'self'")}) {
      const AssetResponse r = core::resolveAssetRequest(url, table, csp);
      EXPECT_EQ(r.status, 404);
      EXPECT_EQ(r.headers, plain);
      EXPECT_EQ(text(r.body), "not found");
    }
  }
}

TEST(ResolveAssetRequest, CandidatesAndMediaTypesInAFixtureTable) {
  using namespace std::string_view_literals;
  // The suffix keeps all 16 bytes. Without it the view would end at the first zero byte, after the
  // eight bytes of the PNG signature.
  constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv;
  test::FixtureTable fixture;
  fixture.add("/index.html", "<!DOCTYPE html><title>host</title>")
      .add("/assets/index.html", "<p>assets index</p>")
      .add("/docs.html", "  <html lang=en>docs")
      .add("/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>")
      .add("/fake.svg", kPng)
      .add("/image.png", kPng)
      .add("/image.bin", kPng)
      .add("/style.css", "body { color: red }")
      .add("/README.TXT", "read me")
      .add("/notes", "plain words")
      .add("/blob.dat", std::string_view("\x01\x02\x03\x04", 4))
      .add("/module.wasm", std::string_view("\0asm\x01\0\0\0", 8))
      .add("/font.woff2", "wOF2....")
      .add("/page.js", "<script>not really a script")
      .add("/data.json", "{\"a\": 1}")
      .add("/feed", "<?xml version=\"1.0\"?><feed/>")
      .add("/sub/index.html", "<P>sub")
      .add("/sub.html", "<b>sub.html wins over sub/index.html");
  // The table refers to the keys and compressed streams held by the fixture, so it is taken once
  // all entries are in.
  const core::AssetTable table = fixture.table();
  struct Case {
    std::string_view path;
    std::string_view body;
    std::string_view type;
  };
  // The path itself is tried first, then with ".html", then with "/index.html", and last the host
  // page. So "/sub" finds sub.html before sub/index.html, and "/sub/index" reaches the latter
  // through ".html". For the type, ".svg" decides alone. Otherwise a specific sniffed type wins,
  // plain text or unknown content goes to the extension, and text/html is what remains: "/notes"
  // sniffs as plain text, has no extension, and ends as text/html.
  const Case cases[] = {
      {"/assets", "<p>assets index</p>", "text/html"},  // directory-style: +"/index.html"
      {"/assets/", "<p>assets index</p>", "text/html"},
      {"/docs", "  <html lang=en>docs", "text/html"},  // +".html"
      {"/sub", "<b>sub.html wins over sub/index.html", "text/html"},
      {"/sub/", "<b>sub.html wins over sub/index.html", "text/html"},
      {"/sub/index", "<P>sub", "text/html"},
      {"/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"/fake.svg", kPng, "image/svg+xml"},  // by the extension alone, never sniffed
      {"/image.png", kPng, "image/png"},
      {"/image.bin", kPng, "image/png"},                  // sniffed, whatever the extension says
      {"/style.css", "body { color: red }", "text/css"},  // plain text: the extension decides
      {"/README.TXT", "read me", "text/plain"},
      {"/notes", "plain words", "text/html"},          // no extension
      {"/blob.dat", "\x01\x02\x03\x04", "text/html"},  // binary, unknown extension
      {"/module.wasm", std::string_view("\0asm\x01\0\0\0", 8), "application/wasm"},
      {"/font.woff2", "wOF2....", "font/woff2"},
      {"/page.js", "<script>not really a script", "text/html"},  // sniffed as HTML first
      {"/data.json", "{\"a\": 1}", "application/json"},
      {"/feed", "<?xml version=\"1.0\"?><feed/>", "text/xml"},
      {"/missing", "<!DOCTYPE html><title>host</title>", "text/html"},
      {"/missing.css", "<!DOCTYPE html><title>host</title>", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    const AssetResponse r =
        core::resolveAssetRequest("mirvolt://localhost" + std::string(c.path), table);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers, okHeaders(c.type));
    // The fixture stored this content compressed, so equality also means the body was unpacked
    // before it was returned.
    EXPECT_EQ(text(r.body), c.body);
  }
}

// A host page that is absent and one that cannot be unpacked must give the same answers, so both
// fixtures run through the same rows.
TEST(ResolveAssetRequest, WithoutAUsableHostPageUnknownPathsFail) {
  // The error keeps the allowed origin header, so a page of the app can still read the message.
  const std::vector<HttpHeader> failed = {{"Access-Control-Allow-Origin", "mirvolt://localhost"},
                                          {"Content-Type", "text/plain"}};
  test::FixtureTable missing;
  missing.add("/app.js", "console.log(1)");
  test::FixtureTable corrupt;
  corrupt.addStored("/index.html", bytes("not a brotli stream")).add("/app.js", "console.log(1)");

  for (const test::FixtureTable* fixture : {&missing, &corrupt}) {
    const core::AssetTable table = fixture->table();
    struct Case {
      std::string_view url;
      std::string_view body;
    };
    // The message names the decoded page path, not the URL. The query and fragment are gone,
    // "a%2Fb%FF" reads "a/b" followed by U+FFFD, and the bare root reads "index.html".
    const Case cases[] = {
        {"mirvolt://localhost/", "asset not found: index.html"},
        {"mirvolt://localhost/index.html", "asset not found: index.html"},
        {"mirvolt://localhost/nope?q#f", "asset not found: nope"},
        {"mirvolt://localhost/a%2Fb%FF", "asset not found: a/b\xEF\xBF\xBD"},
        {"mirvolt://localhost//x", "asset not found: /x"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.url));
      const AssetResponse r = core::resolveAssetRequest(c.url, table);
      EXPECT_EQ(r.status, 500);
      EXPECT_EQ(r.headers, failed);
      EXPECT_EQ(text(r.body), c.body);
    }
    // A broken host page does not affect the other assets: an exact match is still served with its
    // own type.
    const AssetResponse script = core::resolveAssetRequest("mirvolt://localhost/app.js", table);
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.headers, okHeaders("text/javascript"));
  }
}

// For "/page" the stored entry does not unpack, so the search goes on to page.html. For
// "/broken.js" no later candidate exists and the host page answers. Its type is then sniffed from
// the HTML actually sent, not taken from the ".js" in the URL.
TEST(ResolveAssetRequest, ACorruptEntryCountsAsAbsentAndTheNextCandidateAnswers) {
  test::FixtureTable fixture;
  fixture.add("/index.html", "<html>host")
      .addStored("/page", bytes("corrupt"))
      .add("/page.html", "<p>page.html")
      .addStored("/broken.js", bytes("corrupt"));
  const core::AssetTable table = fixture.table();
  EXPECT_EQ(text(core::resolveAssetRequest("mirvolt://localhost/page", table).body),
            "<p>page.html");
  const AssetResponse r = core::resolveAssetRequest("mirvolt://localhost/broken.js", table);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.headers, okHeaders("text/html"));
  EXPECT_EQ(text(r.body), "<html>host");
}

TEST(ResolveAssetRequest, AConfiguredPolicyGoesOnHtmlPagesOnly) {
  test::FixtureTable fixture;
  // The script hash is common to all pages, while the style hash is listed for "/index.html" only.
  // The rows below tell the two apart.
  fixture.add("/index.html", "<html>host")
      .add("/assets/index.html", "<p>dir")
      .add("/app.js", "console.log(1)")
      .add("/page.htm", "<p>htm")
      .commonHash({core::CspHashKind::Script, "'sha256-S'"})
      .pageHashes("/index.html", {{core::CspHashKind::Style, "'sha256-T'"}});
  const core::AssetTable table = fixture.table();
  const std::string_view policy = "default-src 'self'; img-src *";

  struct Case {
    std::string_view url;
    std::optional<std::string_view> csp;
  };
  // The matched key decides, not the requested path. "/unknown.js" falls back to "/index.html" and
  // so gets the policy with both hashes. "/assets" matches "/assets/index.html", which has only
  // the common script hash, so no style-src is added there.
  const Case cases[] = {
      {"mirvolt://localhost/",
       "default-src 'self'; img-src *; script-src 'self' 'sha256-S'; style-src 'self' 'sha256-T'"},
      {"mirvolt://localhost/unknown.js",
       "default-src 'self'; img-src *; script-src 'self' 'sha256-S'; style-src 'self' 'sha256-T'"},
      {"mirvolt://localhost/assets", "default-src 'self'; img-src *; script-src 'self' 'sha256-S'"},
      {"mirvolt://localhost/app.js", std::nullopt},
      {"mirvolt://localhost/page.htm", std::nullopt},  // the matched key must end in ".html"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url));
    const AssetResponse r = core::resolveAssetRequest(c.url, table, policy);
    // Fatal on purpose: the policy is expected as the third header and is read by index next.
    ASSERT_EQ(r.headers.size(), c.csp ? 3u : 2u);
    if (c.csp) {
      EXPECT_EQ(r.headers[2], (HttpHeader{"Content-Security-Policy", std::string(*c.csp)}));
    }
  }
  // The body goes out as stored: no nonce, no rewritten markup.
  EXPECT_EQ(text(core::resolveAssetRequest("mirvolt://localhost/", table, policy).body),
            "<html>host");
}

// What every scheme handler answers with: the context's table, and its configured policy when
// there is one.
TEST(AppAssetAnswer, TakesThePolicyFromTheConfiguration) {
  // Declared before the context that refers to its table, so it is destroyed after it.
  test::FixtureTable fixture;
  fixture.add("/index.html", "<html>host").add("/app.js", "console.log(1)");
  core::AppContext context = app::generateContext().value();
  context.assets = fixture.table();
  const struct {
    std::optional<std::string> csp;
    std::string_view url;
    std::optional<std::string_view> header;
  } cases[] = {
      {std::nullopt, "mirvolt://localhost/", std::nullopt},
      {"default-src 'self'", "mirvolt://localhost/", "default-src 'self'"},
      {"default-src 'self'", "mirvolt://localhost/app.js", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " under " + c.csp.value_or("no policy"));
    // The same context serves all rows, so the policy is set every time, and an absent one clears
    // what a former row left.
    context.config.app.security.csp = c.csp;
    const AssetResponse r = core::appAssetAnswer(context, c.url);
    EXPECT_EQ(r.status, 200);
    // Stays empty when no such header is found, so the comparison covers both a missing and an
    // unexpected policy. The fixture has no hashes, which is why the policy comes back unchanged.
    std::optional<std::string_view> header;
    for (const HttpHeader& h : r.headers)
      if (h.name == "Content-Security-Policy") header = h.value;
    EXPECT_EQ(header, c.header);
  }
}

// An explicit script-src or style-src replaces default-src for its kind. A directive added for a
// hash must therefore repeat the sources of default-src, or the page would lose what they allowed.
TEST(AddCspHashes, HashesJoinTheirDirective) {
  const std::vector<core::CspHash> hashes = {{core::CspHashKind::Script, "'sha256-S'"},
                                             {core::CspHashKind::Style, "'sha256-T'"}};
  struct Case {
    std::string_view policy;
    std::string_view result;
  };
  // Names match in any case and keep their spelling, and empty directives are dropped. In the last
  // row the style hash joins the existing style-src. There is no script-src, so one is appended
  // from the first default-src: 'self' plus the hash, not the "*" of the second.
  const Case cases[] = {
      {"script-src 'self'", "script-src 'self' 'sha256-S'"},
      {"Script-Src 'self';style-src 'unsafe-inline'",
       "Script-Src 'self' 'sha256-S'; style-src 'unsafe-inline' 'sha256-T'"},
      {"default-src https:",
       "default-src https:; script-src https: 'sha256-S'; style-src https: 'sha256-T'"},
      {"img-src *",
       "img-src *"},  // scripts and styles unrestricted: adding a directive would block them
      {" ; ;", ""},
      // Of two directives of one name the browser keeps the first: the hashes go there.
      {"script-src 'self'; script-src 'none'", "script-src 'self' 'sha256-S'; script-src 'none'"},
      {"default-src 'self'; style-src 'none'; default-src *",
       "default-src 'self'; style-src 'none' 'sha256-T'; default-src *; script-src 'self' "
       "'sha256-S'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.policy));
    EXPECT_EQ(core::addCspHashes(c.policy, hashes), c.result);
  }
}

TEST(MediaType, SniffedSignatures) {
  struct Case {
    std::string_view content;
    // No value means that binary bytes were found but no known signature. Text without a signature
    // is text/plain, and so is empty content.
    std::optional<std::string_view> type;
  };
  using namespace std::string_view_literals;
  // An EBML header whose "webm" DocType element starts at byte `at`, zeros before it.
  const auto webmDocTypeAt = [](std::size_t at) {
    // Four header bytes come first, then at - 4 zeros, so the element begins exactly at index
    // `at`. `at` must be at least 4, or the unsigned subtraction wraps round to a huge length.
    return std::string("\x1A\x45\xDF\xA3") + std::string(at - 4, '\0') + "\x42\x82\x84webm";
  };
  // Named variables, because the rows only view their content and a temporary string would be gone
  // before the loop. Index 37 is the last of the first 38 bytes, so the two strings sit on either
  // side of the limit.
  const std::string webmAt37 = webmDocTypeAt(37), webmAt38 = webmDocTypeAt(38);
  // Some literals are split because a hex escape takes in every hex digit that follows, such as
  // the "a" after \xBF or the "f" of "ftyp" after \x18. In the MP4 rows the box size 0x18 is 24
  // bytes: size, "ftyp", major brand, version and two further brands. An "mp4" brand may stand
  // first or among the further ones. The 0xF0 row claims 240 bytes but holds only 12, so it is no
  // match.
  const Case cases[] = {
      {"<!DOCTYPE html>", "text/html"},
      {" \t\r\n\f<!doctype HTML>", "text/html"},
      {"<HtMl>", "text/html"},
      {"<head ", "text/html"},
      {"<!-- c -->", "text/html"},
      {"<a href=x>", "text/html"},
      {"<br>", "text/html"},
      {"<html", "text/plain"},  // a tag needs a space or ">" after it
      {"<htmlx>", "text/plain"},
      {"<section>", "text/plain"},
      {"x<html>", "text/plain"},
      {"\xA0<html>", "text/plain"},  // only ASCII whitespace may lead
      {"\v<html>", std::nullopt},    // a vertical tab is a binary byte
      {"<?xml version", "text/xml"},
      {"%PDF-1.7", "application/pdf"},
      {"%!PS-Adobe-3.0", "application/postscript"},
      {"\xEF\xBB\xBF"
       "a",
       "text/plain"},
      {"GIF89a", "image/gif"},
      {"RIFF\x10\0\0\0WEBPVP8 "sv, "image/webp"},
      {"RIFF\x10\0\0\0WAVEfmt "sv, "audio/wave"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"\0\0\x01\0\x01\0"sv, "image/x-icon"},
      {"BM\x36\0"sv, "image/bmp"},
      {"wOFF\0\x01"sv, "font/woff"},
      {"\0\x01\0\0\0\x10"sv, "font/ttf"},
      {"OTTO\0\x0a"sv, "font/otf"},
      {"PK\x03\x04\x14\0"sv, "application/zip"},
      {"\x1F\x8B\x08\0"sv, "application/x-gzip"},
      {"ID3\x04\0"sv, "audio/mpeg"},
      {"OggS\0\x02"sv, "application/ogg"},
      {"\0\0\0\x18"
       "ftypmp42\0\0\0\0isomavc1"sv,
       "video/mp4"},
      {"\0\0\0\x18"
       "ftypisom\0\0\0\0isommp41"sv,
       "video/mp4"},
      {"\0\0\0\x18"
       "ftypisom\0\0\0\0isomavc1"sv,
       std::nullopt},
      {"\0\0\0\xF0"
       "ftypmp42"sv,
       std::nullopt},  // box larger than the content
      {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"sv, "video/webm"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x82\x84matr"sv, std::nullopt},
      {"\x1A\x45\xDF\xA3\x42\x82"sv, std::nullopt},
      {webmAt37, "video/webm"},  // the DocType element counts in the first 38 bytes only
      {webmAt38, std::nullopt},
      {"\x01\x02\x03", std::nullopt},
      {"export const x = 1;\n", "text/plain"},
      {"\x1b[1mbold\x1b[0m\n", "text/plain"},  // terminal escapes are text
      {"", "text/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
    // Copied by length, so the zero bytes inside the signatures reach the sniffer.
    const std::vector<std::uint8_t> content(c.content.begin(), c.content.end());
    EXPECT_EQ(core::sniffMediaType(content), c.type);
  }
  // Only the first bytes are looked at: a binary byte beyond them does not change plain text,
  // the last one of them does.
  std::vector<std::uint8_t> longText(core::kSniffLength, 'a');
  // Lands at index kSniffLength, the first byte that is no longer looked at.
  longText.push_back(0);
  EXPECT_EQ(core::sniffMediaType(longText), "text/plain");
  // This is the last index that is still looked at, so a single zero here turns the text into
  // unknown binary content.
  longText[core::kSniffLength - 1] = 0;
  EXPECT_EQ(core::sniffMediaType(longText), std::nullopt);
}

TEST(MediaType, ExtensionTable) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> type;
  };
  // The extension is what follows the last dot of the last path segment, in any case, and must
  // match whole. "a.tar.gz" goes by "gz", "dir.js/file" has none because its dot belongs to the
  // directory, and "a.jsx" does not pass as "js". A name that is nothing but an extension counts,
  // so ".js" is a script.
  const Case cases[] = {
      {"a.html", "text/html"},
      {"a.htm", "text/html"},
      {"a.js", "text/javascript"},
      {"a.mjs", "text/javascript"},
      {"a.css", "text/css"},
      {"a.json", "application/json"},
      {"a.svg", "image/svg+xml"},
      {"a.png", "image/png"},
      {"a.jpg", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"a.webp", "image/webp"},
      {"a.wasm", "application/wasm"},
      {"a.woff2", "font/woff2"},
      {"a.ttf", "font/ttf"},
      {"a.txt", "text/plain"},
      {"a.xml", "application/xml"},
      {"a.pdf", "application/pdf"},
      {"a.mp4", "video/mp4"},
      {"a.webm", "video/webm"},
      {"A.JS", "text/javascript"},
      {"dir.d/a.tar.gz", "application/gzip"},
      {"dir.js/file", std::nullopt},
      {"a.", std::nullopt},
      {"a.jsx", std::nullopt},
      {"js", std::nullopt},
      {"", std::nullopt},
      {".js", "text/javascript"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    // Compares optionals, so a row with no type fails if the lookup returns some default instead
    // of nothing.
    EXPECT_EQ(core::mediaTypeForExtension(c.path), c.type);
  }
}

}  // namespace
}  // namespace mirvolt
