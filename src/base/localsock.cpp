#include "base/localsock.h"

#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace localsock {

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
  socklen_t len = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + 1 + uName);
  if (connect(iFd, reinterpret_cast<struct sockaddr*>(&addr), len) != 0 || !IsTrustedPeer(iFd)) {
    close(iFd);
    return -1;
  }
  return iFd;
}

}  // namespace localsock
