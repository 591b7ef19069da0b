// Carries shell::resolveAssetRequest's answers to WebKit: status, headers and a body stream
// over the decoded buffer itself (moved into a GBytes, never copied).
#include "platform/gtk/app_scheme.hpp"

#include <libsoup/soup.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "shell/app_origin.hpp"
#include "shell/asset_resolver.hpp"

namespace mirvolt::gtk {
namespace {

using Body = std::vector<std::uint8_t>;

// A GBytes that owns the buffer: GLib frees it through the vector when the stream is done.
GBytes* bytes_owning(Body&& body) {
  auto* owned = new Body(std::move(body));
  return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                    [](gpointer p) { delete static_cast<Body*>(p); }, owned);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& answer_for = *static_cast<const AssetAnswer*>(data);
  shell::AssetResponse answer = answer_for(webkit_uri_scheme_request_get_uri(request));

  const auto length = static_cast<gint64>(answer.body.size());
  GBytes* bytes = bytes_owning(std::move(answer.body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const shell::HttpHeader& h : answer.headers) {
    soup_message_headers_append(headers, h.name.c_str(), h.value.c_str());
    // WebKit takes the media type from its own field, not from the header list.
    if (h.name == "Content-Type") webkit_uri_scheme_response_set_content_type(response.get(), h.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

shell::AssetResponse appAssetAnswer(const shell::AppContext& context, std::string_view url) {
  const std::optional<std::string>& csp = context.config.app.security.csp;
  return shell::resolveAssetRequest(url, context.assets,
                                    csp ? std::optional<std::string_view>(*csp) : std::nullopt);
}

void installAppScheme(WebKitWebContext* webContext, const shell::AppContext& context) {
  installAppScheme(webContext, [&context](std::string_view url) { return appAssetAnswer(context, url); });
}

void installAppScheme(WebKitWebContext* webContext, AssetAnswer answer) {
  const std::string scheme(shell::kAppScheme);
  webkit_web_context_register_uri_scheme(webContext, scheme.c_str(), on_request,
                                         new AssetAnswer(std::move(answer)),
                                         [](gpointer p) { delete static_cast<AssetAnswer*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
  // Secure: the host page must be a secure context (the dashboard frame's camera and microphone
  // need every ancestor to be one) and its https frame must not count as mixed content. WebKit
  // already trusts a host named "localhost"; the registration keeps that true by scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  // CORS-enabled: CORS-mode requests on the scheme get the same checks as on http(s), answered
  // by the resolver's Access-Control-Allow-Origin header, which lets no other origin read a
  // response. (The host page's crossorigin module script is same-origin and loads either way.)
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace mirvolt::gtk
