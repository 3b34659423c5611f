/*
 * Plays the system manager's side of the link from canned data. SetReply fills a table by request
 * type; Poll records each parsed request, copies the matching reply into m_due, and sends the
 * entries whose delay has run out. Send turns a packet into wire bytes through
 * sysman::BuildMessage, and SendRaw passes bytes on unchanged. Nothing happens between calls to
 * Poll, so delays are only as exact as the polling interval.
 */
#include "sysman/peer.h"

#include <errno.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/listen.h"
#include "base/os.h"
#include "sysman/sysmanmsg.h"

namespace sysmansim {

bytes U32(uint32_t u) { return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)}; }
bytes U16(uint16_t u) { return {uint8_t(u), uint8_t(u >> 8)}; }
// Each character takes four bytes and no terminator is added: L"A" becomes 41 00 00 00.
bytes Text(const std::wstring& s) {
  bytes b;
  for (wchar_t c : s) {
    bytes u = U32(static_cast<uint32_t>(c));
    b.insert(b.end(), u.begin(), u.end());
  }
  return b;
}

peer::peer() : server(SOCK_SEQPACKET) {}

peer::~peer() { Drop(); }

// Drops the replies still waiting, so that the next client does not get answers to its
// predecessor's requests. The reply table and the recorded requests stay.
void peer::ForgetClient() { m_due.clear(); }

void peer::SetReply(uint8_t uType, const packet& msg, uint32_t uDelayMs) { m_replies[uType] = {msg, uDelayMs}; }

void peer::ClearReply(uint8_t uType) { m_replies.erase(uType); }

void peer::AnswerEverything(const std::wstring& sZoneFile) {
  SetReply(0x11, {0x11, 2, {}, {}});
  SetReply(0x10, {0x10, 2, {U32(0x01020003), Text(L"time,zoneinfo")}, {}});
  SetReply(0x21, {0x21, 2, {U32(0x05), U32(0x01), Text(L"Update 7"), U32(0)}, {}});
  SetReply(0x22, {0x22, 2, {U32(1)}, {}});
  SetReply(0x50, {0x50, 2, {}, {}});
  SetReply(0x51, {0x51, 2, {Text(L"Europe/Berlin")}, {}});
  SetReply(0x52, {0x52, 2, {}, {}});
  SetReply(0x53, {0x53, 2, {Text(sZoneFile)}, {}});
}

bool peer::Send(const packet& msg) {
  // The message borrows pointers into msg, which must stay unchanged until BuildMessage has
  // written the bytes to ab.
  sysman::message m;
  memset(&m, 0, sizeof(m));
  m.m_uType = msg.m_uType;
  m.m_uStatus = msg.m_uStatus;
  m.m_uFieldCount = static_cast<uint8_t>(msg.m_fields.size());
  for (size_t i = 0; i < msg.m_fields.size() && i < sysman::SYSMAN_MAX_FIELDS; ++i)
    m.m_aFields[i] = {static_cast<uint16_t>(msg.m_fields[i].size()), msg.m_fields[i].data()};
  m.m_uParamCount = static_cast<uint8_t>(msg.m_params.size());
  for (size_t i = 0; i < msg.m_params.size() && i < sysman::SYSMAN_MAX_PARAMS; ++i)
    m.m_aParams[i] = {msg.m_params[i].first.c_str(), msg.m_params[i].second.c_str()};
  uint8_t ab[sysman::SYSMAN_MSG_MAX];
  int iLen = sysman::BuildMessage(ab, m);
  return iLen > 0 && SendRaw(bytes(ab, ab + iLen));
}

bool peer::SendRaw(const bytes& wire) {
  return SendPacket(wire.data(), wire.size());
}

std::vector<uint8_t> peer::ReceivedTypes() const {
  std::vector<uint8_t> types;
  for (const packet& p : m_received) types.push_back(p.m_uType);
  return types;
}

void peer::Poll() {
  AcceptWaiting();
  if (m_iConn < 0) return;
  for (;;) {
    alignas(4) uint8_t ab[sysman::SYSMAN_RECV_BUFFER];
    ssize_t iGot = recv(m_iConn, ab, sysman::SYSMAN_MSG_MAX, 0);
    // Nothing more to read for now, or an interrupted call; what is left waits for the next Poll.
    // Other errors and a closed link end the connection.
    if (iGot < 0 && (errno == EAGAIN || errno == EINTR)) break;
    if (iGot <= 0) {
      Drop();
      return;
    }
    sysman::message m;
    if (!sysman::ParseMessage(ab, static_cast<uint32_t>(iGot), m)) continue;
    packet p{m.m_uType, m.m_uStatus, {}, {}};
    // Fields and parameters are copied into the packet's own storage, because ab lasts for one
    // pass of the loop.
    for (uint32_t i = 0; i < m.m_uFieldCount; ++i) {
      const uint8_t* pData = static_cast<const uint8_t*>(m.m_aFields[i].m_pData);
      p.m_fields.emplace_back(pData, pData + m.m_aFields[i].m_uLen);
    }
    for (uint32_t i = 0; i < m.m_uParamCount; ++i) p.m_params.emplace_back(m.m_aParams[i].m_pszName, m.m_aParams[i].m_pszValue);
    m_received.push_back(p);
    auto it = m_replies.find(p.m_uType);
    // The reply is copied at this moment, so a later SetReply or ClearReply does not alter one
    // already waiting.
    if (it != m_replies.end()) m_due.push_back({it->second.m_msg, os::GetTimeMs(), it->second.m_uDelayMs});
  }
  // Entries are checked in order of arrival, but a short delay may overtake a longer one. A delay
  // of 0 goes out in the same Poll. After an erase the next entry moves into slot i, so i stays.
  for (size_t i = 0; i < m_due.size();) {
    if (os::GetElapsedMs(m_due[i].m_uStart) >= m_due[i].m_uDelayMs) {
      Send(m_due[i].m_msg);
      m_due.erase(m_due.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace sysmansim
