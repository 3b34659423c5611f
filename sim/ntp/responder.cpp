/*
 * Answers UDP time requests on a loopback port chosen by the system. Serve drains the waiting
 * requests without blocking and notes each sender, which Send then uses as its destination. Queued
 * replies take precedence over the standing one.
 */
#include "ntp/responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ntpsim {

responder::responder()
    : m_iFd(-1), m_uPort(0), m_bSilent(false), m_standing{0, 0}, m_uRequests(0), m_abPeer{}, m_uPeerLen(0) {
  int iFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (iFd < 0) return;
  struct sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  // The bind asks for port 0, so getsockname is needed to learn which port was assigned.
  if (bind(iFd, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0 ||
      getsockname(iFd, reinterpret_cast<struct sockaddr*>(&addr), &len) != 0) {
    close(iFd);
    return;
  }
  // Set only once both calls have succeeded; otherwise m_iFd stays -1 and the port 0.
  m_iFd = iFd;
  m_uPort = ntohs(addr.sin_port);
}

responder::~responder() {
  if (m_iFd >= 0) close(m_iFd);
}

unsigned responder::Serve() {
  unsigned uCount = 0;
  for (;;) {
    uint8_t abReq[512];
    struct sockaddr_in peer = {};
    socklen_t len = sizeof(peer);
    ssize_t iGot = recvfrom(m_iFd, abReq, sizeof(abReq), 0, reinterpret_cast<struct sockaddr*>(&peer), &len);
    // An empty queue ends the loop, as does the error from a descriptor of -1. A zero-length
    // datagram still counts as a request.
    if (iGot < 0) break;
    ++uCount;
    ++m_uRequests;
    m_lastRequest.assign(abReq, abReq + iGot);
    memcpy(m_abPeer, &peer, sizeof(peer));
    m_uPeerLen = len;
    // A silent responder counts and records the request but leaves the queued replies for later.
    if (m_bSilent) continue;
    if (!m_queued.empty()) {
      // One request uses up one queue entry, which may hold several replies: two send two
      // datagrams, an empty entry sends none.
      for (const reply& r : m_queued.front()) Send(r);
      m_queued.pop_front();
    } else {
      Send(m_standing);
    }
  }
  return uCount;
}

// A 48-byte server-mode reply, version 3; only the fields the probe reads
// carry meaning.
void responder::Send(const reply& r) {
  uint8_t abReply[48] = {};
  // Leap takes the top two bits: 0 gives 0x1C, 3 gives 0xDC.
  abReply[0] = static_cast<uint8_t>((r.m_uLeap & 3u) << 6 | 3u << 3 | 4u);
  abReply[1] = 2;
  // The dispersion goes out high byte first, so 0x00010000 becomes 00 01 00 00.
  abReply[8] = static_cast<uint8_t>(r.m_uDispersion >> 24);
  abReply[9] = static_cast<uint8_t>(r.m_uDispersion >> 16);
  abReply[10] = static_cast<uint8_t>(r.m_uDispersion >> 8);
  abReply[11] = static_cast<uint8_t>(r.m_uDispersion);
  sendto(m_iFd, abReply, sizeof(abReply), 0, reinterpret_cast<const struct sockaddr*>(m_abPeer), m_uPeerLen);
}

}  // namespace ntpsim
