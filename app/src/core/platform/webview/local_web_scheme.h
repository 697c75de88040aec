#pragma once

namespace ovk {

// The scheme under which the web view serves local folders (its virtual
// hosts). Qt WebEngine does not let an application answer https itself, so
// the https addresses of the virtual hosts are carried over to this scheme.
// No-widget code builds such addresses too, so this header stands alone and
// belongs to ovk_core.
inline constexpr char kLocalWebScheme[] = "ovk-local";

}  // namespace ovk
