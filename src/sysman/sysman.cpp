/*
 * Talks to the system manager over a local packet socket and hands its replies and events to
 * callbacks. Two small state machines work through two shared globals: SocketPoll connects, reads
 * packets and passes them to Dispatch, while Tick sends the subscription and then the queued
 * requests, one at a time apart from the zone list. A request function just fills a slot; its
 * callback runs later, from Dispatch on a reply or from Tick on a timeout. After a lost link the
 * subscription and the unanswered requests go out again. Init and SocketInit must run before the
 * first SocketPoll.
 */
#include "sysman/sysman.h"

#include <errno.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/os.h"
#include "base/widestr.h"
#include "base/localsock.h"
#include "sysman/unixtzlist.h"

namespace {

const char DEFAULT_SOCKET_NAME[] = "Quorlo_Sysman";
// A text field of a request must fit the frame: header, field header, text.
const unsigned TEXT_FIELD_MAX_CHARS = (sysman::SYSMAN_MSG_MAX - 12) / 4;

// The requests, in the order the state machine sends them after the
// subscription.
enum {
  // Tick sends the lowest pending number first, so a zone queued to be set goes out before a query
  // for it. REQ_ZONELIST must stay last, because the loop in Tick stops before it.
  REQ_SYSINFO,
  REQ_PKGINFO,
  REQ_UPDSTART,
  REQ_SETCLOCK,
  REQ_SETZONE,
  REQ_GETZONE,
  REQ_ZONELIST,
  REQ_CNT,
};

const uint8_t REQ_TYPE[REQ_CNT] = {sysman::SYSMAN_SYSINFO,  sysman::SYSMAN_PKGINFO, sysman::SYSMAN_UPDSTART,
                                   sysman::SYSMAN_SETCLOCK, sysman::SYSMAN_SETZONE, sysman::SYSMAN_GETZONE,
                                   sysman::SYSMAN_ZONELIST};
// Client state waiting for each request's reply (the zone list waits in 1).
const uint32_t REQ_WAIT_STATE[REQ_CNT] = {5, 3, 4, 6, 7, 8, 1};

struct sysmansocket {
  // 0 means that SocketPoll must connect, 1 that it has a link to read.
  uint32_t m_uState = 0;
  int m_iFd = -1;
  char m_szName[localsock::NAME_MAX_LEN + 1] = "Quorlo_Sysman";
  alignas(4) uint8_t m_abRecv[sysman::SYSMAN_RECV_BUFFER];
};
sysmansocket vSysmanSocket;

struct sysmanclient {
  // 0 waits for a link, 1 is idle and may send, 2 awaits the subscription's reply, and 3 to 8
  // await the reply of one request.
  uint32_t m_uState = 0;
  // Remembers a loss until Tick has seen it. SocketPoll may reconnect before the next Tick, and
  // m_bConnected alone would then hide that the old link's requests need sending again.
  uint8_t m_bLost = 1;
  uint8_t m_bConnected = 0;
  sysman::updstatusfn m_pfnUpdStatus = nullptr;
  void* m_pUpdStatusCtx = nullptr;
  sysman::devaddfn m_pfnDevAdd = nullptr;
  void* m_pDevAddCtx = nullptr;
  sysman::devremfn m_pfnDevRem = nullptr;
  void* m_pDevRemCtx = nullptr;
  // One callback per request kind; non-null means pending.
  void* m_apfnReq[REQ_CNT] = {};
  void* m_apReqCtx[REQ_CNT] = {};
  // The request went out on the current link and its reply is awaited.
  uint8_t m_abSent[REQ_CNT] = {};
  uint32_t m_uSubMask = 0;
  // Set when the mask has changed or must be sent again; separate from the mask, so a new link
  // sends even an empty one.
  uint8_t m_bSubDue = 0;
  uint8_t m_bSubAcked = 0;
  uint32_t m_uReplyTimer = 0;
  uint32_t m_uZoneListTimer = 0;
  // These copies keep the arguments until Tick sends the request, and for another send after a
  // lost link.
  widestr m_sPkgInfoPath;
  widestr m_sUpdStartPath;
  widestr m_sZone;
  int64_t m_iClock = 0;
  uint8_t m_uZoneListFields = 0;
  uint8_t m_abZoneListValue[8] = {};
};
sysmanclient vSysmanClient;

template <typename T>
T Callback(int iReq) {
  return reinterpret_cast<T>(vSysmanClient.m_apfnReq[iReq]);
}

void ClearRequest(int iReq) {
  vSysmanClient.m_apfnReq[iReq] = nullptr;
  vSysmanClient.m_apReqCtx[iReq] = nullptr;
  vSysmanClient.m_abSent[iReq] = 0;
}

// There is one slot per request kind, so a second request of a kind is refused until the first
// completes. A null callback is refused because null marks a free slot.
template <typename T>
bool Queue(int iReq, T pfn, void* pCtx) {
  if (vSysmanClient.m_apfnReq[iReq] || !pfn) return false;
  vSysmanClient.m_apfnReq[iReq] = reinterpret_cast<void*>(pfn);
  vSysmanClient.m_apReqCtx[iReq] = pCtx;
  vSysmanClient.m_abSent[iReq] = 0;
  return true;
}

void PutLe(uint8_t* p, uint64_t u, int iBytes) {
  // Lowest byte first whatever the machine's own order: 258 in two bytes becomes 2, 1.
  for (int i = 0; i < iBytes; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

sysman::message NewMessage(uint8_t uType) {
  sysman::message msg;
  memset(&msg, 0, sizeof(msg));
  msg.m_uType = uType;
  msg.m_uStatus = sysman::SYSMAN_ST_REQUEST;
  return msg;
}

void SetTextField(sysman::message& msg, const widestr& s) {
  msg.m_uFieldCount = 1;
  // Four bytes per character without the terminating zero: 12 characters give 48. The callers'
  // length check keeps this within the field. The message points into s, which must stay unchanged
  // until it is sent.
  msg.m_aFields[0].m_uLen = static_cast<uint16_t>(4 * s.GetLength());
  msg.m_aFields[0].m_pData = s.c_str();
}

// Builds the message from the stored arguments. On failure m_abSent stays 0 and the slot stays
// full, so a later Tick tries again.
bool SendRequest(int iReq) {
  sysman::message msg = NewMessage(REQ_TYPE[iReq]);
  // Declared outside the switch because the message points to it until Send has built the packet.
  uint8_t abValue[8];
  switch (iReq) {
    case REQ_PKGINFO: SetTextField(msg, vSysmanClient.m_sPkgInfoPath); break;
    case REQ_UPDSTART: SetTextField(msg, vSysmanClient.m_sUpdStartPath); break;
    case REQ_SETZONE: SetTextField(msg, vSysmanClient.m_sZone); break;
    case REQ_SETCLOCK:
      PutLe(abValue, static_cast<uint64_t>(vSysmanClient.m_iClock), 8);
      msg.m_uFieldCount = 1;
      msg.m_aFields[0] = {8, abValue};
      break;
    case REQ_ZONELIST:
      if (vSysmanClient.m_uZoneListFields == 1) {
        msg.m_uFieldCount = 1;
        msg.m_aFields[0] = {8, vSysmanClient.m_abZoneListValue};
      }
      break;
    default: break;
  }
  if (!sysman::Send(msg)) return false;
  vSysmanClient.m_abSent[iReq] = 1;
  return true;
}

// Calls a request's callback with the status and empty values; the request
// is cleared first, so the callback may queue the next one.
void CompleteEmpty(int iReq, uint8_t uStatus) {
  void* pCtx = vSysmanClient.m_apReqCtx[iReq];
  void* pfn = vSysmanClient.m_apfnReq[iReq];
  ClearRequest(iReq);
  if (!pfn) return;
  switch (iReq) {
    case REQ_SYSINFO: reinterpret_cast<sysman::sysinfofn>(pfn)(pCtx, uStatus, 0, L""); break;
    case REQ_PKGINFO: reinterpret_cast<sysman::pkginfofn>(pfn)(pCtx, uStatus, 0, 0, L"", 0); break;
    case REQ_UPDSTART: reinterpret_cast<sysman::updstartfn>(pfn)(pCtx, uStatus, 0); break;
    case REQ_SETCLOCK:
    case REQ_SETZONE: reinterpret_cast<sysman::statusfn>(pfn)(pCtx, uStatus); break;
    case REQ_GETZONE: reinterpret_cast<sysman::getzonefn>(pfn)(pCtx, uStatus, L""); break;
    case REQ_ZONELIST: reinterpret_cast<sysman::zonelistfn>(pfn)(pCtx, uStatus, nullptr); break;
    default: break;
  }
}

// Dispatch has checked that the slot is full, so pfn is not null here. Both pointers are copied
// out before ClearRequest wipes them. The casts must match the type with which the request was
// queued.
void CompleteReply(int iReq, const sysman::message& msg) {
  void* pCtx = vSysmanClient.m_apReqCtx[iReq];
  void* pfn = vSysmanClient.m_apfnReq[iReq];
  ClearRequest(iReq);
  uint8_t uStatus = msg.m_uStatus;
  switch (iReq) {
    case REQ_SYSINFO:
      reinterpret_cast<sysman::sysinfofn>(pfn)(pCtx, uStatus, sysman::FieldU32(msg, 0), sysman::FieldText(msg, 1));
      break;
    case REQ_PKGINFO:
      reinterpret_cast<sysman::pkginfofn>(pfn)(pCtx, uStatus, sysman::FieldU32(msg, 0), sysman::FieldU32(msg, 1),
                                               sysman::FieldText(msg, 2), sysman::FieldU32(msg, 3));
      break;
    case REQ_UPDSTART: reinterpret_cast<sysman::updstartfn>(pfn)(pCtx, uStatus, sysman::FieldU32(msg, 0)); break;
    case REQ_SETCLOCK:
    case REQ_SETZONE: reinterpret_cast<sysman::statusfn>(pfn)(pCtx, uStatus); break;
    case REQ_GETZONE: reinterpret_cast<sysman::getzonefn>(pfn)(pCtx, uStatus, sysman::FieldText(msg, 0)); break;
    case REQ_ZONELIST: {
      sysman::protocoltzlist* pTable = nullptr;
      // The reply's text is used just when the status is OK and it holds at least one 4-byte
      // character; otherwise the callback gets null. The table is passed on to the callback and
      // neither kept nor released here.
      if (uStatus == sysman::SYSMAN_ST_OK && msg.m_uFieldCount >= 1 && msg.m_aFields[0].m_uLen >= 4)
        pTable = sysman::OpenZoneInfo(sysman::FieldText(msg, 0));
      reinterpret_cast<sysman::zonelistfn>(pfn)(pCtx, uStatus, pTable);
      break;
    }
    default: break;
  }
}

// Sending is left to Tick. An unchanged mask causes no traffic; mask 5 with bit 4 switched off
// becomes 1 and is due.
void SetSubscription(uint32_t uBit, bool bOn) {
  uint32_t uMask = bOn ? (vSysmanClient.m_uSubMask | uBit) : (vSysmanClient.m_uSubMask & ~uBit);
  if (uMask == vSysmanClient.m_uSubMask) return;
  vSysmanClient.m_uSubMask = uMask;
  vSysmanClient.m_bSubDue = 1;
}

void CloseLink() {
  // May be called again after closing, as the descriptor is set to -1.
  if (vSysmanSocket.m_iFd >= 0) close(vSysmanSocket.m_iFd);
  vSysmanSocket.m_iFd = -1;
}


// Only the system manager, which runs as root, or a process of our own user
// may speak for it.
bool Connect() {
  // SOCK_SEQPACKET keeps packet borders, so one recvmsg in Receive yields one whole message and no
  // joining is needed.
  int iFd = localsock::ConnectAbstract(vSysmanSocket.m_szName, SOCK_SEQPACKET);
  if (iFd < 0) return false;
  vSysmanSocket.m_iFd = iFd;
  return true;
}

// Reads until nothing is waiting, so one poll can dispatch several messages. This relies on a
// non-blocking descriptor; a blocking one would hold the caller in recvmsg.
void Receive() {
  for (;;) {
    struct iovec iov = {vSysmanSocket.m_abRecv, sysman::SYSMAN_MSG_MAX};
    struct msghdr hdr;
    memset(&hdr, 0, sizeof(hdr));
    hdr.msg_iov = &iov;
    hdr.msg_iovlen = 1;
    errno = 0;
    ssize_t iGot = recvmsg(vSysmanSocket.m_iFd, &hdr, 0);
    // No data yet, or a signal came in between. The link is still good and the next poll goes on
    // reading.
    if (iGot < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (iGot <= 0) {
      // Zero means that the peer closed the link, a negative value an error. State 0 then makes
      // the next SocketPoll connect again.
      CloseLink();
      sysman::OnDisconnected();
      vSysmanSocket.m_uState = 0;
      return;
    }
    // A packet cut short by the buffer is dropped whole.
    if (hdr.msg_flags & MSG_TRUNC) continue;
    sysman::message msg;
    if (sysman::ParseMessage(vSysmanSocket.m_abRecv, static_cast<uint32_t>(iGot), msg)) sysman::Dispatch(msg);
    // A callback run by Dispatch may have closed the link, and the loop must not read from
    // descriptor -1.
    if (vSysmanSocket.m_iFd < 0) return;
  }
}

}  // namespace

namespace sysman {

// Does not close a descriptor, so it must not be called while a link is open.
void SocketInit() {
  vSysmanSocket.m_uState = 0;
  vSysmanSocket.m_iFd = -1;
}

// The socket state stays as it is. If polling goes on after a close, recvmsg fails on descriptor
// -1 and Receive takes its path for a lost link.
void SocketClose() { CloseLink(); }

// Drops pending requests without calling their callbacks. It also clears m_bConnected, which
// SocketPoll sets just once per link, so calling this with a link open would leave Tick waiting in
// state 0.
void Init() {
  for (int i = 0; i < REQ_CNT; ++i) ClearRequest(i);
  vSysmanClient.m_uState = 0;
  vSysmanClient.m_bLost = 1;
  vSysmanClient.m_bConnected = 0;
  vSysmanClient.m_pfnUpdStatus = nullptr;
  vSysmanClient.m_pUpdStatusCtx = nullptr;
  vSysmanClient.m_pfnDevAdd = nullptr;
  vSysmanClient.m_pDevAddCtx = nullptr;
  vSysmanClient.m_pfnDevRem = nullptr;
  vSysmanClient.m_pDevRemCtx = nullptr;
  vSysmanClient.m_uSubMask = 0;
  vSysmanClient.m_bSubDue = 0;
  vSysmanClient.m_bSubAcked = 0;
}

void Shutdown() {}

void SocketPoll(int) {
  if (vSysmanSocket.m_uState == 0) {
    // A failed attempt is simply repeated at the next poll.
    if (!Connect()) return;
    OnConnected();
    vSysmanSocket.m_uState = 1;
  }
  Receive();
}

void OnConnected() { vSysmanClient.m_bConnected = 1; }

// The callbacks stay queued and hear nothing of the loss. m_bLost takes Tick back to state 0, from
// where the requests are sent again.
void OnDisconnected() {
  vSysmanClient.m_bConnected = 0;
  vSysmanClient.m_bLost = 1;
  // Replies of the old link can no longer come; pending requests go again.
  for (int i = 0; i < REQ_CNT; ++i) vSysmanClient.m_abSent[i] = 0;
}

// False without a link, when the message cannot be built, or when the socket does not take it
// whole. Callers keep their work pending and try again; closing a broken link is left to Receive.
bool Send(const message& msg) {
  if (vSysmanSocket.m_iFd < 0) return false;
  uint8_t abOut[SYSMAN_MSG_MAX];
  int iLen = BuildMessage(abOut, msg);
  if (iLen < 0) return false;
  // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could end
  // the process.
  ssize_t iSent = send(vSysmanSocket.m_iFd, abOut, static_cast<size_t>(iLen), MSG_EOR | MSG_NOSIGNAL);
  return iSent == iLen;
}

void Tick(int) {
  sysmanclient& c = vSysmanClient;
  switch (c.m_uState) {
    case 0:
      // Cleared before m_bConnected is tested, so a loss that comes later is seen in state 1.
      c.m_bLost = 0;
      if (c.m_bConnected) {
        c.m_abSent[REQ_ZONELIST] = 0;
        // A new link knows nothing of the earlier subscription, so the mask goes out again even if
        // it has not changed.
        c.m_bSubDue = 1;
        c.m_uState = 1;
      }
      break;
    case 1: {
      if (c.m_bLost) {
        c.m_uState = 0;
        break;
      }
      // The zone list has its own timer because it waits here in state 1 while other requests come
      // and go. "More than the limit minus 1" means at or above the limit.
      if (c.m_abSent[REQ_ZONELIST] && os::GetElapsedMs(c.m_uZoneListTimer) > SYSMAN_ZONELIST_TIMEOUT_MS - 1)
        CompleteEmpty(REQ_ZONELIST, SYSMAN_ST_TIMEOUT);
      // The subscription goes ahead of any request. If sending fails, m_bSubDue stays set and the
      // next Tick tries again.
      if (c.m_bSubDue) {
        // Cleared before sending, so an earlier acknowledgement cannot count for this mask.
        c.m_bSubAcked = 0;
        message msg = NewMessage(SYSMAN_SUBSCRIBE);
        uint8_t abMask[4];
        PutLe(abMask, c.m_uSubMask, 4);
        msg.m_uFieldCount = 1;
        msg.m_aFields[0] = {4, abMask};
        if (Send(msg)) {
          c.m_bSubDue = 0;
          c.m_uReplyTimer = os::GetTimeMs();
          c.m_uState = 2;
        }
        break;
      }
      for (int i = 0; i < REQ_ZONELIST; ++i) {
        if (!c.m_apfnReq[i]) continue;
        if (SendRequest(i)) {
          c.m_uReplyTimer = os::GetTimeMs();
          c.m_uState = REQ_WAIT_STATE[i];
        }
        // Returns even when sending failed, so a later kind cannot overtake this one. The zone
        // list therefore goes out only when no other request is pending.
        return;
      }
      // The state stays 1, so a slow zone list does not hold up the other requests. m_abSent keeps
      // it from being sent twice.
      if (c.m_apfnReq[REQ_ZONELIST] && !c.m_abSent[REQ_ZONELIST] && SendRequest(REQ_ZONELIST))
        c.m_uZoneListTimer = os::GetTimeMs();
      break;
    }
    case 2:
      if (c.m_bLost) {
        c.m_bSubDue = 1;
        c.m_uState = 0;
      } else if (c.m_bSubAcked) {
        // If the mask changed during the wait, m_bSubDue is set again and state 1 sends the new
        // mask at once.
        c.m_uState = 1;
      } else if (os::GetElapsedMs(c.m_uReplyTimer) > SYSMAN_REPLY_TIMEOUT_MS - 1) {
        // Without an acknowledgement the subscription is repeated, with no limit on the number of
        // tries.
        c.m_bSubDue = 1;
        c.m_uState = 1;
      }
      break;
    case 3: case 4: case 5: case 6: case 7: case 8: {
      int iReq = 0;
      while (REQ_WAIT_STATE[iReq] != c.m_uState) ++iReq;
      if (c.m_bLost) {
        // The request keeps its slot and goes out again over the next link; its callback is not
        // told.
        c.m_uState = 0;
      } else if (!c.m_apfnReq[iReq]) {
        // Dispatch empties the slot when the reply comes, which is how this state learns that the
        // wait is over.
        c.m_uState = 1;
      } else if (os::GetElapsedMs(c.m_uReplyTimer) > SYSMAN_REPLY_TIMEOUT_MS - 1) {
        // Set before the callback runs, so a request queued from inside it can go out at the next
        // Tick.
        c.m_uState = 1;
        CompleteEmpty(iReq, SYSMAN_ST_TIMEOUT);
      }
      break;
    }
    default: break;
  }
}

// Replies are matched by type alone, which works because each kind has one slot. Types that belong
// to no request are the subscription's reply or events.
void Dispatch(const message& msg) {
  sysmanclient& c = vSysmanClient;
  for (int i = 0; i < REQ_CNT; ++i) {
    if (msg.m_uType != REQ_TYPE[i]) continue;
    // Only a request that went out and still waits takes a reply.
    if (c.m_apfnReq[i] && c.m_abSent[i]) CompleteReply(i, msg);
    return;
  }
  switch (msg.m_uType) {
    case SYSMAN_SUBSCRIBE:
      // Another status is not an acknowledgement: Tick then runs into its timeout and subscribes
      // again.
      if (msg.m_uStatus == SYSMAN_ST_OK && c.m_uState == 2) c.m_bSubAcked = 1;
      break;
    case SYSMAN_DEVADD:
      // An event with too few fields is dropped, so the handler is not called with missing texts.
      if (c.m_pfnDevAdd && msg.m_uFieldCount >= 3)
        c.m_pfnDevAdd(c.m_pDevAddCtx, FieldText(msg, 0), FieldText(msg, 1), FieldText(msg, 2), msg.m_uParamCount,
                      msg.m_aParams);
      break;
    case SYSMAN_DEVREM:
      if (c.m_pfnDevRem && msg.m_uFieldCount >= 2) c.m_pfnDevRem(c.m_pDevRemCtx, FieldText(msg, 0), FieldText(msg, 1));
      break;
    case SYSMAN_UPDSTATUS:
      // The first two fields must be long enough for the 4-byte and 2-byte numbers read from them.
      if (c.m_pfnUpdStatus && (msg.m_uStatus == 0 || msg.m_uStatus == SYSMAN_ST_OK) && msg.m_uFieldCount >= 3 &&
          msg.m_aFields[0].m_uLen >= 4 && msg.m_aFields[1].m_uLen >= 2)
        c.m_pfnUpdStatus(c.m_pUpdStatusCtx, FieldU32(msg, 0), FieldU16(msg, 1), FieldText(msg, 2), FieldU16(msg, 3));
      break;
    default: break;
  }
}

void SetUpdateStatusHandler(updstatusfn pfn, void* pCtx) {
  vSysmanClient.m_pfnUpdStatus = pfn;
  vSysmanClient.m_pUpdStatusCtx = pfn ? pCtx : nullptr;
  // Replacing one handler with another leaves the bit set, so nothing is sent.
  SetSubscription(SYSMAN_SUB_UPDATE, pfn != nullptr);
}

void SetDevAddHandler(devaddfn pfn, void* pCtx) {
  vSysmanClient.m_pfnDevAdd = pfn;
  vSysmanClient.m_pDevAddCtx = pCtx;
  // Both device handlers share one subscription bit. It is cleared when neither is left, so
  // removing one does not silence the other.
  SetSubscription(SYSMAN_SUB_DEVICES, vSysmanClient.m_pfnDevAdd || vSysmanClient.m_pfnDevRem);
}

void SetDevRemHandler(devremfn pfn, void* pCtx) {
  vSysmanClient.m_pfnDevRem = pfn;
  vSysmanClient.m_pDevRemCtx = pCtx;
  SetSubscription(SYSMAN_SUB_DEVICES, vSysmanClient.m_pfnDevAdd || vSysmanClient.m_pfnDevRem);
}

bool RequestSystemInfo(sysinfofn pfn, void* pCtx) { return Queue(REQ_SYSINFO, pfn, pCtx); }

bool RequestPackageInfo(const wchar_t* pszPackage, pkginfofn pfn, void* pCtx) {
  widestr s(pszPackage);
  // The length is tested first, so a text that is too long does not take the slot.
  if (s.GetLength() > TEXT_FIELD_MAX_CHARS || !Queue(REQ_PKGINFO, pfn, pCtx)) return false;
  // Stored after Queue has accepted the request; a refused call must not overwrite the text of the
  // one still pending.
  vSysmanClient.m_sPkgInfoPath = s;
  return true;
}

bool RequestUpdateStart(const wchar_t* pszPackage, updstartfn pfn, void* pCtx) {
  widestr s(pszPackage);
  if (s.GetLength() > TEXT_FIELD_MAX_CHARS || !Queue(REQ_UPDSTART, pfn, pCtx)) return false;
  vSysmanClient.m_sUpdStartPath = s;
  return true;
}

bool RequestSetClock(uint32_t uLow, uint32_t uHigh, statusfn pfn, void* pCtx) {
  if (!Queue(REQ_SETCLOCK, pfn, pCtx)) return false;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 2 give 4294967298.
  vSysmanClient.m_iClock = static_cast<int64_t>(static_cast<uint64_t>(uHigh) << 32 | uLow);
  return true;
}

bool RequestGetTimeZone(getzonefn pfn, void* pCtx) { return Queue(REQ_GETZONE, pfn, pCtx); }

bool RequestSetTimeZone(const wchar_t* pszZone, statusfn pfn, void* pCtx) {
  widestr s(pszZone);
  if (s.GetLength() > TEXT_FIELD_MAX_CHARS || !Queue(REQ_SETZONE, pfn, pCtx)) return false;
  vSysmanClient.m_sZone = s;
  return true;
}

bool RequestZoneList(zonelistfn pfn, void* pCtx, uint8_t uFieldCount, uint64_t uValue) {
  if (!Queue(REQ_ZONELIST, pfn, pCtx)) return false;
  // A count other than 1 sends the request without a field; the value is stored all the same but
  // not used.
  vSysmanClient.m_uZoneListFields = uFieldCount == 1 ? 1 : 0;
  PutLe(vSysmanClient.m_abZoneListValue, uValue, 8);
  return true;
}

// Takes effect at the next connect; an open link stays with its peer.
void SetSocketName(const char* pszName) { localsock::SetName(vSysmanSocket.m_szName, pszName, DEFAULT_SOCKET_NAME); }

}  // namespace sysman
