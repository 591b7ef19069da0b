// Telling a download the user asked for from one a script started.
#include "core/web_view/user_navigation.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace mirvolt::core {
namespace {

struct Navigation {
  std::string_view uri;
  bool byUser;
};

struct Question {
  std::string_view uri;
  bool asked;
};

TEST(UserNavigation, OnlyTheUsersLastNavigationMatchesAndOnlyOnce) {
  const struct {
    const char* name;
    std::vector<Navigation> navigations;
    std::vector<Question> questions;
  } cases[] = {
      {"nothing navigated", {}, {{"https://d.test/report.csv", false}}},
      {"the user's click",
       {{"https://d.test/report.csv", true}},
       {{"https://d.test/report.csv", true}, {"https://d.test/report.csv", false}}},
      {"a script's navigation",
       {{"https://d.test/report.csv", false}},
       {{"https://d.test/report.csv", false}}},
      {"fragments aside",
       {{"https://d.test/report.csv#top", true}},
       {{"https://d.test/report.csv#other", true}}},
      {"another address", {{"https://d.test/a.csv", true}}, {{"https://d.test/b.csv", false}}},
      {"a query belongs to the address",
       {{"https://d.test/report?id=1", true}},
       {{"https://d.test/report?id=2", false}, {"https://d.test/report?id=1", true}}},
      {"a script's navigation after the click replaces it",
       {{"https://d.test/report.csv", true}, {"https://d.test/report.csv", false}},
       {{"https://d.test/report.csv", false}}},
      {"the next click counts again",
       {{"https://d.test/a.csv", true}, {"https://d.test/b.csv", true}},
       {{"https://d.test/a.csv", false}, {"https://d.test/b.csv", true}}},
  };
  for (const auto& c : cases) {
    UserNavigation memo;
    for (const auto& n : c.navigations) memo.started(n.uri, n.byUser);
    for (const auto& q : c.questions)
      EXPECT_EQ(memo.askedFor(q.uri), q.asked) << c.name << ": " << q.uri;
  }
}

}  // namespace
}  // namespace mirvolt::core
