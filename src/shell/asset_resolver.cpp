/*
 * Answers a request on the app's scheme from an asset table. The URL is reduced to a decoded page
 * path, the path is tried under several keys, and the first hit becomes the body of a 200
 * response; only a table without even the index page leads to a 500. HTML pages can also get a
 * content security policy, into which the hashes the table holds for that page are merged. Nothing
 * is kept between requests.
 */
#include "shell/asset_resolver.hpp"

#include <utility>

#include "shell/app_origin.hpp"
#include "shell/media_type.hpp"
#include "shell/text.hpp"

namespace mirvolt::shell {
namespace {

// Valid UTF-8 is kept; each maximal ill-formed subsequence becomes one U+FFFD, as the WHATWG
// encoding standard's UTF-8 decoder does it.
std::string replaceInvalidUtf8(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    std::size_t needed = 0;
    // Bounds for the second byte only; later ones may be anything from 0x80 to 0xbf. The raised
    // lower bounds for 0xe0 and 0xf0 refuse overlong forms.
    unsigned char lower = 0x80, upper = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
      needed = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      needed = 2;
      if (lead == 0xe0) lower = 0xa0;
      if (lead == 0xed) upper = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      needed = 3;
      if (lead == 0xf0) lower = 0x90;
      if (lead == 0xf4) upper = 0x8f;  // nothing above U+10FFFF
    } else {
      // A stray continuation byte, 0xc0, 0xc1 or anything above 0xf4 can start no sequence, so it
      // is replaced alone.
      out.append(kReplacement);
      ++i;
      continue;
    }
    // Counts the accepted bytes, the lead included. For E2 82 41, 82 is accepted and 41 is not, so
    // `seen` is 2: one replacement is written and reading resumes at 41, an "A". As it is at least
    // 1, the outer loop always advances.
    std::size_t seen = 1;
    bool valid = true;
    while (seen <= needed) {
      if (i + seen >= text.size()) {
        valid = false;
        break;
      }
      const unsigned char b = byte(i + seen);
      const unsigned char lo = seen == 1 ? lower : 0x80, hi = seen == 1 ? upper : 0xbf;
      if (b < lo || b > hi) {
        valid = false;
        break;
      }
      ++seen;
    }
    if (valid) {
      out.append(text.substr(i, needed + 1));
      i += needed + 1;
    } else {
      // The byte that broke the sequence starts the next one.
      out.append(kReplacement);
      i += seen;
    }
  }
  return out;
}

bool endsWithHtml(std::string_view key) { return key.ends_with(".html"); }

void addCorsAndType(AssetResponse& response, std::string_view type) {
  response.headers.push_back({"Access-Control-Allow-Origin", std::string(kAppOrigin)});
  response.headers.push_back({"Content-Type", std::string(type)});
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string requestPagePath(std::string_view url) {
  // Cut before decoding, so that an escaped "%3F" stays part of the path.
  url = url.substr(0, url.find_first_of("?#"));

  std::string_view path;
  // The origin must end where the host does: "mirvolt://localhost.evil/" or
  // "mirvolt://localhost:1/" is another origin and names nothing here.
  if (url.starts_with(kAppOrigin) &&
      (url.size() == kAppOrigin.size() || url[kAppOrigin.size()] == '/'))
    path = url.substr(kAppOrigin.size());

  if (path.ends_with('/')) path.remove_suffix(1);
  // Decoding comes first because escapes can produce bytes that are not valid UTF-8.
  std::string decoded = replaceInvalidUtf8(percentDecode(path));
  // Reached for the bare origin, for "/" and for a URL of another origin, whose path stayed empty.
  if (decoded.empty()) return "index.html";
  // Removes one slash only: "/docs/" has become "docs" here, while "//a" becomes "/a".
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

AssetResponse resolveAssetRequest(std::string_view url, const AssetTable& table,
                                  std::optional<std::string_view> csp) {
  const std::string pagePath = requestPagePath(url);

  // The candidates share one buffer: "/"+path, then the same with ".html", then with
  // "/index.html"; a path that still begins with "/" is used as it is.
  std::string base = pagePath.starts_with('/') ? pagePath : "/" + pagePath;
  std::optional<std::vector<std::uint8_t>> content;
  std::string matched;
  // The first hit wins; the later attempts then return without a lookup.
  const auto attempt = [&](std::string key) {
    if (content) return;
    content = table.lookup(key);
    if (content) matched = std::move(key);
  };
  attempt(base);
  attempt(base + ".html");
  attempt(base + "/index.html");
  // For "docs" the keys are "/docs", "/docs.html", "/docs/index.html" and then this one, so an
  // unknown path gets the index page with status 200.
  attempt("/index.html");

  AssetResponse response;
  response.headers.reserve(3);
  if (!content) {
    response.status = 500;
    addCorsAndType(response, "text/plain");
    constexpr std::string_view kPrefix = "asset not found: ";
    response.body.reserve(kPrefix.size() + pagePath.size());
    response.body.insert(response.body.end(), kPrefix.begin(), kPrefix.end());
    response.body.insert(response.body.end(), pagePath.begin(), pagePath.end());
    return response;
  }

  response.status = 200;
  // The type is judged by the requested path and the bytes, not by the matched key. It must come
  // before the body is moved out below.
  addCorsAndType(response, responseMediaType(pagePath, *content));
  // The hashes belong to the page actually served, which after a fallback is not the one
  // requested.
  if (csp && endsWithHtml(matched))
    response.headers.push_back(
        {"Content-Security-Policy", addCspHashes(*csp, table.pageHashes(matched))});
  response.body = std::move(*content);
  return response;
}

// Adds each hash to the directive that governs its kind. With the policy "default-src 'self'" and
// one script hash H, the result is "default-src 'self'; script-src 'self' H".
std::string addCspHashes(std::string_view policy, const std::vector<CspHash>& hashes) {
  struct Directive {
    std::string name;  // lower case
    std::string text;
  };
  std::vector<Directive> directives;
  while (!policy.empty()) {
    const std::size_t end = policy.find(';');
    const std::string_view part = trim(policy.substr(0, end));
    policy = end == std::string_view::npos ? std::string_view{} : policy.substr(end + 1);
    if (part.empty()) continue;
    const std::string_view name = part.substr(0, part.find_first_of(" \t\n\r\f"));
    directives.push_back({asciiLower(name), std::string(part)});
  }
  const auto find = [&](std::string_view name) -> Directive* {
    // Finds the first of several equal names, which is the one browsers apply.
    for (Directive& d : directives)
      if (d.name == name) return &d;
    return nullptr;
  };

  for (const auto& [kind, name] : {std::pair{CspHashKind::Script, std::string_view("script-src")},
                                   std::pair{CspHashKind::Style, std::string_view("style-src")}}) {
    std::string sources;
    for (const CspHash& h : hashes)
      if (h.kind == kind) sources.append(" ").append(h.source);
    // Without hashes of this kind, no directive is touched or added.
    if (sources.empty()) continue;
    if (Directive* d = find(name)) {
      d->text += sources;
    } else if (const Directive* fallback = find("default-src")) {
      // A script-src or style-src replaces default-src for its kind, so the fallback's sources are
      // copied along. With neither directive nothing is added, since a list of hashes alone would
      // block the page's other scripts or styles.
      std::string text(name);
      text += fallback->text.substr(fallback->name.size());
      text += sources;
      // The text must be complete by now: push_back may move the elements, and `fallback` points
      // at one of them.
      directives.push_back({std::string(name), std::move(text)});
    }
  }

  std::string out;
  for (const Directive& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.text;
  }
  return out;
}

}  // namespace mirvolt::shell
