// Absolute URLs down to their origins, and the forms that are refused.
#include <gtest/gtest.h>

#include "core/text/url.hpp"

namespace mirvolt {
namespace {

TEST(Url, ParsesOriginsAndRejects) {
  struct Case {
    const char* text;
    const char* origin;          // nullptr: rejected
    const char* path = nullptr;  // when given: the path, without the query and the fragment
  };
  const Case cases[] = {
      {"http://127.0.0.1:1420/", "http://127.0.0.1:1420"},
      {"HTTPS://Dashboard.Example.com:443/x?y#z", "https://dashboard.example.com", "/x"},
      {"https://a.test", "https://a.test", "/"},
      {"https://a.test/dir/file.zip?name=b/c.zip#top", "https://a.test", "/dir/file.zip"},
      {"https://a.test?q=/x", "https://a.test", "/"},
      {"https://a.test#/x", "https://a.test", "/"},
      {"https://[::1]:8443", "https://[::1]:8443"},
      {"mirvolt://localhost", "mirvolt://localhost"},
      // A port is left out of the origin only where it is the scheme's own default, and a port
      // written out (0 included, leading zeros or not) stays another origin than none.
      {"http://a.test:80/", "http://a.test"},
      {"ws://a.test:80", "ws://a.test"},
      {"wss://a.test:443/", "wss://a.test"},
      {"http://a.test:0080/", "http://a.test"},
      {"http://a.test:443/", "http://a.test:443"},
      {"https://a.test:80/", "https://a.test:80"},
      {"mirvolt://localhost:80/", "mirvolt://localhost:80"},
      {"https://a.test:0/", "https://a.test:0"},
      {"http://a.test:65535/", "http://a.test:65535"},
      {"http://a.test:65536/", nullptr},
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
      if (c.path) {
        EXPECT_EQ(url.value().path, c.path) << c.text;
      }
    } else {
      EXPECT_FALSE(url.ok()) << c.text;
    }
  }
}

}  // namespace
}  // namespace mirvolt
