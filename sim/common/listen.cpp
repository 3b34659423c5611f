#include "common/listen.h"

#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace simsock {

int ListenAbstract(const std::string& sName, int iType) {
  struct sockaddr_un addr;
  if (sName.size() + 1 > sizeof(addr.sun_path)) return -1;
  int iFd = socket(AF_UNIX, iType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (iFd < 0) return -1;
  memset(&addr, 0, sizeof(addr));
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path + 1, sName.data(), sName.size());
  socklen_t len = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + 1 + sName.size());
  if (bind(iFd, reinterpret_cast<struct sockaddr*>(&addr), len) != 0 || listen(iFd, 4) != 0) {
    close(iFd);
    return -1;
  }
  return iFd;
}

bool AcceptWaiting(int iListen, int& iFd) {
  if (iListen < 0) return false;
  iFd = accept4(iListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  return iFd >= 0;
}

}  // namespace simsock
