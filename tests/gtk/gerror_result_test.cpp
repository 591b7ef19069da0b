// GLib's GError out-parameter turned into a Result, on real GLib calls that fail and succeed.
#include "platform/gtk/gerror_result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirvolt::gtk {
namespace {

// Each text goes through the same GLib call, and the result must be ok exactly when the text
// parses.
TEST(WithGError, TheCallsValueOrTheErrorsMessage) {
  const struct {
    const char* name;
    const char* keyFileText;
    bool ok;
  } cases[] = {
      {"a key file that parses", "[group]\nkey=value\n", true},
      {"a line that is no key file", "not a key file\n", false},
      {"a key before any group", "key=value\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new key file for each case, so nothing loaded by one case can affect the next.
    const Owned<GKeyFile, g_key_file_free> file(g_key_file_new());
    const core::Result<gboolean> loaded = withGError([&](GError** error) {
      return g_key_file_load_from_data(file.get(), c.keyFileText, -1, G_KEY_FILE_NONE, error);
    });
    // Fatal on a mismatch, because the lines below read the value or the error according to the
    // expected outcome.
    ASSERT_EQ(loaded.ok(), c.ok);
    if (c.ok)
      EXPECT_TRUE(loaded.value());
    else  // GLib's own text, in the user's language
      EXPECT_FALSE(loaded.error().empty());
  }
}

TEST(WithGError, APointerResultAndAFunctionThatReturnsNothing) {
  const Owned<GKeyFile, g_key_file_free> file(g_key_file_new());
  g_key_file_set_string(file.get(), "group", "key", "value");

  const auto found = withGError(
      [&](GError** error) { return g_key_file_get_string(file.get(), "group", "key", error); });
  ASSERT_TRUE(found.ok());
  // g_key_file_get_string returns a newly allocated string and the result holds it as a bare
  // pointer, so the test takes ownership here.
  const GCharPtr value(found.value());
  EXPECT_STREQ(value.get(), "value");

  const auto missing = withGError(
      [&](GError** error) { return g_key_file_get_string(file.get(), "group", "none", error); });
  ASSERT_FALSE(missing.ok());
  // GLib's sentence may be translated, but it quotes the missing key, so only that name is looked
  // for.
  EXPECT_NE(missing.error().find("none"), std::string::npos) << missing.error();

  // With a function that returns nothing, the error alone decides: set here, it gives a failed
  // Result<void> with its message; left untouched in the last check, it gives success.
  const core::Result<void> failed = withGError([](GError** error) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOENT, "no such file");
  });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no such file");
  EXPECT_TRUE(withGError([](GError**) {}).ok());
}

}  // namespace
}  // namespace mirvolt::gtk
