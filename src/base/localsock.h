// Local sockets in the abstract namespace, as the peer processes (system
// manager, data logger, video player) listen on them.
#pragma once

#include <stddef.h>

namespace localsock {

// The longest name an abstract address holds after its leading NUL.
constexpr size_t NAME_MAX_LEN = 107;

// Stores the name of a link's socket: pszName cut to what an address holds,
// or pszDefault for null.
void SetName(char (&szName)[NAME_MAX_LEN + 1], const char* pszName, const char* pszDefault);

// A non-blocking, close-on-exec socket of the type (SOCK_STREAM or
// SOCK_SEQPACKET) connected to the address made of a NUL byte and the name;
// -1 when the connect fails or the peer is not to be trusted.
int ConnectAbstract(const char* pszName, int iType);

// True when the process at the other end runs as root or as our own user:
// only those may speak for the machine's peers.
bool IsTrustedPeer(int iFd);

}  // namespace localsock
