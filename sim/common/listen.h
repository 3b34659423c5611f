// The listening side of the abstract local sockets, for the simulated peers.
#pragma once

#include <stddef.h>

#include <string>

namespace simsock {

// A non-blocking, close-on-exec socket of the type bound to NUL + name and
// listening; -1 when the name is too long or taken.
int ListenAbstract(const std::string& sName, int iType);

// The listening side of one simulated peer: the listener at its abstract
// name and the one client it talks to. A client that connects takes the
// place of the last one, as the real peers do.
class server {
 public:
  server(const server&) = delete;
  server& operator=(const server&) = delete;

  // Listens at the abstract name (after the leading NUL); false on failure.
  bool Listen(const std::string& sName);
  bool IsListening() const { return m_iListen >= 0; }
  bool IsConnected() const { return m_iConn >= 0; }
  unsigned GetAcceptCount() const { return m_uAccepts; }
  // Closes the client's link (the listener stays) and forgets the client.
  void Drop();

 protected:
  explicit server(int iType) : m_iType(iType) {}
  virtual ~server();

  // A client waiting on the listener takes the place of the last one, which
  // is dropped first; false when none waits.
  bool AcceptWaiting();
  // One whole packet to the client; false without one or when it did not
  // go whole.
  bool SendPacket(const void* pData, size_t uBytes);
  // What the peer keeps of the client in hand, dropped with it.
  virtual void ForgetClient() {}

  int m_iConn = -1;

 private:
  int m_iType;
  int m_iListen = -1;
  unsigned m_uAccepts = 0;
};

}  // namespace simsock
