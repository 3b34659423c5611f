/*
 * Plays the video player's side of the link. Poll accepts a client, reads the waiting packets and
 * keeps those that Decode accepts in m_received; malformed ones vanish without an answer. Describe
 * turns kept commands into short text lines for comparing or printing. Sending is separate and
 * happens on request, through SendPlaylistEnd or SendRaw.
 */
#include "video/peer.h"

#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/listen.h"

namespace videosim {

namespace {

const size_t PACKET_MAX = 4096;

// Reads a little-endian number of up to four bytes. Bytes past the end count as zero, so a short
// field gives a smaller number, not an out-of-range read.
uint32_t Le(const bytes& b, size_t uAt, size_t uCount) {
  uint32_t u = 0;
  for (size_t i = 0; i < uCount && uAt + i < b.size(); ++i) u |= static_cast<uint32_t>(b[uAt + i]) << (8 * i);
  return u;
}

// The frame read by hand: magic B1 FB, u16 total length, type, status,
// field count, parameter count, then each field as {u16 length, 2 zero
// bytes, data padded to 4}. The player's commands carry no parameters.
bool Decode(const bytes& wire, command& cmd) {
  // The length in the header must equal the packet size, which also refuses a packet cut off by
  // the receive buffer.
  if (wire.size() < 8 || wire[0] != 0xB1 || wire[1] != 0xFB || Le(wire, 2, 2) != wire.size()) return false;
  cmd.m_uType = wire[4];
  cmd.m_uStatus = wire[5];
  const unsigned uFields = wire[6];
  if (wire[7] != 0) return false;
  size_t uAt = 8;
  for (unsigned i = 0; i < uFields; ++i) {
    if (uAt + 4 > wire.size()) return false;
    const size_t uLen = Le(wire, uAt, 2);
    uAt += 4;
    if (uAt + uLen > wire.size()) return false;
    cmd.m_fields.emplace_back(wire.begin() + static_cast<long>(uAt), wire.begin() + static_cast<long>(uAt + uLen));
    // Rounds up to a multiple of 4: a 5-byte field advances by 8, a 1-byte field by 4.
    uAt += (uLen + 3) & ~static_cast<size_t>(3);
  }
  cmd.m_wire = wire;
  // The padding of the last field must be present too: one 1-byte field needs 8 + 4 + 4 = 16
  // bytes. On false, cmd may be partly filled.
  return uAt == wire.size();
}

}  // namespace

peer::peer() : server(SOCK_SEQPACKET) {}

peer::~peer() { Drop(); }

// A bare 8-byte header in the layout Decode reads: length 8, type 0x30, status 2, no fields and no
// parameters.
bool peer::SendPlaylistEnd() { return SendRaw({0xB1, 0xFB, 0x08, 0x00, 0x30, 0x02, 0x00, 0x00}); }

bool peer::SendRaw(const bytes& wire) {
  return SendPacket(wire.data(), wire.size());
}

void peer::Poll() {
  AcceptWaiting();
  while (m_iConn >= 0) {
    uint8_t ab[PACKET_MAX];
    ssize_t iGot = recv(m_iConn, ab, sizeof(ab), 0);
    if (iGot < 0 && (errno == EAGAIN || errno == EINTR)) break;
    if (iGot <= 0) {
      Drop();
      break;
    }
    command cmd{0, 0, {}, {}};
    if (Decode(bytes(ab, ab + iGot), cmd)) m_received.push_back(cmd);
  }
}

// A command whose fields do not have the expected count or sizes leaves the switch and gets the
// generic line, such as "type 0x31 fields 2".
std::string peer::Describe(const command& cmd) {
  char sz[128];
  const auto field = [&cmd](size_t i) -> const bytes& {
    static const bytes empty;
    return i < cmd.m_fields.size() ? cmd.m_fields[i] : empty;
  };
  switch (cmd.m_uType) {
    case 0x31:
      if (cmd.m_fields.size() == 1 && field(0).size() == 1) {
        snprintf(sz, sizeof(sz), "mode %u", field(0)[0]);
        return sz;
      }
      break;
    case 0x20:
      if (cmd.m_fields.size() == 5 && field(4).size() == 1) {
        // The offsets are signed and follow a fixed plus sign, so an x of -10 prints as "+-10".
        snprintf(sz, sizeof(sz), "window %ux%u+%d+%d r%u", Le(field(0), 0, 4), Le(field(1), 0, 4),
                 static_cast<int32_t>(Le(field(2), 0, 4)), static_cast<int32_t>(Le(field(3), 0, 4)), field(4)[0]);
        return sz;
      }
      break;
    case 0x30:
      if (cmd.m_fields.size() == 2 && field(0).size() % 4 == 0 && field(1).size() == 1) {
        std::string s = "playlist ";
        // The text has four bytes per character; the size check above guarantees whole characters.
        // Codes from 0x80 up print as '?'.
        for (size_t i = 0; i < field(0).size(); i += 4) {
          uint32_t c = Le(field(0), i, 4);
          s += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return s + " loop " + std::to_string(field(1)[0]);
      }
      break;
    case 0x32:
      if (cmd.m_fields.empty()) return "skip";
      break;
    default: break;
  }
  snprintf(sz, sizeof(sz), "type 0x%02X fields %zu", cmd.m_uType, cmd.m_fields.size());
  return sz;
}

std::vector<std::string> peer::Describe() const {
  std::vector<std::string> lines;
  for (const command& cmd : m_received) lines.push_back(Describe(cmd));
  return lines;
}

}  // namespace videosim
