// The listening side of the abstract local sockets, for the simulated peers.
#pragma once

#include <string>

namespace simsock {

// A non-blocking, close-on-exec socket of the type bound to NUL + name and
// listening; -1 when the name is too long or taken.
int ListenAbstract(const std::string& sName, int iType);

}  // namespace simsock
