// The network's state as a path monitor reports it (macOS's Network framework), turned into the
// one fact NoticeController::onNetworkAvailable takes.
#pragma once

namespace mirvolt::core {

/// A path's status, as nw_path_status_t names them.
enum class NetworkPathStatus {
  Invalid,      ///< no path evaluated yet
  Satisfied,    ///< the path can be used
  Unsatisfied,  ///< no route: the network is down
  Satisfiable,  ///< not now, though a connection could bring it up (a VPN on demand)
};

/// Only a satisfied path is a network that is there: a satisfiable one still needs something
/// to happen first, and a try started on it would fail like the last one.
[[nodiscard]] constexpr bool networkAvailable(NetworkPathStatus status) {
  return status == NetworkPathStatus::Satisfied;
}

}  // namespace mirvolt::core
