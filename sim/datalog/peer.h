// A data-logger stand-in: listens on an abstract local stream socket, splits
// what arrives at NUL bytes, records every message, answers each document
// "<ack/>" or "<nak/>" and sends documents of its own. Driven by Poll() from
// the caller's thread, never blocking, so every exchange is exact. Knobs
// make it misbehave: writes split into small pieces, not reading, closing in
// the middle of a document.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>
#include "common/listen.h"

namespace dlogsim {

class peer : public simsock::server {
 public:
  peer();
  ~peer() override;

  unsigned GetConnectCount() const { return GetAcceptCount(); }

  // One pass: accept a new connection (it replaces the old one), read and
  // answer, write what waits.
  void Poll();

  // Raw bytes queued for the client as they are (NULs included).
  void SendRaw(const std::string& sBytes);
  // The text followed by its NUL.
  void SendDocument(const std::string& sText) { SendRaw(sText + std::string(1, '\0')); }
  // Closes the connection at once (what was queued is dropped).
  void Disconnect() { Drop(); }

  // Messages received, without their NUL, in order (answers included).
  const std::vector<std::string>& Messages() const { return m_vMessages; }
  // Received documents other than "<ack/>" and "<nak/>".
  std::vector<std::string> Documents() const;
  // Replies received from the client: "<ack/>" and "<nak/>" in order.
  std::vector<std::string> Replies() const;
  // Every byte read on every connection.
  size_t GetBytesReceived() const { return m_uBytesReceived; }
  // Bytes of a message begun but not yet ended by a NUL.
  const std::string& Partial() const { return m_sPartial; }
  void ClearMessages() { m_vMessages.clear(); }

  // Knobs.
  size_t uSplitBytes = 0;       // >0: at most this many bytes per write, one write per Poll
  bool bStopReading = false;    // leave what arrives in the socket
  size_t uCloseAfterBytes = 0;  // >0: close once a message has this many bytes without its NUL
  bool bAnswer = true;          // answer documents with "<ack/>"/"<nak/>"
  unsigned uNakDocuments = 0;   // >0: answer this many of the next documents "<nak/>"

 private:
  void ForgetClient() override;
  void Received(const std::string& sMsg);

  size_t m_uBytesReceived = 0;
  std::string m_sOut;
  std::string m_sPartial;
  std::vector<std::string> m_vMessages;
};

// True when the text is one well-formed XML document.
bool IsWellFormed(const std::string& sText);
// Name of the root element of a well-formed document; empty otherwise.
std::string RootName(const std::string& sText);

}  // namespace dlogsim
