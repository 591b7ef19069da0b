#include "app/startup.hpp"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "core/product.hpp"
#include "core/program/fatal_error.hpp"

namespace mirvolt::app {
namespace {

constexpr int kFailureStatus = core::kFatalErrorStatus;

void fatal(std::ostream& err, std::string_view text) {
  err << core::product::kProgramName << ": fatal error: " << text << '\n';
  err.flush();
}

// Borrows the body instead of copying it, so runOnPthread must join before its locals go.
struct ThreadStart {
  std::string name;
  const std::function<void()>* body;
};

// Names the calling thread. macOS can name only the calling thread and takes the name alone;
// Linux takes the thread as well.
void nameThisThread(const std::string& name) {
#if defined(__APPLE__)
  pthread_setname_np(name.c_str());
#else
  pthread_setname_np(pthread_self(), name.c_str());
#endif
}

void* threadMain(void* arg) {
  const auto* start = static_cast<ThreadStart*>(arg);
  nameThisThread(start->name);
  (*start->body)();
  return nullptr;
}

}  // namespace

core::Result<void> runOnPthread(const ThreadSpec& wanted, const std::function<void()>& body) {
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0) return core::Error{std::strerror(rc)};
  struct AttrGuard {
    pthread_attr_t* attr;
    ~AttrGuard() { pthread_attr_destroy(attr); }
  } attrGuard{&attr};
  if (const int rc = pthread_attr_setstacksize(&attr, wanted.stackBytes); rc != 0)
    return core::Error{std::strerror(rc)};

  ThreadStart start{std::string(wanted.name.substr(0, 15)), &body};
  pthread_t thread;
  if (const int rc = pthread_create(&thread, &attr, &threadMain, &start); rc != 0)
    return core::Error{std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")"};
  pthread_join(thread, nullptr);
  return {};
}

int start(const StartupSteps& steps, std::ostream& err) {
  // The worker's one result is the context, or why it could not be built; it shares nothing else
  // with this thread, and this thread waits for it before touching either. What a library throws
  // on the way (an allocation that fails) is caught here, where the thread starts, and reported
  // as the context's failure.
  std::optional<core::Result<core::AppContext>> built;
  const core::Result<void> threadRan = steps.runOnThread(kContextThread, [&] {
    try {
      built.emplace(steps.buildContext());
    } catch (const std::exception& e) {
      built.emplace(core::Error{e.what()});
    } catch (...) {
      built.emplace(core::Error{"unknown error"});
    }
  });
  if (!threadRan) {
    fatal(err, "unable to create thread with 8MiB stack: " + threadRan.error());
    return kFailureStatus;
  }
  if (!built || !*built) {
    if (built)
      err << core::product::kProgramName << ": thread '" << kContextThread.name
          << "' failed: " << built->error() << '\n';
    err << core::product::kProgramName
        << ": the generated application context failed during its creation\n";
    err.flush();
    return kFailureStatus;
  }

  const core::RunError error = steps.runShell(std::move(*built).value());
  if (const auto* build = std::get_if<core::BuildFailed>(&error))
    fatal(err, "running the application failed: " + build->description);
  else if (const auto* loop = std::get_if<core::LoopFailed>(&error))
    fatal(err, loop->description);
  // SetupFailed: the shell has written its own report.
  return kFailureStatus;
}

}  // namespace mirvolt::app
