// Result<T>: a value or an error text, the one way an expected failure travels in the core and
// the backends (the standard library's std::expected arrives with C++23). Result<void> is a step
// that either worked or failed with a text; `return {};` is its success. MIRVOLT_TRY passes a
// failure up to the caller in one line. Exceptions are left to what a library throws (a JSON
// parse, an allocation), caught where they enter: the fatal-error report for event callbacks.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace mirvolt::core {

struct Error {
  std::string message;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : state_(std::move(error)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] const std::string& error() const { return std::get<1>(state_).message; }
  /// The failure itself, to hand on as the caller's own.
  [[nodiscard]] Error failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const std::string& error() const { return error_->message; }
  /// The failure itself, to hand on as the caller's own.
  [[nodiscard]] Error failure() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace mirvolt::core

#define MIRVOLT_TRY_JOIN_(a, b) a##b
#define MIRVOLT_TRY_NAME_(line) MIRVOLT_TRY_JOIN_(mirvoltTried, line)

/// `MIRVOLT_TRY(auto name, expr);` evaluates expr, a Result<T>; on failure the enclosing function
/// returns that failure (as its own Result of any type), otherwise `name` holds the value. The
/// first argument may also be something to assign the value to.
#define MIRVOLT_TRY(declaration, expr)                                            \
  auto MIRVOLT_TRY_NAME_(__LINE__) = (expr);                                      \
  if (!MIRVOLT_TRY_NAME_(__LINE__)) return MIRVOLT_TRY_NAME_(__LINE__).failure(); \
  declaration = std::move(MIRVOLT_TRY_NAME_(__LINE__)).value()

/// `MIRVOLT_TRY_STEP(expr);` evaluates expr, a Result of any type, and returns its failure if it
/// has one; a value it holds is dropped.
/// One statement, so it can stand alone under an if.
#define MIRVOLT_TRY_STEP(expr)                                                   \
  do {                                                                           \
    if (auto MIRVOLT_TRY_NAME_(__LINE__) = (expr); !MIRVOLT_TRY_NAME_(__LINE__)) \
      return MIRVOLT_TRY_NAME_(__LINE__).failure();                              \
  } while (false)
