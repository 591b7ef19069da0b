#include "core/assets/asset_resolver.hpp"

#include <utility>

#include "core/assets/media_type.hpp"
#include "core/text/app_origin.hpp"
#include "core/text/text.hpp"

namespace mirvolt::core {
namespace {

bool endsWithHtml(std::string_view key) { return key.ends_with(".html"); }

void addCorsAndType(AssetResponse& response, std::string_view type) {
  response.headers.push_back({"Access-Control-Allow-Origin", std::string(kAppOrigin)});
  response.headers.push_back({"Content-Type", std::string(type)});
}

}  // namespace

std::string requestPagePath(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));

  std::string_view path;
  // The origin must end where the host does: "mirvolt://localhost.evil/" or
  // "mirvolt://localhost:1/" is another origin and names nothing here.
  if (isAppLocalUrl(url)) path = url.substr(kAppOrigin.size());

  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = replaceInvalidUtf8(percentDecode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

AssetResponse resolveAssetRequest(std::string_view url, const AssetTable& table,
                                  std::optional<std::string_view> csp) {
  // Another host on the scheme ("mirvolt://other/") is another origin that names nothing: it
  // gets neither the host page nor the app-local origin's CORS header.
  if (!isAppLocalUrl(url)) {
    constexpr std::string_view kNotFound = "not found";
    AssetResponse response;
    response.status = 404;
    response.headers.push_back({"Content-Type", "text/plain"});
    response.body.assign(kNotFound.begin(), kNotFound.end());
    return response;
  }
  const std::string pagePath = requestPagePath(url);

  // The candidates share one buffer: "/"+path, then the same with ".html", then with
  // "/index.html"; a path that still begins with "/" is used as it is.
  std::string base = pagePath.starts_with('/') ? pagePath : "/" + pagePath;
  std::optional<std::vector<std::uint8_t>> content;
  std::string matched;
  const auto attempt = [&](std::string key) {
    if (content) return;
    content = table.lookup(key);
    if (content) matched = std::move(key);
  };
  attempt(base);
  attempt(base + ".html");
  attempt(base + "/index.html");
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
  addCorsAndType(response, responseMediaType(pagePath, *content));
  if (csp && endsWithHtml(matched))
    response.headers.push_back(
        {"Content-Security-Policy", addCspHashes(*csp, table.pageHashes(matched))});
  response.body = std::move(*content);
  return response;
}

std::string addCspHashes(std::string_view policy, const std::vector<CspHash>& hashes) {
  struct Directive {
    std::string name;  // lower case
    std::string text;
  };
  std::vector<Directive> directives;
  while (!policy.empty()) {
    const std::size_t end = policy.find(';');
    const std::string_view part = trim(policy.substr(0, end), kAsciiWhiteSpace);
    policy = end == std::string_view::npos ? std::string_view{} : policy.substr(end + 1);
    if (part.empty()) continue;
    const std::string_view name = part.substr(0, part.find_first_of(" \t\n\r\f"));
    directives.push_back({asciiLower(name), std::string(part)});
  }
  const auto find = [&](std::string_view name) -> Directive* {
    for (Directive& d : directives)
      if (d.name == name) return &d;
    return nullptr;
  };

  for (const auto& [kind, name] : {std::pair{CspHashKind::Script, std::string_view("script-src")},
                                   std::pair{CspHashKind::Style, std::string_view("style-src")}}) {
    std::string sources;
    for (const CspHash& h : hashes)
      if (h.kind == kind) sources.append(" ").append(h.source);
    if (sources.empty()) continue;
    if (Directive* d = find(name)) {
      d->text += sources;
    } else if (const Directive* fallback = find("default-src")) {
      std::string text(name);
      text += fallback->text.substr(fallback->name.size());
      text += sources;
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

}  // namespace mirvolt::core
