// Permission data: the shell's manifests of its command groups and the build-time permission
// table the gate decides from.
#pragma once

namespace mirvolt::shell {

/// Placeholder until the permission gate lands; it grants nothing.
struct PermissionData {};

}  // namespace mirvolt::shell
