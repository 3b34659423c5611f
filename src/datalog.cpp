#include "datalog.h"

#include <errno.h>
#include <libxml/parser.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include "base/dbg.h"
#include "base/xpathdoc.h"
#include "base/localsock.h"

namespace {

const char DEFAULT_SOCKET_NAME[] = "Quorlo_DataLog";
// Incoming documents: no blank text nodes, never the network; the parser
// stays quiet, a broken document is answered "<nak/>".
const int PARSE_OPTIONS = XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
const char ACK_TEXT[] = "<ack/>";  // written with its NUL: 7 bytes
const char NAK_TEXT[] = "<nak/>";

struct datalogsocket {
  uint32_t m_uState = 0;
  int m_iFd = -1;
  xmlParserCtxtPtr m_pParser = nullptr;
  xmlChar* m_pPending = nullptr;
  uint32_t m_uPendingLen = 0;
  uint32_t m_uRingRead = 0;
  uint32_t m_uRingWrite = 0;
  uint8_t m_nWriting = DLOGREPLY_NONE;
  uint8_t m_anRing[DLOG_REPLY_RING] = {};
  uint32_t m_uBytesLeft = 0;
  const uint8_t* m_pWritePos = nullptr;
  char m_szName[localsock::NAME_MAX_LEN + 1] = "Quorlo_DataLog";
};

struct queueentry {
  xpathdoc* m_pDoc;
  uint32_t m_uKind;
};

// What a message written to the data logger was, so that its answer finds
// it: the answers come in the order of the messages.
enum : uint8_t { SENT_CONFIG = 0, SENT_EVENT = 1, SENT_DISPENSE = 2, SENT_STATUS = 3 };
const char* const SENT_ROOT[] = {"dispconf", "event", "dispense", "dispstatus"};

struct datalogclient {
  queueentry m_aQueue[DLOG_QUEUE_SLOTS] = {};
  uint32_t m_uQueueWrite = 0;
  uint32_t m_uQueueRead = 0;
  uint8_t m_bOverflow = 0;
  uint8_t m_bConnected = 0;
  uint8_t m_bConfigSent = 1;
  uint32_t m_uSendState = 0;
  xpathdoc* m_pCurrent = nullptr;
  uint32_t m_uCurrentKind = DLOGDOC_EVENT;
  // The event or pour handed to the transport: released once the data
  // logger has acknowledged it, back to the current item when the link
  // drops first, so that nothing the logger did not take is lost.
  xpathdoc* m_pInFlight = nullptr;
  uint32_t m_uInFlightKind = DLOGDOC_EVENT;
  // The message the transport is writing, and the messages written whole
  // and not yet answered, oldest at the read index.
  uint8_t m_nHanded = SENT_STATUS;
  uint8_t m_anSent[DLOG_REPLY_RING] = {};
  uint32_t m_uSentRead = 0;
  uint32_t m_uSentWrite = 0;
  xpathdoc* m_pConfig = nullptr;
  xpathdoc* m_pStatus = nullptr;
  uint8_t m_bStatusPending = 0;
};

datalogsocket vDatalogSocket;
datalogclient vDatalogClient;

void QueueReply(uint8_t nReply) {
  datalogsocket& s = vDatalogSocket;
  uint32_t uNext = (s.m_uRingWrite + 1) % DLOG_REPLY_RING;
  if (uNext == s.m_uRingRead) return;  // full: the reply is dropped
  s.m_anRing[s.m_uRingWrite] = nReply;
  s.m_uRingWrite = uNext;
}

void ResetParser() {
  datalogsocket& s = vDatalogSocket;
  if (s.m_pParser == nullptr) return;
  if (s.m_pParser->myDoc != nullptr) {
    xmlFreeDoc(s.m_pParser->myDoc);
    s.m_pParser->myDoc = nullptr;
  }
  xmlCtxtResetPush(s.m_pParser, nullptr, 0, nullptr, "UTF-8");
  xmlCtxtUseOptions(s.m_pParser, PARSE_OPTIONS);
}

// One NUL-terminated message is complete in the parser: answer it and hand
// a document to the client.
void FinishMessage() {
  datalogsocket& s = vDatalogSocket;
  xmlParserCtxtPtr p = s.m_pParser;
  xmlDocPtr pDoc = p->myDoc;
  if (!p->wellFormed) {
    QueueReply(DLOGREPLY_NAK);
  } else {
    xmlNodePtr pRoot = pDoc != nullptr ? xmlDocGetRootElement(pDoc) : nullptr;
    if (pRoot == nullptr) {
      // no document: dropped
    } else if (xmlStrEqual(pRoot->name, BAD_CAST "ack") || xmlStrEqual(pRoot->name, BAD_CAST "nak")) {
      datalog::OnAnswer(xmlStrEqual(pRoot->name, BAD_CAST "ack") != 0);
    } else {
      p->myDoc = nullptr;
      datalog::OnDocument(xpathdoc::FromXmlDoc(pDoc));
      QueueReply(DLOGREPLY_ACK);
    }
  }
  ResetParser();
}

void LoseLink() {
  datalogsocket& s = vDatalogSocket;
  if (s.m_iFd >= 0) close(s.m_iFd);
  s.m_iFd = -1;
  s.m_uRingRead = s.m_uRingWrite = 0;
  if (s.m_pPending != nullptr) xmlFree(s.m_pPending);
  s.m_pPending = nullptr;
  s.m_uPendingLen = 0;
  s.m_nWriting = DLOGREPLY_NONE;
  s.m_uBytesLeft = 0;
  s.m_pWritePos = nullptr;
  // An unfinished message of the old connection must not run into the
  // first one of the next.
  ResetParser();
  datalog::OnDisconnected();
  s.m_uState = 0;
}


// Only the data logger, which runs as root, or a process of our own user
// may take the machine's records.
void Connect() {
  datalogsocket& s = vDatalogSocket;
  int iFd = localsock::ConnectAbstract(s.m_szName, SOCK_STREAM);
  if (iFd < 0) return;
  s.m_iFd = iFd;
  s.m_uState = 1;
  datalog::OnConnected();
}

// Reads until the socket runs dry; false when the link was lost.
bool Read() {
  datalogsocket& s = vDatalogSocket;
  for (;;) {
    uint8_t abBuf[DLOG_READ_CHUNK];
    errno = 0;
    ssize_t iGot = read(s.m_iFd, abBuf, sizeof(abBuf));
    if (iGot < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (iGot <= 0) {
      LoseLink();
      return false;
    }
    size_t uStart = 0;
    for (size_t i = 0; i < static_cast<size_t>(iGot); ++i) {
      if (abBuf[i] != 0) continue;
      xmlParseChunk(s.m_pParser, reinterpret_cast<const char*>(abBuf + uStart), static_cast<int>(i - uStart), 1);
      FinishMessage();
      uStart = i + 1;
    }
    xmlParseChunk(s.m_pParser, reinterpret_cast<const char*>(abBuf + uStart), static_cast<int>(iGot - uStart), 0);
  }
}

void Write() {
  datalogsocket& s = vDatalogSocket;
  for (;;) {
    if (s.m_uBytesLeft == 0) {
      s.m_nWriting = DLOGREPLY_NONE;
      if (s.m_uRingRead != s.m_uRingWrite) {
        s.m_nWriting = s.m_anRing[s.m_uRingRead];
        s.m_uRingRead = (s.m_uRingRead + 1) % DLOG_REPLY_RING;
        s.m_pWritePos = reinterpret_cast<const uint8_t*>(s.m_nWriting == DLOGREPLY_ACK ? ACK_TEXT : NAK_TEXT);
        s.m_uBytesLeft = sizeof(ACK_TEXT);
      } else if (s.m_pPending != nullptr) {
        s.m_nWriting = DLOGREPLY_DOC;
        s.m_pWritePos = s.m_pPending;
        s.m_uBytesLeft = s.m_uPendingLen;
      } else {
        return;
      }
    }
    ssize_t iDone = send(s.m_iFd, s.m_pWritePos, s.m_uBytesLeft, MSG_NOSIGNAL);
    if (iDone < 1) return;
    s.m_pWritePos += iDone;
    s.m_uBytesLeft -= static_cast<uint32_t>(iDone);
    if (s.m_uBytesLeft == 0 && s.m_nWriting == DLOGREPLY_DOC) {
      xmlFree(s.m_pPending);
      s.m_pPending = nullptr;
      s.m_uPendingLen = 0;
      s.m_nWriting = DLOGREPLY_NONE;
      datalog::OnSent();
    }
  }
}

void Release(xpathdoc*& pDoc) {
  delete pDoc;
  pDoc = nullptr;
}

bool QueueEmpty() { return vDatalogClient.m_uQueueRead == vDatalogClient.m_uQueueWrite; }

// Offers a message to the transport, noting what it is. While as many
// messages as answers can be tracked wait for theirs, nothing more goes.
bool Hand(xpathdoc& doc, uint8_t nSent) {
  datalogclient& c = vDatalogClient;
  if ((c.m_uSentWrite + 1) % DLOG_REPLY_RING == c.m_uSentRead) return false;
  if (!datalog::SocketSend(doc)) return false;
  c.m_nHanded = nSent;
  return true;
}

void SendStep() {
  datalogclient& c = vDatalogClient;
  if (c.m_uSendState == 0) {
    if (c.m_bConnected) {
      c.m_bStatusPending = 1;
      c.m_uSendState = 1;
    }
    return;
  }
  if (c.m_uSendState != 1) DBG_ASSERT(0);
  if (!c.m_bConnected) {
    c.m_uSendState = 0;
    return;
  }
  if (c.m_bOverflow) Release(c.m_pCurrent);
  // Until an event or pour is acknowledged, the next one waits in the
  // queue, so that a dropped link puts the unanswered one back first.
  if (c.m_pCurrent == nullptr && c.m_pInFlight == nullptr && !QueueEmpty()) {
    queueentry e = c.m_aQueue[c.m_uQueueRead];
    c.m_aQueue[c.m_uQueueRead].m_pDoc = nullptr;
    c.m_uQueueRead = (c.m_uQueueRead + 1) % DLOG_QUEUE_SLOTS;
    c.m_bOverflow = 0;
    if (e.m_uKind == DLOGDOC_DISPCONF) {
      delete c.m_pConfig;
      c.m_pConfig = e.m_pDoc;
      c.m_bConfigSent = 0;
      if (Hand(*c.m_pConfig, SENT_CONFIG)) c.m_bConfigSent = 1;
      return;
    }
    c.m_pCurrent = e.m_pDoc;
    c.m_uCurrentKind = e.m_uKind;
  }
  if (c.m_pConfig != nullptr && !c.m_bConfigSent) {
    if (Hand(*c.m_pConfig, SENT_CONFIG)) c.m_bConfigSent = 1;
    return;
  }
  if (c.m_pCurrent != nullptr) {
    if (Hand(*c.m_pCurrent, c.m_uCurrentKind == DLOGDOC_DISPENSE ? SENT_DISPENSE : SENT_EVENT)) {
      c.m_pInFlight = c.m_pCurrent;
      c.m_uInFlightKind = c.m_uCurrentKind;
      c.m_pCurrent = nullptr;
    }
    return;
  }
  // The status goes after the queue: not while an event or pour still
  // waits for its acknowledgement ahead of the queued ones.
  if (c.m_pStatus != nullptr && c.m_bStatusPending && c.m_pInFlight == nullptr && QueueEmpty()) {
    if (Hand(*c.m_pStatus, SENT_STATUS)) c.m_bStatusPending = 0;
  }
}

}  // namespace

namespace datalog {

void SocketInit() {
  datalogsocket& s = vDatalogSocket;
  s.m_uState = 0;
  s.m_iFd = -1;
  if (s.m_pParser == nullptr) s.m_pParser = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr);
  if (s.m_pParser != nullptr) xmlCtxtUseOptions(s.m_pParser, PARSE_OPTIONS);
  s.m_pPending = nullptr;
  s.m_uPendingLen = 0;
  s.m_uRingRead = s.m_uRingWrite = 0;
  s.m_nWriting = DLOGREPLY_NONE;
  s.m_uBytesLeft = 0;
  s.m_pWritePos = nullptr;
}

void SocketClose() {
  datalogsocket& s = vDatalogSocket;
  if (s.m_iFd >= 0) close(s.m_iFd);
  s.m_iFd = -1;
  s.m_uState = 0;
  if (s.m_pPending != nullptr) xmlFree(s.m_pPending);
  s.m_pPending = nullptr;
  s.m_uPendingLen = 0;
  s.m_uBytesLeft = 0;
  s.m_nWriting = DLOGREPLY_NONE;
  if (s.m_pParser != nullptr) {
    if (s.m_pParser->myDoc != nullptr) xmlFreeDoc(s.m_pParser->myDoc);
    s.m_pParser->myDoc = nullptr;
    xmlFreeParserCtxt(s.m_pParser);
  }
  s.m_pParser = nullptr;
}

void SocketPoll() {
  datalogsocket& s = vDatalogSocket;
  if (s.m_uState == 0) {
    Connect();  // a pass that connects does no reading or writing
    return;
  }
  if (s.m_pParser == nullptr) return;
  Read();
  if (s.m_uState == 1) Write();
}

bool SocketSend(xpathdoc& doc) {
  datalogsocket& s = vDatalogSocket;
  if (s.m_iFd < 0 || s.m_pPending != nullptr) return false;
  xmlChar* pText = nullptr;
  int iSize = 0;
  xmlDocDumpFormatMemoryEnc(doc.GetDoc(), &pText, &iSize, "UTF-8", 0);
  if (pText == nullptr || iSize <= 0) {
    if (pText != nullptr) xmlFree(pText);
    return false;
  }
  // The dump ends with a NUL; it goes out as the message terminator.
  s.m_pPending = pText;
  s.m_uPendingLen = static_cast<uint32_t>(iSize) + 1;
  return true;
}

void SetSocketName(const char* pszName) { localsock::SetName(vDatalogSocket.m_szName, pszName, DEFAULT_SOCKET_NAME); }

void OnConnected() { vDatalogClient.m_bConnected = 1; }

void OnDisconnected() {
  datalogclient& c = vDatalogClient;
  c.m_bConnected = 0;
  c.m_bConfigSent = 0;
  // Answers of the old connection never come.
  c.m_uSentRead = c.m_uSentWrite = 0;
  // The event or pour the logger did not acknowledge goes again, whole, on
  // the next connection; nothing newer was taken from the queue meanwhile.
  if (c.m_pInFlight != nullptr) {
    if (c.m_pCurrent == nullptr) {
      c.m_pCurrent = c.m_pInFlight;
      c.m_uCurrentKind = c.m_uInFlightKind;
    } else {
      delete c.m_pInFlight;
    }
    c.m_pInFlight = nullptr;
  }
}

void OnSent() {
  datalogclient& c = vDatalogClient;
  c.m_anSent[c.m_uSentWrite] = c.m_nHanded;
  c.m_uSentWrite = (c.m_uSentWrite + 1) % DLOG_REPLY_RING;
}

void OnAnswer(bool bAck) {
  datalogclient& c = vDatalogClient;
  if (c.m_uSentRead == c.m_uSentWrite) return;  // nothing of ours waits for it
  const uint8_t nSent = c.m_anSent[c.m_uSentRead];
  c.m_uSentRead = (c.m_uSentRead + 1) % DLOG_REPLY_RING;
  if (!bAck) syslog(LOG_ERR, "Data logger refused the %s document\n", SENT_ROOT[nSent]);
  // Acknowledged, or refused for good: the event or pour is done with.
  if (nSent == SENT_EVENT || nSent == SENT_DISPENSE) Release(c.m_pInFlight);
}

void Init() {
  datalogclient& c = vDatalogClient;
  for (queueentry& e : c.m_aQueue) {
    delete e.m_pDoc;
    e.m_pDoc = nullptr;
  }
  c.m_uQueueRead = c.m_uQueueWrite = 0;
  c.m_bOverflow = 0;
  c.m_bConnected = 0;
  c.m_bStatusPending = 0;
  c.m_uSendState = 0;
  c.m_bConfigSent = 1;
  c.m_uSentRead = c.m_uSentWrite = 0;
  InitStatus();
}

void Tick() {
  TickStatus();
  SendStep();
}

void Shutdown() {
  datalogclient& c = vDatalogClient;
  Release(c.m_pCurrent);
  Release(c.m_pInFlight);
  Release(c.m_pConfig);
  for (queueentry& e : c.m_aQueue) Release(e.m_pDoc);
  c.m_uQueueRead = c.m_uQueueWrite = 0;
}

uint32_t GetQueuedCount() {
  const datalogclient& c = vDatalogClient;
  return (c.m_uQueueWrite + DLOG_QUEUE_SLOTS - c.m_uQueueRead) % DLOG_QUEUE_SLOTS;
}

const xpathdoc* GetQueued(uint32_t n, uint32_t* pKind) {
  const datalogclient& c = vDatalogClient;
  if (n >= GetQueuedCount()) return nullptr;
  const queueentry& e = c.m_aQueue[(c.m_uQueueRead + n) % DLOG_QUEUE_SLOTS];
  if (pKind) *pKind = e.m_uKind;
  return e.m_pDoc;
}

void Enqueue(xpathdoc* pDoc, uint32_t uKind) {
  datalogclient& c = vDatalogClient;
  if (pDoc == nullptr) return;
  if ((c.m_uQueueWrite + 1) % DLOG_QUEUE_SLOTS == c.m_uQueueRead) {
    c.m_bOverflow = 1;
    uint32_t uA = c.m_uQueueRead;
    uint32_t uB = (uA + 1) % DLOG_QUEUE_SLOTS;
    // A waiting configuration outlives the event or pour behind it.
    if (c.m_aQueue[uA].m_uKind == DLOGDOC_DISPCONF && c.m_aQueue[uB].m_uKind != DLOGDOC_DISPCONF) {
      delete c.m_aQueue[uB].m_pDoc;
      c.m_aQueue[uB] = c.m_aQueue[uA];
    } else {
      delete c.m_aQueue[uA].m_pDoc;
    }
    c.m_aQueue[uA].m_pDoc = nullptr;
    c.m_uQueueRead = uB;
  }
  c.m_aQueue[c.m_uQueueWrite].m_pDoc = pDoc;
  c.m_aQueue[c.m_uQueueWrite].m_uKind = uKind;
  c.m_uQueueWrite = (c.m_uQueueWrite + 1) % DLOG_QUEUE_SLOTS;
}

bool IsConnected() { return vDatalogClient.m_bConnected != 0; }

void SetStatusDocument(xpathdoc* pDoc) {
  datalogclient& c = vDatalogClient;
  delete c.m_pStatus;
  c.m_pStatus = pDoc;
  c.m_bStatusPending = 1;
}

}  // namespace datalog
