// The listening side of the abstract local sockets, for the simulated peers.
#pragma once

#include <string>

namespace simsock {

// A non-blocking, close-on-exec socket of the type bound to NUL + name and
// listening; -1 when the name is too long or taken.
int ListenAbstract(const std::string& sName, int iType);

// A connection waiting on the listening socket (none while iListen is -1),
// non-blocking and close-on-exec; false when there is none. A peer takes
// it in place of the one it had.
bool AcceptWaiting(int iListen, int& iFd);

}  // namespace simsock
