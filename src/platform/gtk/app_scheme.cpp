// Carries core::resolveAssetRequest's answers to WebKit: status, headers and a body stream
// over the decoded buffer itself (moved into a GBytes, never copied).
#include "platform/gtk/app_scheme.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/assets/app_request.hpp"
#include "core/text/app_origin.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/webkitgtk_compat.hpp"

namespace mirvolt::gtk {
namespace {

using Body = std::vector<std::uint8_t>;

// A GBytes that owns the buffer: GLib frees it through the vector when the stream is done.
GBytesPtr bytesOwning(Body&& body) {
  auto* owned = new Body(std::move(body));
  // The bytes point into the vector's own storage, so the vector lives on the heap, and the
  // deleter frees it whole once the last reference goes.
  return GBytesPtr(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<Body*>(p); }, owned));
}

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto& answerFor = *static_cast<const AssetAnswer*>(data);
  core::AssetResponse answer = answerFor(webkit_uri_scheme_request_get_uri(request));

  const auto length = static_cast<gint64>(answer.body.size());
  const GObjectPtr<GInputStream> stream(
      g_memory_input_stream_new_from_bytes(bytesOwning(std::move(answer.body)).get()));

  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  compat::setSchemeResponseHeaders(response.get(), answer.headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void installAppScheme(WebKitWebContext* webContext, const core::AppContext& context) {
  installAppScheme(webContext,
                   [&context](std::string_view url) { return core::appAssetAnswer(context, url); });
}

void installAppScheme(WebKitWebContext* webContext, AssetAnswer answer) {
  const std::string scheme(core::kAppScheme);
  webkit_web_context_register_uri_scheme(webContext, scheme.c_str(), onRequest,
                                         new AssetAnswer(std::move(answer)),
                                         [](gpointer p) { delete static_cast<AssetAnswer*>(p); });
  compat::registerSchemeAsSecureWithCors(webContext, scheme);
}

}  // namespace mirvolt::gtk
