// The debug lines of the web view's answers: the end-to-end tests and anyone reading a log
// match them word for word, and they never carry more of an address than its origin.
#include "core/web_view/policy_trace.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirvolt::core {
namespace {

constexpr std::string_view kHostPage = "mirvolt://localhost/index.html?token=secret";

TEST(PolicyTrace, SaysWhatWasAnsweredUnderWhichOrigin) {
  const struct {
    std::string line;
    const char* expected;
  } cases[] = {
      {permissionTrace("WebKitUserMediaPermissionRequest", PermissionAnswer::Allow, kHostPage),
       "permission WebKitUserMediaPermissionRequest allowed under mirvolt://localhost"},
      {permissionTrace("WebKitPointerLockPermissionRequest", PermissionAnswer::Deny,
                       "https://elsewhere.test:8443/a/b#c"),
       "permission WebKitPointerLockPermissionRequest denied under https://elsewhere.test:8443"},
      {permissionTrace("WebKitGeolocationPermissionRequest", PermissionAnswer::EngineDefault, ""),
       "permission WebKitGeolocationPermissionRequest left to the engine under another document"},
      {signInTrace({"http", "127.0.0.1", 8080, kHostPage},
                   AuthenticationAnswer::WithoutCredentials),
       "sign-in request from 127.0.0.1 answered without credentials under mirvolt://localhost"},
      {signInTrace({"https", "dashboard.test", 48443, kHostPage},
                   AuthenticationAnswer::EngineDefault),
       "sign-in request from dashboard.test left to the engine under mirvolt://localhost"},
      {signInTrace({"", "", 0, "not a url"}, AuthenticationAnswer::WithoutCredentials),
       "sign-in request from no host answered without credentials under another document"},
      {pageFullscreenTrace(true, kHostPage), "page full screen allowed under mirvolt://localhost"},
      {pageFullscreenTrace(false, "https://elsewhere.test/?session=1"),
       "page full screen refused under https://elsewhere.test"},
      {printTrace(PrintAnswer::ShowDialog, kHostPage),
       "print dialog shown under mirvolt://localhost"},
      {printTrace(PrintAnswer::NoUserInput, kHostPage),
       "print dialog refused (no fresh input of the user's) under mirvolt://localhost"},
      {printTrace(PrintAnswer::DialogOpen, "https://elsewhere.test/?session=1"),
       "print dialog refused (a print dialog is open) under https://elsewhere.test"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

}  // namespace
}  // namespace mirvolt::core
