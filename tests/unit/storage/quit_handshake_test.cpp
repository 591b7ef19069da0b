// Quitting: the steps the backend takes for each sequence of events.
#include "core/storage/quit_handshake.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvolt::core::storage {
namespace {

// Runs a QuitHandshake through scripted sequences of events and checks the step each call returns.
// An Event selects the method to call; QuitWithFrame and QuitWithoutFrame are one method given
// true or false. The handshake remembers earlier calls, so the order of the pairs matters:
// MapWritten gives Quit after HideAndAsk, but None when no quit was asked for.
enum class Event { QuitWithFrame, QuitWithoutFrame, MapWritten, TimedOut };
using S = QuitStep;

struct Case {
  const char* name;
  std::vector<std::pair<Event, QuitStep>> sequence;
};

TEST(QuitHandshake, StepsForEachSequence) {
  const std::vector<Case> cases{
      {"the frame answers", {{Event::QuitWithFrame, S::HideAndAsk}, {Event::MapWritten, S::Quit}}},
      {"the frame is silent", {{Event::QuitWithFrame, S::HideAndAsk}, {Event::TimedOut, S::Quit}}},
      {"nothing to ask", {{Event::QuitWithoutFrame, S::Quit}, {Event::TimedOut, S::None}}},
      {"a second quit while asking waits for the same answer",
       {{Event::QuitWithFrame, S::HideAndAsk},
        {Event::QuitWithFrame, S::None},
        {Event::QuitWithoutFrame, S::None},
        {Event::MapWritten, S::Quit}}},
      {"an answer after the wait, or a wait after the answer, quits once",
       {{Event::QuitWithFrame, S::HideAndAsk},
        {Event::TimedOut, S::Quit},
        {Event::MapWritten, S::None},
        {Event::TimedOut, S::None},
        {Event::QuitWithFrame, S::None}}},
      {"a map written with no quit asked is no quit",
       {{Event::MapWritten, S::None},
        {Event::TimedOut, S::None},
        {Event::QuitWithFrame, S::HideAndAsk}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new handshake for each case: one that has already answered Quit gives None from then on,
    // even to a further quit request, so a shared one would spoil the cases after the first.
    QuitHandshake handshake;
    for (const auto& [event, expected] : c.sequence) {
      switch (event) {
        case Event::QuitWithFrame: EXPECT_EQ(handshake.quitRequested(true), expected); break;
        case Event::QuitWithoutFrame: EXPECT_EQ(handshake.quitRequested(false), expected); break;
        case Event::MapWritten: EXPECT_EQ(handshake.finalMapWritten(), expected); break;
        case Event::TimedOut: EXPECT_EQ(handshake.timedOut(), expected); break;
      }
    }
  }
}

}  // namespace
}  // namespace mirvolt::core::storage
