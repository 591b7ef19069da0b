// The one place a GLib error becomes the backend's Result: GLib, GIO and WebKitGTK report a
// failure through a trailing GError** out-parameter, which the backend never handles by hand.
#pragma once

#include <glib.h>

#include <type_traits>
#include <utility>

#include "core/result.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk {

/// Calls `call` with a GError** to hand on as the GLib function's last argument, and returns
/// what the function returned, or the error's message when it set one (the error is freed).
/// A function that returns nothing gives Result<void>.
template <typename Call>
auto withGError(Call&& call) {
  GError* raw = nullptr;
  using Value = decltype(call(&raw));
  if constexpr (std::is_void_v<Value>) {
    std::forward<Call>(call)(&raw);
    const GErrorPtr error(raw);
    if (error) return core::Result<void>(core::Error{error->message});
    return core::Result<void>();
  } else {
    Value value = std::forward<Call>(call)(&raw);
    const GErrorPtr error(raw);
    if (error) return core::Result<Value>(core::Error{error->message});
    return core::Result<Value>(std::move(value));
  }
}

}  // namespace mirvolt::gtk
