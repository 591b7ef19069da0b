// Start-up in its fixed order, and every way it can fail.
#include "app/startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>

#include "app/generate_context.hpp"
#include "core/program/fatal_error.hpp"

namespace mirvolt::app {
namespace {

using core::AppContext;
using core::RunError;

// Runs body inline, as a thread that was created would.
core::Result<void> inlineThread(const ThreadSpec&, const std::function<void()>& body) {
  body();
  return {};
}

StartupSteps stepsWith(std::function<RunError(AppContext)> run) {
  return StartupSteps{.runOnThread = inlineThread,
                      .buildContext = [] { return generateContext(); },
                      .runShell = std::move(run)};
}

TEST(Startup, ContextThreadHasItsNameAndAnEightMebibyteStack) {
  std::string name;
  std::size_t stack = 0;
  bool onOtherThread = false;
  const pthread_t mainThread = pthread_self();
  const auto ran = runOnPthread(kContextThread, [&] {
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    onOtherThread = !pthread_equal(pthread_self(), mainThread);
  });
  EXPECT_TRUE(ran.ok());
  EXPECT_EQ(name, "gen-app-context");
  EXPECT_EQ(name.size(), 15u);
  EXPECT_EQ(stack, 8388608u);
  EXPECT_TRUE(onOtherThread);
}

TEST(Startup, ThreadThatCannotBeCreatedIsFatalWithTheSystemReason) {
  StartupSteps steps = stepsWith([](AppContext) -> RunError {
    ADD_FAILURE() << "the shell must not run";
    return core::BuildFailed{""};
  });
  bool built = false;
  steps.buildContext = [&] {
    built = true;
    return generateContext();
  };
  steps.runOnThread = [](const ThreadSpec& wanted, const std::function<void()>&) {
    EXPECT_EQ(wanted.stackBytes, 8u * 1024 * 1024);
    return core::Result<void>(core::Error{"Resource temporarily unavailable (os error 11)"});
  };
  std::ostringstream err;
  EXPECT_EQ(start(steps, err), 101);
  EXPECT_FALSE(built);
  EXPECT_EQ(err.str(),
            "mirvolt: fatal error: unable to create thread with 8MiB stack: Resource temporarily "
            "unavailable (os error 11)\n");
}

TEST(Startup, ContextFailureReportsTheThreadThenTheContextLine) {
  bool ran = false;
  StartupSteps steps = stepsWith([&](AppContext) -> RunError {
    ran = true;
    return core::BuildFailed{""};
  });
  // Both compiled-in parses can fail the build of the context, and so can what a library throws
  // on the way (an allocation), which is caught where the thread starts.
  const struct {
    std::function<core::Result<AppContext>()> build;
    std::string reason;
  } cases[] = {
      {[] { return generateContext("not a url", "1.0.0"); },
       generateContext("not a url", "1.0.0").error()},
      {[] { return generateContext("http://127.0.0.1:1420/", "1.0"); },
       generateContext("http://127.0.0.1:1420/", "1.0").error()},
      {[]() -> core::Result<AppContext> { throw std::bad_alloc(); }, std::bad_alloc().what()},
  };
  for (const auto& c : cases) {
    steps.buildContext = c.build;
    steps.runOnThread = &runOnPthread;
    std::ostringstream err;
    EXPECT_EQ(start(steps, err), 101);
    EXPECT_EQ(err.str(), "mirvolt: thread 'gen-app-context' failed: " + c.reason +
                             "\nmirvolt: the generated application context failed during its "
                             "creation\n");
  }
  EXPECT_FALSE(ran);
}

TEST(Startup, RunErrorsEndWithStatus101) {
  struct Case {
    RunError error;
    std::string expected;
  };
  const Case cases[] = {
      {core::BuildFailed{"cannot open display :99"},
       "mirvolt: fatal error: running the application failed: cannot open display :99\n"},
      // The shell has already written its "Failed to setup app: " report.
      {core::SetupFailed{"no web view"}, ""},
      {core::LoopFailed{"unexpected error in an event handler"},
       "mirvolt: fatal error: unexpected error in an event handler\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    const auto steps = stepsWith([&](AppContext ctx) {
      EXPECT_EQ(ctx.config.productName, "Mirvolt");
      return c.error;
    });
    EXPECT_EQ(start(steps, err), 101);
    EXPECT_EQ(err.str(), c.expected);
  }
}

TEST(Startup, NormalStartWritesNothingAndHandsTheContextToTheShell) {
  std::ostringstream err;
  int runs = 0;
  const auto steps = stepsWith([&](AppContext ctx) -> RunError {
    ++runs;
    EXPECT_EQ(ctx.mainWindow().label, "main");
    // A real shell ends the process here; this one returns, which start() treats as a failure
    // of the loop, so only the output up to the hand-over is checked.
    return core::SetupFailed{""};
  });
  start(steps, err);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace mirvolt::app

namespace mirvolt::app {
namespace {

TEST(Startup, RealThreadStarterReportsTheSystemsRefusal) {
  // A stack no system grants: pthread_create fails, and the reason comes back as text.
  bool ran = false;
  const auto started =
      runOnPthread(ThreadSpec{"too-big", std::size_t{1} << 50}, [&] { ran = true; });
  ASSERT_FALSE(started.ok());
  EXPECT_FALSE(started.error().empty());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace mirvolt::app

namespace mirvolt::core {
namespace {

// What a callback that throws looks like from the outside: the exception leaves a function the
// engine called, which ends in std::terminate.
[[noreturn]] void throwThrough(const std::function<void()>& raise) {
  installFatalErrorHandler();
  try {
    raise();
  } catch (...) {
    std::terminate();
  }
  std::abort();
}

TEST(FatalError, AnEscapedExceptionEndsWithOneReportAndStatus101) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* report;
  };
  const Case cases[] = {
      {"standard exception", [] { throw std::runtime_error("bad reply from the engine"); },
       "^mirvolt: fatal error: bad reply from the engine\n$"},
      {"anything else", [] { throw 42; }, "^mirvolt: fatal error: unknown error\n$"},
      {"no exception", [] { std::terminate(); },
       "^mirvolt: fatal error: the program was ended without an exception\n$"},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : cases)
    EXPECT_EXIT(throwThrough(c.raise), testing::ExitedWithCode(101), c.report) << c.name;
}

}  // namespace
}  // namespace mirvolt::core
