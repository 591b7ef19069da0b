// When a page's window.print() opens the print dialog: just after the user's input, once per
// input, one dialog at a time. Sequences of events against a clock the test moves.
#include "core/web_view/print_gate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace mirvolt::core {
namespace {

using namespace std::chrono_literals;
using Kind = UserInput::Kind;
using A = PrintAnswer;

struct Wait {
  std::chrono::milliseconds time;
};
struct Print {
  PrintAnswer expected;
};
struct Close {};
using Step = std::variant<UserInput, Wait, Print, Close>;

UserInput click(first_click::ServerTime at) { return {Kind::ButtonUp, false, false, at}; }
UserInput press(first_click::ServerTime at) { return {Kind::ButtonDown, false, false, at}; }
UserInput key(first_click::ServerTime at) { return {Kind::Key, false, false, at}; }

TEST(PrintGate, PrintsOnlyJustAfterTheUsersInputOnceAndOneDialogAtATime) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a script alone opens nothing", {Print{A::NoUserInput}, Print{A::NoUserInput}}},
      {"a click whose handler prints", {click(100), Print{A::ShowDialog}}},
      {"a press counts too (a mousedown handler)", {press(100), Print{A::ShowDialog}}},
      {"a key such as the page's own Ctrl+P", {key(100), Print{A::ShowDialog}}},
      {"a modifier alone lets nothing print",
       {UserInput{Kind::Key, true, false, 100}, Print{A::NoUserInput}}},
      {"nor does Escape", {UserInput{Kind::Key, false, true, 100}, Print{A::NoUserInput}}},
      {"at the end of the while", {click(100), Wait{kPrintAfterInput}, Print{A::ShowDialog}}},
      {"a page that waits past it acts on its own",
       {click(100), Wait{kPrintAfterInput + 1ms}, Print{A::NoUserInput}}},
      {"one dialog at a time",
       {click(100), Print{A::ShowDialog}, Print{A::DialogOpen}, Print{A::DialogOpen}}},
      {"a loop after one click: one dialog, then nothing",
       {click(100), Print{A::ShowDialog}, Close{}, Print{A::NoUserInput}, Print{A::NoUserInput}}},
      {"input into the open dialog is the dialog's",
       {click(100), Print{A::ShowDialog}, click(200), key(300), Close{}, Print{A::NoUserInput}}},
      {"the same key handed back by the engine is the same input",
       {key(100), Print{A::ShowDialog}, Close{}, key(100), Print{A::NoUserInput}}},
      {"nor is an older event handed back late",
       {key(90), click(100), Print{A::ShowDialog}, Close{}, key(90), Print{A::NoUserInput}}},
      {"a new click after the dialog prints again",
       {click(100), Print{A::ShowDialog}, Close{}, Wait{5s}, click(5100), Print{A::ShowDialog}}},
      {"across a wrap of the server's clock",
       {click(0xFFFFFFF0u), Print{A::ShowDialog}, Close{}, click(0x10), Print{A::ShowDialog}}},
      {"the last input counts from its own time",
       {click(100), Wait{900ms}, key(1000), Wait{900ms}, Print{A::ShowDialog}}},
  };
  for (const auto& c : cases) {
    auto now = PrintGate::Clock::time_point{} + 1000h;
    PrintGate gate([&] { return now; });
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (const auto* input = std::get_if<UserInput>(&step)) gate.input(*input);
      if (const auto* wait = std::get_if<Wait>(&step)) now += wait->time;
      if (std::holds_alternative<Close>(step)) gate.dialogClosed();
      if (const auto* print = std::get_if<Print>(&step)) {
        EXPECT_EQ(gate.requestPrint(), print->expected) << c.name << ", step " << i;
      }
    }
  }
}

}  // namespace
}  // namespace mirvolt::core
