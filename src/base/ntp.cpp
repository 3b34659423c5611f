/*
 * Asks the NTP server on the loopback address whether it answers and whether its clock is
 * synchronised. Tick drives a state machine: 0 opens the socket, 2 sends a request, 4 waits for
 * the reply, and 1, 3, 5 and 6 are pauses. Init must run first, and Close ends the work. The two
 * flags keep their last values between probes, so a single lost reply does not change them.
 */
#include "base/ntp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/os.h"

namespace {

const uint32_t NTP_PACKET_LEN = 48;
const uint16_t NTP_PORT = 123;
// Root dispersion above 60 s (16.16 fixed point) means not synchronised.
const uint32_t NTP_MAX_DISPERSION = 0x3C0000;

struct probe {
  uint8_t m_bAnswering = 0;
  uint8_t m_bSynchronised = 0;
  int m_iFd = -1;
  uint32_t m_uState = 0;
  uint32_t m_uTimer = 0;
  uint32_t m_uLastAnswer = 0;
  uint16_t m_uPort = NTP_PORT;
};
probe vNtp;

bool OpenSocket() {
  int iFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (iFd < 0) return false;
  struct sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(vNtp.m_uPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int iOn = 1;
  // Connecting a datagram socket limits what it receives to this server and lets a refused port
  // show up as a socket error.
  if (connect(iFd, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ioctl(iFd, FIONBIO, &iOn) != 0) {
    close(iFd);
    return false;
  }
  vNtp.m_iFd = iFd;
  return true;
}

// Version 3, client mode, poll 3, precision -6, root delay and dispersion 1 s.
void BuildRequest(uint8_t* pReq) {
  for (uint32_t i = 0; i < NTP_PACKET_LEN; ++i) pReq[i] = 0;
  pReq[0] = 0x1B;
  pReq[2] = 3;
  pReq[3] = 0xFA;
  // Root delay is 16.16 fixed point in bytes 4 to 7, so a 1 in byte 5 reads 0x00010000, one
  // second.
  pReq[5] = 0x01;
  pReq[9] = 0x01;
}

bool IsReadable(int iFd) {
  struct pollfd pfd = {iFd, POLLIN, 0};
  // The zero timeout keeps the main loop from blocking. POLLERR counts as readable so that recv
  // fetches and clears the queued error.
  return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLIN | POLLERR)) != 0;
}

// Reads every reply pending; true when at least one whole reply came.
bool Drain() {
  bool bGot = false;
  uint8_t abReply[NTP_PACKET_LEN];
  while (IsReadable(vNtp.m_iFd)) {
    ssize_t iGot = recv(vNtp.m_iFd, abReply, sizeof(abReply), 0);
    // An error queued by the socket (nobody listening) reads as no reply.
    if (iGot < 0) break;
    // Short datagrams are dropped; longer ones are cut to 48 bytes by recv.
    if (static_cast<uint32_t>(iGot) < NTP_PACKET_LEN) continue;
    uint32_t uLeap = abReply[0] >> 6;
    uint32_t uDispersion = (static_cast<uint32_t>(abReply[8]) << 24) | (static_cast<uint32_t>(abReply[9]) << 16) |
                           (static_cast<uint32_t>(abReply[10]) << 8) | abReply[11];
    vNtp.m_uLastAnswer = os::GetTimeMs();
    vNtp.m_bAnswering = 1;
    // Leap value 3 is the server's own sign for an unsynchronised clock. With several replies
    // pending, the last one decides.
    vNtp.m_bSynchronised = (uLeap != 3 && uDispersion <= NTP_MAX_DISPERSION) ? 1 : 0;
    bGot = true;
  }
  return bGot;
}

}  // namespace

namespace ntp {

void Init() {
  vNtp.m_iFd = -1;
  vNtp.m_bAnswering = 0;
  vNtp.m_bSynchronised = 0;
  vNtp.m_uState = 0;
}

void Tick() {
  switch (vNtp.m_uState) {
    case 0:
      if (OpenSocket()) {
        // Starts the 120-second silence limit at the opening, before any answer has come.
        vNtp.m_uLastAnswer = os::GetTimeMs();
        vNtp.m_uState = 2;
      } else {
        vNtp.m_iFd = -1;
        vNtp.m_uTimer = os::GetTimeMs();
        vNtp.m_uState = 1;
      }
      break;
    case 1:
      if (os::GetElapsedMs(vNtp.m_uTimer) > 4999) vNtp.m_uState = 0;
      break;
    case 2: {
      uint8_t abReq[NTP_PACKET_LEN];
      BuildRequest(abReq);
      ssize_t iSent = send(vNtp.m_iFd, abReq, sizeof(abReq), MSG_NOSIGNAL);
      vNtp.m_uTimer = os::GetTimeMs();
      vNtp.m_uState = iSent < 1 ? 3 : 4;
      break;
    }
    case 3:
      if (os::GetElapsedMs(vNtp.m_uTimer) > 4999) vNtp.m_uState = 2;
      break;
    case 4:
      // A reply that misses this wait stays queued in the socket and is taken by the next probe's
      // Drain.
      if (Drain()) {
        vNtp.m_uTimer = os::GetTimeMs();
        // A synchronised server is asked again after 60 seconds, an unsynchronised one after 10.
        vNtp.m_uState = vNtp.m_bSynchronised ? 5 : 6;
      } else if (os::GetElapsedMs(vNtp.m_uLastAnswer) > 120000) {
        vNtp.m_bAnswering = 0;
        vNtp.m_bSynchronised = 0;
        vNtp.m_uTimer = os::GetTimeMs();
        vNtp.m_uState = 3;
      } else if (os::GetElapsedMs(vNtp.m_uTimer) > 1000) {
        // Without replies, one second of waiting and five of pause give a probe about every six
        // seconds.
        vNtp.m_uTimer = os::GetTimeMs();
        vNtp.m_uState = 3;
      }
      break;
    case 5:
      if (os::GetElapsedMs(vNtp.m_uTimer) > 59999) vNtp.m_uState = 2;
      break;
    case 6:
      if (os::GetElapsedMs(vNtp.m_uTimer) > 9999) vNtp.m_uState = 2;
      break;
    default:
      break;
  }
}

// Leaves the state untouched; Init sets it back to 0, where the socket is opened.
void Close() {
  if (vNtp.m_iFd >= 0) close(vNtp.m_iFd);
  vNtp.m_iFd = -1;
}

bool IsAnswering() { return vNtp.m_bAnswering != 0; }
bool IsSynchronised() { return vNtp.m_bSynchronised != 0; }

// Takes effect when the socket is next opened.
void SetPort(uint16_t uPort) { vNtp.m_uPort = uPort; }

}  // namespace ntp
