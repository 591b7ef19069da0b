// Request resolution with hostile input: any bytes as a request URL against the generated
// table (with and without a policy), and the same bytes as a stored brotli stream behind a
// lookup. Checks what must hold for every input, beyond not crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/generated.hpp"
#include "core/assets/asset_resolver.hpp"
#include "core/assets/media_type.hpp"
#include "core/text/app_origin.hpp"

namespace {

using namespace mirvolt;

void check(bool condition) {
  if (!condition) std::abort();
}

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xe0) == 0xc0) {
      n = 1, cp = lead & 0x1fu;
    } else if ((lead & 0xf0) == 0xe0) {
      n = 2, cp = lead & 0x0fu;
    } else if ((lead & 0xf8) == 0xf0) {
      n = 3, cp = lead & 0x07u;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if ((b(i + k) & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (b(i + k) & 0x3fu);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const core::AssetTable table = app::generated::assetTable();
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // As a request URL, and as a path on the app-local origin.
  for (const std::string_view prefix :
       {std::string_view(), std::string_view("mirvolt://localhost/")}) {
    std::string url(prefix);
    url.append(input);
    const core::AssetResponse r = core::resolveAssetRequest(url, table);
    check(isUtf8(core::requestPagePath(url)));
    // Another origin names nothing; on the app-local origin the generated table holds the host
    // page, so every request is answered.
    if (!core::isAppLocalUrl(url)) {
      check(r.status == 404 && r.headers.size() == 1 && !r.body.empty());
      continue;
    }
    check(r.status == 200);
    check(r.headers.size() == 2);
    check(r.headers[0].name == "Access-Control-Allow-Origin" &&
          r.headers[0].value == "mirvolt://localhost");
    check(r.headers[1].name == "Content-Type" && !r.headers[1].value.empty());
    check(!r.body.empty());
  }
  // With a policy configured, HTML pages carry it and bodies stay as they are.
  const core::AssetResponse withPolicy =
      core::resolveAssetRequest(input, table, "default-src 'self'");
  check(withPolicy.status == (core::isAppLocalUrl(input) ? 200 : 404) && !withPolicy.body.empty());

  // As stored bytes: decoding either fails or yields a buffer, and sniffing copes with either.
  const core::AssetEntry entry{"/index.html", {data, size}};
  const core::AssetTable stored({&entry, 1}, {}, {});
  if (const auto content = stored.lookup("/index.html")) {
    (void)core::sniffMediaType(*content);
  }
  const core::AssetResponse r = core::resolveAssetRequest("mirvolt://localhost/x.svg", stored);
  check(r.status == 200 || r.status == 500);
  (void)core::sniffMediaType({data, size});
  return 0;
}
