// Media types of served page files: content sniffing for the common signatures, and the
// extension table that decides when sniffing finds nothing or only plain text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mirvolt::core {

/// How many leading bytes sniffing looks at (the resource header of the WHATWG MIME sniffing
/// standard); later bytes never change the result, so the work per request is bounded.
inline constexpr std::size_t kSniffLength = 1445;

/// The media type recognised from the content's leading bytes: HTML tags (after leading
/// whitespace, case-insensitive), XML, PDF, PostScript, images, fonts, archives, audio and
/// video, or "text/plain" for content without binary bytes. Nothing when the content is binary
/// and matches no signature.
[[nodiscard]] std::optional<std::string_view> sniffMediaType(std::span<const std::uint8_t> content);

/// The media type of a path's extension (the text after the last "." of its last segment,
/// compared case-insensitively), or nothing for a missing or unknown extension.
[[nodiscard]] std::optional<std::string_view> mediaTypeForExtension(std::string_view path);

/// The media type a response carries: by extension alone for ".svg" paths; otherwise the
/// sniffed type, unless sniffing found nothing or plain text, in which case the extension
/// decides; "text/html" when the extension is not recognised either.
[[nodiscard]] std::string_view responseMediaType(std::string_view pagePath,
                                                 std::span<const std::uint8_t> content);

}  // namespace mirvolt::core
