// Absolute URLs down to their origins, and the forms that are refused.
#include <gtest/gtest.h>

#include "core/text/url.hpp"

namespace mirvolt {
namespace {

TEST(Url, ParsesOriginsAndRejects) {
  struct Case {
    const char* text;
    const char* origin;  // nullptr: rejected
  };
  const Case cases[] = {
      {"http://127.0.0.1:1420/", "http://127.0.0.1:1420"},
      {"HTTPS://Dashboard.Example.com:443/x?y#z", "https://dashboard.example.com"},
      {"https://[::1]:8443", "https://[::1]:8443"},
      {"mirvolt://localhost", "mirvolt://localhost"},
      {"127.0.0.1:1420", nullptr},
      {"http://", nullptr},
      {"http://user@host/", nullptr},
      {"http://host:99999/", nullptr},
      {"http://host:/", nullptr},
      {"http://ho st/", nullptr},
  };
  for (const Case& c : cases) {
    const auto url = core::Url::parse(c.text);
    if (c.origin) {
      ASSERT_TRUE(url.ok()) << c.text << ": " << url.error();
      EXPECT_EQ(url.value().origin(), c.origin);
    } else {
      EXPECT_FALSE(url.ok()) << c.text;
    }
  }
}

}  // namespace
}  // namespace mirvolt
