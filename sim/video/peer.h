// A video-player stand-in: listens on an abstract sequenced-packet socket,
// takes one client at a time, records every command it receives (decoded and
// as the raw packet), reports a playlist's end and closes the link on demand.
// Driven by Poll() from the test's own thread.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>
#include "common/listen.h"

namespace videosim {

using bytes = std::vector<uint8_t>;

struct command {
  uint8_t m_uType;
  uint8_t m_uStatus;
  std::vector<bytes> m_fields;
  bytes m_wire;  // the packet as received
};

class peer : public simsock::server {
 public:
  peer();
  ~peer() override;

  // Accepts a waiting client and records what it sent.
  void Poll();

  // Type '0' with status 2: the playlist has ended.
  bool SendPlaylistEnd();
  bool SendRaw(const bytes& wire);

  const std::vector<command>& Received() const { return m_received; }
  void ClearReceived() { m_received.clear(); }
  // One line per command: "mode 1", "window 800x480+10+20 r3",
  // "playlist /path loop 1", "skip", or "type 0xNN" for anything else.
  std::vector<std::string> Describe() const;
  static std::string Describe(const command& cmd);

 private:
  std::vector<command> m_received;
};

}  // namespace videosim
