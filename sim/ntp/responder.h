// A local NTP daemon stand-in on a free loopback UDP port. It answers each
// request with the replies queued for it (leap indicator and root dispersion
// only), or with the standing reply, or stays silent. Driven by Serve() from
// the test's own thread, so exchanges are exact.
#pragma once

#include <stdint.h>

#include <deque>
#include <vector>

namespace ntpsim {

struct reply {
  uint8_t m_uLeap;
  uint32_t m_uDispersion;  // root dispersion, 16.16 seconds
};

class responder {
 public:
  responder();
  ~responder();
  responder(const responder&) = delete;
  responder& operator=(const responder&) = delete;

  bool IsOpen() const { return m_iFd >= 0; }
  uint16_t GetPort() const { return m_uPort; }

  // The reply to every request that has no queued replies.
  void SetStanding(const reply& r) { m_standing = r; m_bSilent = false; }
  void SetSilent(bool bSilent) { m_bSilent = bSilent; }
  // The next request is answered with all of these, in order.
  void QueueReplies(const std::vector<reply>& replies) { m_queued.push_back(replies); }

  // Reads every pending request and answers it; returns how many came.
  unsigned Serve();
  unsigned GetRequestCount() const { return m_uRequests; }
  const std::vector<uint8_t>& GetLastRequest() const { return m_lastRequest; }

 private:
  void Send(const reply& r);

  int m_iFd;
  uint16_t m_uPort;
  bool m_bSilent;
  reply m_standing;
  std::deque<std::vector<reply>> m_queued;
  unsigned m_uRequests;
  std::vector<uint8_t> m_lastRequest;
  uint8_t m_abPeer[16];
  uint32_t m_uPeerLen;
};

}  // namespace ntpsim
