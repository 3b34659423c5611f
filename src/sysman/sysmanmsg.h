// The frame of the local sequenced-packet links to the system manager and the
// video player: one message per packet, little-endian, at most 4,096 bytes.
// The codec is pure: the encoder writes into the caller's buffer, the decoder
// points into the receive buffer, which it terminates in place.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

namespace sysman {

const uint32_t SYSMAN_MAX_FIELDS = 16;
const uint32_t SYSMAN_MAX_PARAMS = 100;
const uint32_t SYSMAN_MSG_MAX = 4096;
// Room the decoder may write past the received length (terminator after an
// item whose padding is missing).
const uint32_t SYSMAN_MSG_SLACK = 8;
const uint32_t SYSMAN_RECV_BUFFER = SYSMAN_MSG_MAX + SYSMAN_MSG_SLACK;

struct messagefield {
  uint16_t m_uLen;  // bytes
  const void* m_pData;
};

struct messageparam {
  const wchar_t* m_pszName;  // may be null when encoding (sent as empty)
  const wchar_t* m_pszValue;
};

struct message {
  uint8_t m_uType;
  uint8_t m_uStatus;
  uint8_t m_uFieldCount;
  uint8_t m_uParamCount;
  messagefield m_aFields[SYSMAN_MAX_FIELDS];
  messageparam m_aParams[SYSMAN_MAX_PARAMS];
};

// Encoded length, or -1 when the message does not fit or has too many items.
// pOut must hold SYSMAN_MSG_MAX bytes; nothing is written beyond them.
int BuildMessage(uint8_t* pOut, const message& msg);

// True when pBuf holds a valid message, then described by msg. pBuf must be
// 4-byte aligned with SYSMAN_MSG_SLACK bytes of room after uLen; headers are
// zeroed in place so every text field and parameter reads as NUL-terminated.
bool ParseMessage(uint8_t* pBuf, uint32_t uLen, message& msg);

// Type, status, fields in hexadecimal and parameters on standard error.
void DumpMessage(const message& msg);

// Little-endian field values, read by hand.
uint32_t FieldU32(const message& msg, uint32_t uIdx);  // 0 when missing or short
uint16_t FieldU16(const message& msg, uint32_t uIdx);  // 0 when missing or short
// Text field as NUL-terminated wide text; "" when the field is missing.
const wchar_t* FieldText(const message& msg, uint32_t uIdx);

}  // namespace sysman
