// Client of the data logger: one local stream socket on which every message,
// both ways, is one UTF-8 XML document ended by a NUL byte. The transport
// (connect, read, acknowledge, write), the queue of outgoing documents and
// the send step, the documents the program sends (configuration, events,
// pours, status) and those it receives (information and status of the
// loggers). Main thread only; nothing blocks.
//
// Call order: SocketInit in main; Init first in the application start-up;
// SocketPoll then Tick on every main-loop pass; Shutdown last in the
// shut-down; SocketClose in main at exit.
#pragma once

#include <libxml/tree.h>
#include <stdint.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "base/widestr.h"

class xpathcontext;
class xpathdoc;

// What the transport is writing, and the replies waiting in its ring.
enum dlogreply : uint8_t {
  DLOGREPLY_NONE = 0,
  DLOGREPLY_ACK = 1,
  DLOGREPLY_NAK = 2,
  DLOGREPLY_DOC = 3,
};

enum dlogdockind : uint32_t {
  DLOGDOC_DISPCONF = 0,
  DLOGDOC_EVENT = 1,
  DLOGDOC_DISPENSE = 2,
};

enum dlogmode : uint32_t {
  DLOGMODE_NORMAL = 0,
  DLOGMODE_IDLE = 1,
  DLOGMODE_LOCKED = 2,
  DLOGMODE_SPECIAL = 3,
};

constexpr unsigned DLOG_REPLY_RING = 64;
constexpr unsigned DLOG_QUEUE_SLOTS = 10;
constexpr uint32_t DLOG_STATUS_PERIOD_MS = 250;
constexpr unsigned DLOG_READ_CHUNK = 2048;

// Walks the sections and infos of one logger element of the last status
// document in document order, reporting the end of every section. Valid
// until the next status document replaces the one it walks.
class dlogstatusitt {
 public:
  enum : uint32_t { INFO = 0, SECTION = 1, END = 2 };

  dlogstatusitt() : m_pRoot(nullptr), m_pCurrent(nullptr), m_uPendingEnds(0) {}
  explicit dlogstatusitt(xmlNodePtr pRoot);

  bool IsValid() const;
  uint32_t GetKind() const;
  void Next();
  // Evaluated heading of a section or name of an info.
  widestr GetHeading() const;
  // Evaluated presented value, plain id and plain value of an info.
  widestr GetPValue() const;
  widestr GetId() const;
  widestr GetValue() const;

 private:
  widestr EvalChild(const wchar_t* pszName) const;
  widestr PlainChild(const wchar_t* pszName) const;

  xmlNodePtr m_pRoot;
  xmlNodePtr m_pCurrent;
  uint32_t m_uPendingEnds;
};

namespace datalog {

// Transport.
void SocketInit();
void SocketPoll();
// The document serialised as the one pending message; false (nothing
// changes) while the link is down or a message is still being written.
bool SocketSend(xpathdoc& doc);
void SocketClose();
// Name of the abstract socket after its leading NUL; "Quorlo_DataLog" unless
// host runs and tests give one of their own (null restores it).
void SetSocketName(const char* pszName);

// Transport callbacks into the client.
void OnConnected();
void OnDisconnected();
// The pending message has been written completely.
void OnSent();
// The data logger answered the oldest message written and not yet
// answered: "<ack/>" (true) or "<nak/>" (false).
void OnAnswer(bool bAck);

// Client.
void Init();
void Tick();
void Shutdown();
// The queue owns the document from here on.
void Enqueue(xpathdoc* pDoc, uint32_t uKind);
// The documents waiting in the queue, oldest first: how many, and entry n
// with its kind (null past the end).
uint32_t GetQueuedCount();
const xpathdoc* GetQueued(uint32_t n, uint32_t* pKind);
bool IsConnected();

// Outgoing documents.
void SendConfiguration();
void LogEvent(const widestr& wsSubsystem, const widestr& wsType, const widestr& wsDetails);
void LogDispense(const widestr& wsType, uint32_t uSize, uint32_t uPourTime, const int32_t aiModules[7],
                 const uint32_t auTimes[7], const float afVolumes[7], const uint8_t abFromTime[7], uint32_t uFlags);
void SetMode(uint32_t uType, const widestr& wsName);
void SetDiagnostic(bool bOn);
void FreezeStatus(bool bFrozen);
// The status part of Init: mode 3 "boot", flags cleared, a status due.
void InitStatus();
// The status step of Tick: evaluates the inputs every 250 ms and builds a
// new status document when something changed.
void TickStatus();
// Makes the document the latest status, to go out after the queue (owned).
void SetStatusDocument(xpathdoc* pDoc);

// Received documents.
void OnDocument(xpathdoc* pDoc);
widestr EvalText(const xpathcontext& ctx);
widestr EvalChildText(const xpathcontext& ctx, const wchar_t* pszChild);
uint32_t RefreshLanguage();
// Language codes of the current locale, most preferred first, for
// evaluating received texts; set by the locale model when the language
// changes. The array must outlive its use; null or 0 codes: none.
void SetLocaleLanguages(const wchar_t* const* ppszCodes, uint32_t uCount);
widestr GetVersion();
uint32_t GetLoggerCount();
widestr GetLoggerId(uint32_t n);
widestr GetLoggerName(uint32_t n);
bool IsLoggerActive(uint32_t n);
bool HasStatus();
dlogstatusitt GetGeneralStatus();
dlogstatusitt GetLoggerStatus(uint32_t n);

}  // namespace datalog
