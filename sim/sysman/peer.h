// A system manager stand-in: listens on an abstract sequenced-packet socket,
// takes one client at a time, records every request it receives and answers
// each request kind with a canned reply (set per type), optionally only once
// a delay on the millisecond clock has passed. It also sends notifications,
// raw packets and closes the link on demand. Driven by Poll() from the test's
// own thread.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>
#include "common/listen.h"

namespace sysmansim {

using bytes = std::vector<uint8_t>;

struct packet {
  uint8_t m_uType;
  uint8_t m_uStatus;
  std::vector<bytes> m_fields;
  std::vector<std::pair<std::wstring, std::wstring>> m_params;
};

// Field builders, little-endian.
bytes U32(uint32_t u);
bytes U16(uint16_t u);
bytes Text(const std::wstring& s);

class peer : public simsock::server {
 public:
  peer();
  ~peer() override;

  // Accepts a waiting client, reads its requests, sends the replies due.
  void Poll();

  // The reply to each request of the type; without one a request is only
  // recorded. A delay holds the reply until that many ms have passed.
  void SetReply(uint8_t uType, const packet& reply, uint32_t uDelayMs = 0);
  void ClearReply(uint8_t uType);
  // Replies for every request kind, as a system manager gives them.
  void AnswerEverything(const std::wstring& sZoneFile);

  bool Send(const packet& msg);
  bool SendRaw(const bytes& wire);

  const std::vector<packet>& Received() const { return m_received; }
  std::vector<uint8_t> ReceivedTypes() const;
  void ClearReceived() { m_received.clear(); }

 private:
  void ForgetClient() override;
  struct reply {
    packet m_msg;
    uint32_t m_uDelayMs;
  };
  struct due {
    packet m_msg;
    uint32_t m_uStart;
    uint32_t m_uDelayMs;
  };

  std::map<uint8_t, reply> m_replies;
  std::vector<due> m_due;
  std::vector<packet> m_received;
};

}  // namespace sysmansim
