/*
 * Drives the player from one shared record of wanted state. The setters store values and raise
 * pending bits; Tick turns one bit per call into a message built from the values current at that
 * moment. SocketPoll connects and receives, and a connection raises the bits for window, playlist
 * and mode, so a restarted player gets the full state. SocketInit and Init come before the first
 * SocketPoll. The netid part is independent of the link and reads the device's hardware and IPv4
 * addresses from system files and the interface list.
 */
#include "video.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

#include "base/filesys.h"
#include "base/localsock.h"

namespace {

const char DEFAULT_SOCKET_NAME[] = "Quorlo_Video";
const uint8_t VIDEO_ST_REQUEST = 1;
const uint8_t VIDEO_ST_ENDED = 2;

// One bit for each kind of message, so repeated changes before a send merge into one. The order of
// sending is set by the chain in Tick, not by these values.
enum : uint8_t {
  PEND_STOP = 0x01,
  PEND_WINDOW = 0x02,
  PEND_PLAYLIST = 0x04,
  PEND_MODE = 0x08,
  PEND_SKIP = 0x10,
};

struct videostate {
  rect m_Window = {0, 0, 100, 100};
  uint32_t m_uOrientation = 0;
  uint32_t m_uMode = 0;
  widestr m_wsPlaylist;
  uint8_t m_bLoop = 0;
  uint8_t m_bConnected = 0;
  // The first message after start-up is a stop, whatever the player was doing before.
  uint8_t m_uPending = PEND_STOP;
};
videostate vVideo;

struct videosocket {
  uint32_t m_uState = 0;  // 0 not connected, 1 connected
  int m_iFd = -1;
  // In use until SetSocketName is called, so it has to match DEFAULT_SOCKET_NAME.
  char m_szName[localsock::NAME_MAX_LEN + 1] = "Quorlo_Video";
  // ParseMessage needs the 4-byte alignment, and the buffer size includes the slack it may write
  // into.
  alignas(4) uint8_t m_abRecv[sysman::SYSMAN_RECV_BUFFER];
};
videosocket vVideoSocket;

void PutLe32(uint8_t* p, uint32_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

void NewMessage(sysman::message& msg, uint8_t uType) {
  memset(&msg, 0, sizeof(msg));
  msg.m_uType = uType;
  msg.m_uStatus = VIDEO_ST_REQUEST;
}

// Stores the pointer, not the data, so the data must live until SocketSend has encoded the
// message. The count is not checked against the 16 slots; the senders here add at most five.
void AddField(sysman::message& msg, const void* pData, size_t uLen) {
  msg.m_aFields[msg.m_uFieldCount].m_uLen = static_cast<uint16_t>(uLen);
  msg.m_aFields[msg.m_uFieldCount].m_pData = pData;
  ++msg.m_uFieldCount;
}

bool SendMode(uint8_t uByte) {
  sysman::message msg;
  NewMessage(msg, video::VIDEO_MSG_MODE);
  AddField(msg, &uByte, 1);
  return video::SocketSend(msg);
}

bool SendWindow() {
  // Four 32-bit values and one rotation byte, kept in one array that outlives the send. The packet
  // comes to 8 + 4 * 8 + 8 = 48 bytes.
  uint8_t ab[17];
  PutLe32(ab, vVideo.m_Window.w);
  PutLe32(ab + 4, vVideo.m_Window.h);
  PutLe32(ab + 8, static_cast<uint32_t>(vVideo.m_Window.x));
  PutLe32(ab + 12, static_cast<uint32_t>(vVideo.m_Window.y));
  ab[16] = video::RotationCode(vVideo.m_uOrientation);
  sysman::message msg;
  NewMessage(msg, video::VIDEO_MSG_WINDOW);
  for (int i = 0; i < 4; ++i) AddField(msg, ab + 4 * i, 4);
  AddField(msg, ab + 16, 1);
  return video::SocketSend(msg);
}

// The longest path that fits has 1,019 characters: 8 + (4 + 4,076) + (4 + 4) = 4,096 bytes. From
// 1,020 to 1,024 the check below passes, but BuildMessage refuses the message.
bool SendPlaylist() {
  const unsigned uChars = vVideo.m_wsPlaylist.GetLength();
  // A path that cannot fit one packet is not sent (its field length would
  // not even fit the 16-bit length word).
  if (uChars * 4u > sysman::SYSMAN_MSG_MAX) return false;
  // The extra byte keeps the vector non-empty when no playlist is set; the path then goes out as a
  // field of length 0.
  std::vector<uint8_t> path(uChars * 4u + 1u);
  const wchar_t* psz = vVideo.m_wsPlaylist.c_str();
  for (unsigned i = 0; i < uChars; ++i) PutLe32(&path[4 * i], static_cast<uint32_t>(psz[i]));
  uint8_t uLoop = vVideo.m_bLoop;
  sysman::message msg;
  NewMessage(msg, video::VIDEO_MSG_PLAYLIST);
  AddField(msg, path.data(), uChars * 4u);
  AddField(msg, &uLoop, 1);
  return video::SocketSend(msg);
}

bool SendSkip() {
  sysman::message msg;
  NewMessage(msg, video::VIDEO_MSG_SKIP);
  return video::SocketSend(msg);
}

void CloseLink() {
  if (vVideoSocket.m_iFd >= 0) close(vVideoSocket.m_iFd);
  vVideoSocket.m_iFd = -1;
}


// Only a player running as root or as our own user may drive the window
// over the user interface.
bool Connect() {
  int iFd = localsock::ConnectAbstract(vVideoSocket.m_szName, SOCK_SEQPACKET);
  if (iFd < 0) return false;
  vVideoSocket.m_iFd = iFd;
  return true;
}

// Handles waiting packets until none is left or the link ends.
void Receive() {
  for (;;) {
    // Offers the buffer without its slack, so a full-size packet still leaves room for the
    // terminator.
    struct iovec iov = {vVideoSocket.m_abRecv, sysman::SYSMAN_MSG_MAX};
    struct msghdr hdr;
    memset(&hdr, 0, sizeof(hdr));
    hdr.msg_iov = &iov;
    hdr.msg_iovlen = 1;
    errno = 0;
    ssize_t iGot = recvmsg(vVideoSocket.m_iFd, &hdr, 0);
    if (iGot < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // A result of 0 means the player closed its end. It is treated like an error: the descriptor
    // goes, Tick stops sending, and state 0 makes the next SocketPoll connect again.
    if (iGot <= 0) {
      CloseLink();
      video::OnDisconnected();
      vVideoSocket.m_uState = 0;
      return;
    }
    // A packet longer than the buffer is dropped whole.
    if (hdr.msg_flags & MSG_TRUNC) continue;
    sysman::message msg;
    if (sysman::ParseMessage(vVideoSocket.m_abRecv, static_cast<uint32_t>(iGot), msg)) video::OnMessage(msg);
  }
}

}  // namespace

namespace video {

// Forgets the descriptor without closing it, so an open link must go through SocketClose first. A
// name already set is kept.
void SocketInit() {
  vVideoSocket.m_uState = 0;
  vVideoSocket.m_iFd = -1;
}

// The link is down as after a lost connection: nothing is sent into a
// closed descriptor, and a later connect sends the whole state again.
void SocketClose() {
  CloseLink();
  vVideoSocket.m_uState = 0;
  video::OnDisconnected();
}

// Clears the connected flag but leaves the socket alone. Call it before connecting: on a live
// link, Tick would stay silent until the next connect.
void Init() {
  vVideo.m_Window = rect{0, 0, 100, 100};
  vVideo.m_uOrientation = 0;
  vVideo.m_uMode = 0;
  vVideo.m_wsPlaylist = widestr();
  vVideo.m_bLoop = 0;
  vVideo.m_bConnected = 0;
  vVideo.m_uPending = PEND_STOP;
}

void SetRect(const rect* pRect, uint32_t uOrientation) {
  if (pRect->x == vVideo.m_Window.x && pRect->y == vVideo.m_Window.y && pRect->w == vVideo.m_Window.w &&
      pRect->h == vVideo.m_Window.h && uOrientation == vVideo.m_uOrientation)
    return;
  vVideo.m_Window = *pRect;
  vVideo.m_uOrientation = uOrientation;
  vVideo.m_uPending |= PEND_WINDOW;
}

void SetMode(uint32_t uMode) {
  if (uMode == vVideo.m_uMode) return;
  vVideo.m_uMode = uMode;
  vVideo.m_uPending |= PEND_MODE;
}

void PlayPlaylist(const widestr& path, bool bLoop) {
  // A skip still waiting was meant for the old playlist and would otherwise drop the first item of
  // the new one. A Skip called after this is sent after the playlist.
  vVideo.m_uPending &= static_cast<uint8_t>(~PEND_SKIP);
  vVideo.m_wsPlaylist = path;
  vVideo.m_bLoop = bLoop ? 1 : 0;
  vVideo.m_uPending |= PEND_PLAYLIST;
}

void Skip() { vVideo.m_uPending |= PEND_SKIP; }

void SocketPoll() {
  if (vVideoSocket.m_uState == 0) {
    if (!Connect()) return;
    // Raises the pending bits only; the messages themselves leave one by one from Tick.
    OnConnected();
    vVideoSocket.m_uState = 1;
  }
  Receive();
}

// Sends in the order stop, window, playlist, mode, skip. With all five bits set it takes five
// calls, and the player has its window and playlist before it is told to show.
void Tick() {
  if (!vVideo.m_bConnected) return;
  uint8_t& uPending = vVideo.m_uPending;
  if (uPending & PEND_STOP) {
    // Each branch clears its bit before sending, so a message that cannot be encoded, such as an
    // overlong path, is not tried again on every pass.
    uPending &= static_cast<uint8_t>(~PEND_STOP);
    SendMode(0);
  } else if (uPending & PEND_WINDOW) {
    uPending &= static_cast<uint8_t>(~PEND_WINDOW);
    SendWindow();
  } else if (uPending & PEND_PLAYLIST) {
    uPending &= static_cast<uint8_t>(~PEND_PLAYLIST);
    SendPlaylist();
  } else if (uPending & PEND_MODE) {
    // VIDEO_HIDE (1) goes out as 2 and VIDEO_SHOW (2) as 1; other values are sent as 0, stop.
    uPending &= static_cast<uint8_t>(~PEND_MODE);
    // The player numbers show and hide the other way round.
    SendMode(vVideo.m_uMode == VIDEO_HIDE ? 2 : (vVideo.m_uMode == VIDEO_SHOW ? 1 : 0));
  } else if (uPending & PEND_SKIP) {
    uPending &= static_cast<uint8_t>(~PEND_SKIP);
    SendSkip();
  }
}

void Shutdown() {
  // Bypasses the pending bits because no Tick may follow. It needs the descriptor, so it has to
  // run before SocketClose.
  if (vVideoSocket.m_iFd >= 0) SendMode(0);
}

bool SocketSend(const sysman::message& msg) {
  if (vVideoSocket.m_iFd < 0) return false;
  uint8_t abOut[sysman::SYSMAN_MSG_MAX];
  const int iLen = sysman::BuildMessage(abOut, msg);
  if (iLen < 0) return false;
  // MSG_NOSIGNAL turns a write to a player that has gone into an error return instead of a SIGPIPE
  // that would end the process. The link is not closed here; Receive does that.
  const ssize_t iSent = send(vVideoSocket.m_iFd, abOut, static_cast<size_t>(iLen), MSG_EOR | MSG_NOSIGNAL);
  return iSent == iLen;
}

void OnConnected() {
  vVideo.m_bConnected = 1;
  // A waiting stop or skip keeps its bit, since the new bits are only added.
  vVideo.m_uPending |= PEND_WINDOW | PEND_PLAYLIST | PEND_MODE;
}

void OnDisconnected() { vVideo.m_bConnected = 0; }

// The path is kept, so a reconnect sends it once more with loop flag 0. Other messages are
// ignored.
void OnMessage(const sysman::message& msg) {
  // The playlist ended: a resend after a reconnect must not loop it again.
  if (msg.m_uType == VIDEO_MSG_PLAYLIST && msg.m_uStatus == VIDEO_ST_ENDED) vVideo.m_bLoop = 0;
}

// Orientations share codes in pairs: 4 and 6 both give 3. Values 0, 1 and those above 7 give 0.
uint8_t RotationCode(uint32_t uOrientation) {
  switch (uOrientation) {
    case 2:
    case 3: return 2;
    case 4:
    case 6: return 3;
    case 5:
    case 7: return 1;
    default: return 0;
  }
}

void SetSocketName(const char* pszName) { localsock::SetName(vVideoSocket.m_szName, pszName, DEFAULT_SOCKET_NAME); }

}  // namespace video

namespace {

const unsigned NETID_READ_MAX = 1024;
const unsigned IFNAME_MAX = 16;

// At most uMax bytes of the file below the root prefix; false when it cannot
// be opened.
bool ReadSmallFile(const char* pszPath, std::vector<char>& out, unsigned uMax) {
  int iFd = open(filesys::RootedPath(pszPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (iFd < 0) return false;
  out.assign(uMax, 0);
  size_t uHave = 0;
  // A read may return less than asked, so it repeats until the limit or the end of the file. A
  // read error ends the loop too, and what was read so far is kept.
  while (uHave < uMax) {
    ssize_t iGot = read(iFd, out.data() + uHave, uMax - uHave);
    if (iGot < 0 && errno == EINTR) continue;
    if (iGot <= 0) break;
    uHave += static_cast<size_t>(iGot);
  }
  close(iFd);
  out.resize(uHave);
  return true;
}

latin1str vMacAddress;
bool vbMacRead = false;

}  // namespace

namespace netid {

latin1str GetMacAddress() {
  if (vbMacRead) return vMacAddress;
  // Set before the attempt, so a failure is remembered too and the file is tried once per run.
  vbMacRead = true;
  // Stored first so that each early return below yields the zero text.
  vMacAddress = "000000000000";
  std::vector<char> text;
  if (!ReadSmallFile("/var/macaddr", text, NETID_READ_MAX)) return vMacAddress;
  char szDigits[13];
  unsigned uDigits = 0;
  for (char c : text) {
    if (c == 0 || c == '\r' || c == '\n') break;
    if (c == ':') continue;
    const bool bHex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    // A 13th digit or another character, a space included, rejects the whole text. Colons are
    // skipped, so "0a:1b" and "0a1b" both give "0A1B".
    if (!bHex || uDigits == 12) return vMacAddress;
    szDigits[uDigits++] = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (uDigits != 12) return vMacAddress;
  szDigits[12] = 0;
  vMacAddress = szDigits;
  return vMacAddress;
}

// Finds the default route's interface name first, then that interface's IPv4 address. Nothing is
// cached, so a changed address shows on the next call.
latin1str GetIpAddress() {
  FILE* pFile = fopen(filesys::RootedPath("/proc/net/route").c_str(), "re");
  if (!pFile) return latin1str("0.0.0.0");
  char szLine[512];
  char szIface[IFNAME_MAX] = "";
  bool bFound = false;
  if (fgets(szLine, sizeof(szLine), pFile)) {  // the header line
    while (!bFound && fgets(szLine, sizeof(szLine), pFile)) {
      char szName[64];
      char szDest[64];
      if (sscanf(szLine, "%63s %63s", szName, szDest) != 2) continue;
      // An all-zero destination marks the default route; the first such line wins.
      if (strcmp(szDest, "00000000") != 0) continue;
      if (strlen(szName) >= IFNAME_MAX) break;
      memcpy(szIface, szName, strlen(szName) + 1);
      bFound = true;
    }
  }
  fclose(pFile);
  if (!bFound) return latin1str("0.0.0.0");
  struct ifaddrs* pList = nullptr;
  if (getifaddrs(&pList) != 0) return latin1str("0.0.0.0");
  latin1str result("0.0.0.0");
  for (struct ifaddrs* p = pList; p; p = p->ifa_next) {
    // getifaddrs lists an interface once per address and may leave the address null, so that is
    // tested before the family is read.
    if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET || !p->ifa_name || strcmp(p->ifa_name, szIface) != 0)
      continue;
    char szAddr[INET_ADDRSTRLEN];
    const struct sockaddr_in* pIn = reinterpret_cast<const struct sockaddr_in*>(p->ifa_addr);
    if (inet_ntop(AF_INET, &pIn->sin_addr, szAddr, sizeof(szAddr))) result = szAddr;
    break;
  }
  freeifaddrs(pList);
  return result;
}

latin1str GetNullUuid() { return latin1str("00000000-0000-0000-0000-000000000000"); }

}  // namespace netid
