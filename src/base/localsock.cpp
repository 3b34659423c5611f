/*
 * Connects to abstract Unix sockets and accepts the link only if the kernel's peer credentials
 * show root or this process's effective user.
 */
#include "base/localsock.h"

#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace localsock {

static_assert(NAME_MAX_LEN == sizeof(sockaddr_un::sun_path) - 1, "abstract name length");

void SetName(char (&szName)[NAME_MAX_LEN + 1], const char* pszName, const char* pszDefault) {
  const char* psz = pszName ? pszName : pszDefault;
  size_t uLen = strlen(psz);
  // Longer names are cut without notice, whereas ConnectAbstract refuses them.
  if (uLen > NAME_MAX_LEN) uLen = NAME_MAX_LEN;
  memcpy(szName, psz, uLen);
  szName[uLen] = 0;
}

bool IsTrustedPeer(int iFd) {
  struct ucred cred;
  socklen_t len = sizeof(cred);
  if (getsockopt(iFd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return false;
  return cred.uid == 0 || cred.uid == geteuid();
}

int ConnectAbstract(const char* pszName, int iType) {
  struct sockaddr_un addr;
  size_t uName = strlen(pszName);
  if (uName + 1 > sizeof(addr.sun_path)) return -1;
  int iFd = socket(AF_UNIX, iType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (iFd < 0) return -1;
  memset(&addr, 0, sizeof(addr));
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path + 1, pszName, uName);
  // An abstract name has no terminator, so the length marks its end. It covers the family, the
  // leading NUL and the name alone; passing sizeof(addr) would make the trailing zeros part of the
  // name.
  socklen_t len = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + 1 + uName);
  if (connect(iFd, reinterpret_cast<struct sockaddr*>(&addr), len) != 0 || !IsTrustedPeer(iFd)) {
    close(iFd);
    return -1;
  }
  return iFd;
}

}  // namespace localsock
