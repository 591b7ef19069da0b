// The web view emits "resource-load-started" for every resource of every frame; the dashboard
// frame's document is the first resource at the frame's address after the host page commits.
// Its WebKitWebResource then reports its response (status and headers) and how it ended:
// "finished", "failed" (a GError), or "failed-with-tls-errors" (the certificate's problems).
// Each is passed on as it happens; core::FrameDocumentReport puts the report together.
// Later loads of that address in the same host page (a dashboard's own fetch of "/", or the
// frame navigating itself) are not the frame's first document and are not watched.
// A document that refuses to be framed (X-Frame-Options, CSP frame-ancestors) is stopped by the
// engine before its response reaches the UI process: the resource fails as cancelled with no
// response. Then Mirvolt asks the dashboard's address once itself (a plain GET, no cookies,
// certificates checked as always) to read the headers that refused it.
// Traced with g_debug in the "mirvolt" log domain.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/frame_watch.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <optional>
#include <utility>

#include "core/text/url.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {

struct FrameWatch {
  FrameWatch(std::string address, FrameDocumentEvents e)
      : frameAddress(std::move(address)), events(std::move(e)), cancellable(g_cancellable_new()) {}
  ~FrameWatch() { g_cancellable_cancel(cancellable.get()); }
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  std::string frameAddress;
  FrameDocumentEvents events;
  unsigned generation = 0;  // host page loads so far
  bool awaitingDocument = false;
  GObjectPtr<SoupSession> session;       // for the header requests, made at the first
  GObjectPtr<GCancellable> cancellable;  // ends the header requests still out when the view goes
};

void PartDeleter::operator()(FrameWatch* part) const { delete part; }

namespace {

using core::NetworkError;
using Watch = FrameWatch;

// One header request: what it is for.
struct HeaderProbe {
  Watch* watch;
  unsigned generation;
  SoupMessage* message;
};

// One watched resource; it reports only while its host page load is the current one.
struct Watched {
  Watch* watch;
  unsigned generation;
  bool responded = false;  // a response reached the UI process
};

std::string withoutFragment(const char* uri) {
  return std::string(core::withoutFragment(uri ? uri : ""));
}

std::optional<NetworkError> networkErrorOf(const GError* error) {
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return NetworkError::Refused;
      case G_IO_ERROR_CONNECTION_CLOSED:  // also a broken pipe
      case G_IO_ERROR_PARTIAL_INPUT: return NetworkError::Reset;
      case G_IO_ERROR_TIMED_OUT: return NetworkError::TimedOut;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return NetworkError::Unreachable;
      case G_IO_ERROR_HOST_NOT_FOUND: return NetworkError::NameNotResolved;
      case G_IO_ERROR_CANCELLED: return NetworkError::Cancelled;
      default: return NetworkError::Other;
    }
  }
  if (error->domain == G_RESOLVER_ERROR) return NetworkError::NameNotResolved;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    if (error->code == WEBKIT_NETWORK_ERROR_CANCELLED) return NetworkError::Cancelled;
    return NetworkError::Other;
  }
  if (error->domain == SOUP_SESSION_ERROR) return NetworkError::Other;
  // Policy and plug-in errors are the engine's own decisions, not the network's.
  return std::nullopt;
}

std::uint32_t tlsProblemsOf(GTlsCertificateFlags flags) {
  std::uint32_t out = 0;
  if (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) out |= core::kTlsUnknownIssuer;
  if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) out |= core::kTlsBadIdentity;
  if (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) out |= core::kTlsNotActivated;
  if (flags & G_TLS_CERTIFICATE_EXPIRED) out |= core::kTlsExpired;
  if (flags & G_TLS_CERTIFICATE_REVOKED) out |= core::kTlsRevoked;
  if (flags & G_TLS_CERTIFICATE_INSECURE) out |= core::kTlsInsecure;
  if (flags & G_TLS_CERTIFICATE_GENERIC_ERROR) out |= core::kTlsGeneric;
  return out ? out : core::kTlsGeneric;
}

std::string headerList(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_list(headers, name) : nullptr;
  return value ? value : "";
}

// A response's status and the headers that may refuse framing.
core::FrameResponse responseOf(guint status, SoupMessageHeaders* headers) {
  return {static_cast<int>(status), headerList(headers, "X-Frame-Options"),
          headerList(headers, "Content-Security-Policy")};
}

bool current(const Watched* watched) { return watched->generation == watched->watch->generation; }

void onProbeAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  // Let go in this order once answered: the error, the body, the message, the probe.
  const std::unique_ptr<HeaderProbe> probe(static_cast<HeaderProbe*>(data));
  const GObjectPtr<SoupMessage> message(probe->message);
  GError* rawError = nullptr;
  // The body is not wanted: closed unread when let go.
  const GObjectPtr<GInputStream> body(
      soup_session_send_finish(SOUP_SESSION(source), result, &rawError));
  const GErrorPtr error(rawError);
  const bool gone = error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (!gone && probe->generation == probe->watch->generation) {
    core::FrameLoadReport report;
    report.networkError = NetworkError::Cancelled;
    if (body) {
      const core::FrameResponse response =
          responseOf(soup_message_get_status(probe->message),
                     soup_message_get_response_headers(probe->message));
      report.status = response.status;
      report.xFrameOptions = response.xFrameOptions;
      report.contentSecurityPolicy = response.contentSecurityPolicy;
    }
    g_debug("frame document headers asked for: status %d", report.status);
    probe->watch->events.failed(report);
  }
}

void askForHeaders(Watched* watched) {
  Watch* watch = watched->watch;
  SoupMessage* message = soup_message_new("GET", watch->frameAddress.c_str());
  if (!message) return;
  if (!watch->session) watch->session.reset(soup_session_new_with_options("timeout", 30, nullptr));
  auto* probe = new HeaderProbe{watch, watched->generation, message};
  soup_session_send_async(watch->session.get(), message, G_PRIORITY_DEFAULT,
                          watch->cancellable.get(), onProbeAnswer, probe);
}

void onResponse(WebKitWebResource* resource, GParamSpec*, gpointer data) {
  auto* watched = static_cast<Watched*>(data);
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  if (!response || !current(watched)) return;
  watched->responded = true;
  watched->watch->events.response(responseOf(webkit_uri_response_get_status_code(response),
                                             webkit_uri_response_get_http_headers(response)));
}

void onFinished(WebKitWebResource*, gpointer data) {
  auto* watched = static_cast<Watched*>(data);
  g_debug("frame document finished");
  if (current(watched)) watched->watch->events.finished();
}

void onFailed(WebKitWebResource*, GError* error, gpointer data) {
  auto* watched = static_cast<Watched*>(data);
  g_debug("frame document failed: %s %d: %s", g_quark_to_string(error->domain), error->code,
          error->message);
  if (!current(watched)) return;
  core::FrameLoadReport report;
  report.networkError = networkErrorOf(error);
  if (report.networkError == NetworkError::Cancelled && !watched->responded) {
    // Stopped by the engine before its response reached this process: ask for the headers.
    watched->watch->events.answered();
    askForHeaders(watched);
    return;
  }
  watched->watch->events.failed(report);
}

void onFailedWithTlsErrors(WebKitWebResource*, GTlsCertificate*, GTlsCertificateFlags errors,
                           gpointer data) {
  auto* watched = static_cast<Watched*>(data);
  core::FrameLoadReport report;
  report.tlsProblems = tlsProblemsOf(errors);
  g_debug("frame document refused: certificate flags 0x%x", static_cast<unsigned>(errors));
  if (current(watched)) watched->watch->events.failed(report);
}

void onResourceLoadStarted(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request,
                           gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  if (!watch->awaitingDocument) return;
  if (withoutFragment(webkit_uri_request_get_uri(request)) != watch->frameAddress) return;
  watch->awaitingDocument = false;
  auto* watched = new Watched{watch, watch->generation};
  g_object_set_data_full(G_OBJECT(resource), "mirvolt-frame-document", watched,
                         [](gpointer p) { delete static_cast<Watched*>(p); });
  g_signal_connect(resource, "notify::response", G_CALLBACK(onResponse), watched);
  g_signal_connect(resource, "finished", G_CALLBACK(onFinished), watched);
  g_signal_connect(resource, "failed", G_CALLBACK(onFailed), watched);
  g_signal_connect(resource, "failed-with-tls-errors", G_CALLBACK(onFailedWithTlsErrors), watched);
}

// A new top-level document: earlier resources report no more. Only the host page has the
// dashboard frame.
void onTopLevelCommitted(Watch* watch, const core::OnTop& top) {
  ++watch->generation;
  watch->awaitingDocument = top.frame == core::DashboardFrame::AtDashboard;
}

}  // namespace

void watchFrameDocument(WebKitWebView* view, std::string frameAddress, FrameDocumentEvents events) {
  auto* watch = new Watch(withoutFragment(frameAddress.c_str()), std::move(events));
  viewState(view).frameWatch.reset(watch);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(onResourceLoadStarted), watch);
  onTopLevelCommit(
      view, [watch](WebKitWebView*, const core::OnTop& top) { onTopLevelCommitted(watch, top); });
}

}  // namespace mirvolt::gtk
