/*
 * Creates non-blocking abstract Unix sockets and keeps at most one client per server, whose
 * descriptor passes from AcceptWaiting to SendPacket until Drop or the destructor closes it.
 */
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
  // The length ends at the name's last byte, as trailing zeros would count as part of an abstract
  // name; "abc" gives the path offset + 4.
  socklen_t len = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + 1 + sName.size());
  if (bind(iFd, reinterpret_cast<struct sockaddr*>(&addr), len) != 0 || listen(iFd, 4) != 0) {
    close(iFd);
    return -1;
  }
  return iFd;
}

server::~server() {
  if (m_iConn >= 0) close(m_iConn);
  if (m_iListen >= 0) close(m_iListen);
}

bool server::Listen(const std::string& sName) {
  m_iListen = ListenAbstract(sName, m_iType);
  return m_iListen >= 0;
}

void server::Drop() {
  if (m_iConn >= 0) close(m_iConn);
  // Cleared before the hook, so an override already sees no connection.
  m_iConn = -1;
  ForgetClient();
}

bool server::AcceptWaiting() {
  if (m_iListen < 0) return false;
  int iFd = accept4(m_iListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (iFd < 0) return false;
  // Runs only after a successful accept, so an empty queue leaves the current client connected.
  Drop();
  m_iConn = iFd;
  ++m_uAccepts;
  return true;
}

bool server::SendPacket(const void* pData, size_t uBytes) {
  if (m_iConn < 0) return false;
  return send(m_iConn, pData, uBytes, MSG_EOR | MSG_NOSIGNAL) == static_cast<ssize_t>(uBytes);
}

}  // namespace simsock
