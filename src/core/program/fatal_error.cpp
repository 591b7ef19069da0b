/*
 * Turns whatever ended the program into one line on standard error and the exit status
 * kFatalErrorStatus. The terminate handler builds the line from the current exception and passes
 * it to dieWithFatalError, which does not return.
 */
#include "core/program/fatal_error.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/console/error_drain.hpp"
#include "core/product.hpp"

namespace mirvolt::core {

std::string fatalErrorLine(std::string_view what) {
  return std::string(product::kProgramName) + ": fatal error: " + std::string(what);
}

std::string fatalErrorLine(const std::exception_ptr& current) {
  // Rethrowing a null exception_ptr is undefined behaviour, so this case is answered first.
  if (!current) return fatalErrorLine("the program was ended without an exception");
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return fatalErrorLine(e.what());
  } catch (...) {
    return fatalErrorLine("unknown error");
  }
}

void dieWithFatalError(std::string_view line) {
  // write(2) rather than a stream: the streams may be what failed.
  const auto put = [](const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(STDERR_FILENO, data, size);
      if (n < 0 && errno == EINTR) continue;
      // When standard error cannot be written, the rest is given up so that the exit still
      // happens.
      if (n <= 0) return;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  };
  put(line.data(), line.size());
  put("\n", 1);
  flushStandardError();
  // _Exit runs no atexit handlers or static destructors, so the flush has to come before it.
  std::_Exit(kFatalErrorStatus);
}

void installFatalErrorHandler() {
  std::set_terminate([] {
    std::string line;
    try {
      line = fatalErrorLine(std::current_exception());
    } catch (...) {
      line = std::string(product::kProgramName) + ": fatal error: unknown error";
    }
    dieWithFatalError(line);
  });
}

}  // namespace mirvolt::core
