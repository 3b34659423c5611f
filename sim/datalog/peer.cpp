/*
 * Plays the data logger's end of a stream connection whose messages end in NUL. Poll cuts incoming
 * bytes into messages, Received records each one and may queue an answer, and the queue is then
 * written. The send calls only append to that queue, so nothing leaves before Poll runs. Because
 * reading comes before writing, an answer can go out in the same pass as its document.
 */
#include "datalog/peer.h"

#include <errno.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/listen.h"

namespace dlogsim {

namespace {

// Malformed text yields null without messages from the parser. The caller frees a non-null result.
xmlDocPtr Parse(const std::string& sText) {
  return xmlReadMemory(sText.data(), static_cast<int>(sText.size()), nullptr, nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

}  // namespace

bool IsWellFormed(const std::string& sText) {
  xmlDocPtr pDoc = Parse(sText);
  if (pDoc == nullptr) return false;
  xmlFreeDoc(pDoc);
  return true;
}

std::string RootName(const std::string& sText) {
  xmlDocPtr pDoc = Parse(sText);
  if (pDoc == nullptr) return std::string();
  xmlNodePtr pRoot = xmlDocGetRootElement(pDoc);
  // The name belongs to the document, so it is copied before the document is freed.
  std::string s = pRoot != nullptr ? reinterpret_cast<const char*>(pRoot->name) : "";
  xmlFreeDoc(pDoc);
  return s;
}

peer::peer() : server(SOCK_STREAM) {}

// Dropping here, while the peer part still exists, lets virtual calls reach ForgetClient; from the
// base destructor they no longer could.
peer::~peer() { Drop(); }

// Unsent output and a half-received message belong to one connection; recorded messages and the
// byte count are kept.
void peer::ForgetClient() {
  m_sOut.clear();
  m_sPartial.clear();
}

void peer::SendRaw(const std::string& sBytes) { m_sOut += sBytes; }

// The comparison is by exact text, so "<ack />" is listed here although Received, which goes by
// root name, does not answer it.
std::vector<std::string> peer::Documents() const {
  std::vector<std::string> v;
  for (const std::string& s : m_vMessages)
    if (s != "<ack/>" && s != "<nak/>") v.push_back(s);
  return v;
}

std::vector<std::string> peer::Replies() const {
  std::vector<std::string> v;
  for (const std::string& s : m_vMessages)
    if (s == "<ack/>" || s == "<nak/>") v.push_back(s);
  return v;
}

void peer::Received(const std::string& sMsg) {
  m_vMessages.push_back(sMsg);
  if (!bAnswer) return;
  // Answers are never answered; everything else is, as the data logger does.
  std::string sRoot = RootName(sMsg);
  if (sRoot == "ack" || sRoot == "nak") return;
  // Text that does not parse, an empty message included, has no root name; it gets a nak without
  // using up uNakDocuments.
  bool bNak = sRoot.empty();
  if (!bNak && uNakDocuments > 0) {
    --uNakDocuments;
    bNak = true;
  }
  SendDocument(bNak ? "<nak/>" : "<ack/>");
}

void peer::Poll() {
  AcceptWaiting();
  if (m_iConn < 0) return;
  while (!bStopReading) {
    char acBuf[1024];
    ssize_t iGot = read(m_iConn, acBuf, sizeof(acBuf));
    if (iGot < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    if (iGot <= 0) {
      Disconnect();
      return;
    }
    m_uBytesReceived += static_cast<size_t>(iGot);
    for (ssize_t i = 0; i < iGot; ++i) {
      if (acBuf[i] == 0) {
        std::string sMsg;
        sMsg.swap(m_sPartial);
        Received(sMsg);
        continue;
      }
      m_sPartial.push_back(acBuf[i]);
      // With a limit of 5, "<doc/>" closes the connection after "<doc/". The rest of the buffer is
      // discarded, though already counted as received.
      if (uCloseAfterBytes > 0 && m_sPartial.size() >= uCloseAfterBytes) {
        Disconnect();
        return;
      }
    }
  }
  while (!m_sOut.empty()) {
    size_t uChunk = m_sOut.size();
    // Ten queued bytes with a split of 4 leave as 4, 4 and 2 over three passes, if the socket
    // takes each piece whole.
    if (uSplitBytes > 0 && uChunk > uSplitBytes) uChunk = uSplitBytes;
    ssize_t iDone = send(m_iConn, m_sOut.data(), uChunk, MSG_NOSIGNAL);
    // Unsent bytes stay queued for the next Poll.
    if (iDone <= 0) break;
    m_sOut.erase(0, static_cast<size_t>(iDone));
    if (uSplitBytes > 0) break;  // the rest on later passes, so the client reads it in pieces
  }
}

}  // namespace dlogsim
