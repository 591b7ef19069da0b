/*
 * Turns the page script's JSON into LinkSeen records and judges them in two independent checks.
 * One looks for links and forms that open the dashboard's own pages in a new window, the other for
 * download links. Each check gathers pointers to the matching records, and gives Ok when there are
 * none or else a warning with a count and a short list of addresses.
 */
#include "check/rules/page_requests.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace mirvolt::core::check {
namespace {

// Both sides go through Url::parse, so parsed origins are compared, not text prefixes. An address
// that does not parse counts as foreign.
bool onOrigin(std::string_view address, std::string_view origin) {
  const auto url = Url::parse(address);
  const auto wanted = Url::parse(std::string(origin) + "/");
  return url && wanted && url.value().origin() == wanted.value().origin();
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The distinct addresses, in the order found, the first kListedLinks of them.
std::vector<std::string> listed(const std::vector<const LinkSeen*>& links) {
  // The finding counts every link but this list drops repeats: seven links to two addresses are
  // reported as seven, with two addresses below.
  std::vector<std::string> out;
  for (const LinkSeen* link : links) {
    if (out.size() == kListedLinks) break;
    if (std::find(out.begin(), out.end(), link->address) == out.end()) out.push_back(link->address);
  }
  return out;
}

CheckResult made(CheckId id, Verdict verdict, std::string finding, std::string advice,
                 std::vector<std::string> details = {}) {
  return CheckResult{id, verdict, std::move(finding), std::move(details), std::move(advice)};
}

}  // namespace

std::vector<LinkSeen> parseLinks(std::string_view json) {
  // With exceptions turned off, malformed input yields a discarded value, which is not an array
  // and so ends in the empty result.
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  std::vector<LinkSeen> links;
  if (!parsed.is_array()) return links;
  for (const nlohmann::json& item : parsed) {
    if (!item.is_object()) continue;
    // A missing key or one of the wrong type reads as an empty string, and for the flags below as
    // false, so one bad field does not discard the whole item.
    const auto text = [&](const char* key) {
      const auto it = item.find(key);
      return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto flag = [&](const char* key) {
      const auto it = item.find(key);
      return it != item.end() && it->is_boolean() && it->get<bool>();
    };
    LinkSeen link{text("address"), text("target"), flag("targetsAFrame"), flag("download")};
    // Without an address there is nothing to compare or list, so the item is dropped.
    if (!link.address.empty()) links.push_back(std::move(link));
  }
  return links;
}

bool opensNewWindow(const LinkSeen& link) {
  const std::string target = asciiLower(link.target);
  if (target.empty() || target == "_self" || target == "_parent" || target == "_top") return false;
  // "_blank" wins whatever the flag says. A name such as "help" opens a window only if no frame of
  // the document bears it.
  return target == "_blank" || !link.targetsAFrame;
}

// The pointers refer into the caller's span, and listed() copies the addresses out before the
// result is returned.
CheckResult newWindowsCheck(std::span<const LinkSeen> links, std::string_view origin) {
  std::vector<const LinkSeen*> own;
  for (const LinkSeen& link : links)
    if (opensNewWindow(link) && onOrigin(link.address, origin)) own.push_back(&link);
  if (own.empty())
    return made(CheckId::NewWindows, Verdict::Ok,
                "no link or form opens its own pages in a new window", "");
  return made(CheckId::NewWindows, Verdict::Warn,
              counted(own.size(), "link or form opens", "links or forms open") +
                  " its own pages in a new window, which Mirvolt drops with a notice unless it is "
                  "built to open them",
              "build Mirvolt with -DMIRVOLT_DASHBOARD_WINDOWS=ON, so that these open in windows "
              "of its own (window.open for the dashboard's origin too)",
              listed(own));
}

// Takes no origin: a download link counts whichever site it points to, and one that also opens a
// new window can appear in both checks.
CheckResult downloadsCheck(std::span<const LinkSeen> links) {
  std::vector<const LinkSeen*> downloads;
  for (const LinkSeen& link : links)
    if (link.download) downloads.push_back(&link);
  if (downloads.empty())
    return made(CheckId::Downloads, Verdict::Ok, "no link with a download attribute", "");
  return made(CheckId::Downloads, Verdict::Warn,
              counted(downloads.size(), "link downloads", "links download") +
                  " a file, which Mirvolt drops with a notice unless it is built to save them",
              "build Mirvolt with -DMIRVOLT_DOWNLOADS=ON, so that the save dialog saves them "
              "(Content-Disposition: attachment answers and blob: links too)",
              listed(downloads));
}

}  // namespace mirvolt::core::check
