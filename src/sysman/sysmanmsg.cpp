/*
 * Turns a message structure into one packet and back. Both directions walk the same layout: an
 * 8-byte header (two magic bytes, u16 total length, type, status, two counts), then fields counted
 * in bytes and padded to 4, then parameters as two texts counted in characters. Encoding copies
 * everything into the caller's buffer. Decoding leaves the data where it was received and stores
 * pointers to it, so a decoded message is good only until that buffer is written again.
 */
#include "sysman/sysmanmsg.h"

#include <stdio.h>
#include <string.h>

#include "base/dbg.h"

// Texts are UTF-32 in memory and on the wire, read in place from the buffer.
static_assert(sizeof(wchar_t) == 4, "wide characters are 32-bit");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "wire texts are read in place");

namespace {

const uint8_t MAGIC0 = 0xB1;
const uint8_t MAGIC1 = 0xFB;

void PutU16(uint8_t* p, uint32_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}

uint32_t GetU16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }

// An item header: u16 length, two zero bytes.
void PutHeader(uint8_t* p, uint32_t uLen) {
  PutU16(p, uLen);
  p[2] = 0;
  p[3] = 0;
}

void PutText(uint8_t* p, const wchar_t* psz, size_t uChars) {
  for (size_t i = 0; i < uChars; ++i) {
    uint32_t c = static_cast<uint32_t>(psz[i]);
    p[4 * i] = static_cast<uint8_t>(c);
    p[4 * i + 1] = static_cast<uint8_t>(c >> 8);
    p[4 * i + 2] = static_cast<uint8_t>(c >> 16);
    p[4 * i + 3] = static_cast<uint8_t>(c >> 24);
  }
}

// Lets FieldText and DumpMessage use a real text where there is none.
const wchar_t EMPTY_TEXT[1] = {0};

}  // namespace

namespace sysman {

// The total length is known only after the last item, so bytes 2 and 3 are filled in at the end. A
// message with a single 1-byte field takes 8 + 4 + 4 = 16 bytes. After -1 pOut may hold a partial
// message.
int BuildMessage(uint8_t* pOut, const message& msg) {
  if (msg.m_uFieldCount > SYSMAN_MAX_FIELDS || msg.m_uParamCount > SYSMAN_MAX_PARAMS) return -1;
  pOut[0] = MAGIC0;
  pOut[1] = MAGIC1;
  pOut[4] = msg.m_uType;
  pOut[5] = msg.m_uStatus;
  pOut[6] = msg.m_uFieldCount;
  pOut[7] = msg.m_uParamCount;
  size_t uOff = 8;
  for (uint32_t i = 0; i < msg.m_uFieldCount; ++i) {
    const messagefield& f = msg.m_aFields[i];
    // Rounds up to whole words: 5 bytes take (5 + 3) & ~3 = 8. The header keeps the unpadded 5.
    size_t uPadded = (f.m_uLen + 3u) & ~3u;
    if (uOff + 4 + uPadded > SYSMAN_MSG_MAX) return -1;
    PutHeader(pOut + uOff, f.m_uLen);
    // Clearing first keeps old buffer contents out of the padding bytes.
    memset(pOut + uOff + 4, 0, uPadded);
    // An empty field may carry a null pointer, which memcpy must not be given even for 0 bytes.
    if (f.m_uLen) memcpy(pOut + uOff + 4, f.m_pData, f.m_uLen);
    uOff += 4 + uPadded;
  }
  for (uint32_t i = 0; i < msg.m_uParamCount; ++i) {
    const messageparam& p = msg.m_aParams[i];
    size_t uName = p.m_pszName ? wcslen(p.m_pszName) : 0;
    size_t uValue = p.m_pszValue ? wcslen(p.m_pszValue) : 0;
    // Checked one by one so that huge texts cannot wrap the sum.
    if (uName > SYSMAN_MSG_MAX || uValue > SYSMAN_MSG_MAX) return -1;
    // The 8 covers both item headers: a name of 3 and a value of 2 characters need 8 + 4 * 5 = 28
    // bytes.
    if (uOff + 8 + 4 * (uName + uValue) > SYSMAN_MSG_MAX) return -1;
    PutHeader(pOut + uOff, static_cast<uint32_t>(uName));
    PutText(pOut + uOff + 4, p.m_pszName, uName);
    uOff += 4 + 4 * uName;
    PutHeader(pOut + uOff, static_cast<uint32_t>(uValue));
    PutText(pOut + uOff + 4, p.m_pszValue, uValue);
    uOff += 4 + 4 * uValue;
  }
  PutU16(pOut + 2, static_cast<uint32_t>(uOff));
  return static_cast<int>(uOff);
}

// Works once per received packet: zeroing the headers destroys the lengths a second pass would
// need. On false, msg and the buffer may already be partly changed.
bool ParseMessage(uint8_t* pBuf, uint32_t uLen, message& msg) {
  DBG_ASSERT((reinterpret_cast<uintptr_t>(pBuf) & 3u) == 0);
  if (uLen < 8 || pBuf[0] != MAGIC0 || pBuf[1] != MAGIC1) return false;
  uint32_t uTotal = GetU16(pBuf + 2);
  // The packet may be longer than the stated total; the bytes after it are ignored.
  if (uTotal < 8 || uTotal > uLen) return false;
  msg.m_uType = pBuf[4];
  msg.m_uStatus = pBuf[5];
  uint32_t uFields = pBuf[6];
  uint32_t uParams = pBuf[7];
  // Only the stored counts are capped. The loops below still walk every item sent, so with 20
  // fields 16 are kept and the parameters are still found after the 20th.
  msg.m_uFieldCount = static_cast<uint8_t>(uFields < SYSMAN_MAX_FIELDS ? uFields : SYSMAN_MAX_FIELDS);
  msg.m_uParamCount = static_cast<uint8_t>(uParams < SYSMAN_MAX_PARAMS ? uParams : SYSMAN_MAX_PARAMS);
  // Offsets stay below 2 x 65,536 + 4 x 65,536 bytes, far from wrapping.
  uint32_t uOff = 8;
  for (uint32_t i = 0; i < uFields; ++i) {
    if (uOff + 4 > uTotal) return false;
    uint32_t uFieldLen = GetU16(pBuf + uOff);
    if (uOff + 4 + uFieldLen > uTotal) return false;
    // The length must be read before this. The zeroed header then ends the text of the item just
    // before it.
    memset(pBuf + uOff, 0, 4);
    if (i < SYSMAN_MAX_FIELDS) {
      msg.m_aFields[i].m_uLen = static_cast<uint16_t>(uFieldLen);
      msg.m_aFields[i].m_pData = pBuf + uOff + 4;
    }
    uOff += 4 + ((uFieldLen + 3u) & ~3u);
  }
  for (uint32_t i = 0; i < uParams; ++i) {
    const wchar_t* apText[2];
    for (uint32_t uPart = 0; uPart < 2; ++uPart) {
      if (uOff + 4 > uTotal) return false;
      uint32_t uChars = GetU16(pBuf + uOff);
      // Characters are 4 bytes each, so the texts need no padding and the offset stays aligned.
      if (uOff + 4 + 4 * uChars > uTotal) return false;
      memset(pBuf + uOff, 0, 4);
      apText[uPart] = reinterpret_cast<const wchar_t*>(pBuf + uOff + 4);
      uOff += 4 + 4 * uChars;
    }
    if (i < SYSMAN_MAX_PARAMS) {
      msg.m_aParams[i].m_pszName = apText[0];
      msg.m_aParams[i].m_pszValue = apText[1];
    }
  }
  // uOff <= uTotal + 3 here: only a field's padding can lie past the total.
  memset(pBuf + uOff, 0, 4);
  return true;
}

void DumpMessage(const message& msg) {
  fprintf(stderr, "type 0x%02X status %u fields %u params %u\n", msg.m_uType, msg.m_uStatus, msg.m_uFieldCount,
          msg.m_uParamCount);
  for (uint32_t i = 0; i < msg.m_uFieldCount && i < SYSMAN_MAX_FIELDS; ++i) {
    const uint8_t* p = static_cast<const uint8_t*>(msg.m_aFields[i].m_pData);
    fprintf(stderr, "  field %u (%u):", i, msg.m_aFields[i].m_uLen);
    for (uint32_t j = 0; j < msg.m_aFields[i].m_uLen; ++j) fprintf(stderr, " %02X", p[j]);
    fputc('\n', stderr);
  }
  for (uint32_t i = 0; i < msg.m_uParamCount && i < SYSMAN_MAX_PARAMS; ++i) {
    const messageparam& p = msg.m_aParams[i];
    fprintf(stderr, "  %ls=%ls\n", p.m_pszName ? p.m_pszName : EMPTY_TEXT, p.m_pszValue ? p.m_pszValue : EMPTY_TEXT);
  }
}

// A longer field is accepted and yields its first four bytes. Reading byte by byte needs no
// alignment.
uint32_t FieldU32(const message& msg, uint32_t uIdx) {
  if (uIdx >= msg.m_uFieldCount || msg.m_aFields[uIdx].m_uLen < 4) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(msg.m_aFields[uIdx].m_pData);
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t FieldU16(const message& msg, uint32_t uIdx) {
  if (uIdx >= msg.m_uFieldCount || msg.m_aFields[uIdx].m_uLen < 2) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(msg.m_aFields[uIdx].m_pData);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Relies on the terminator ParseMessage put behind the field; a message filled in by hand has none
// unless its data includes it.
const wchar_t* FieldText(const message& msg, uint32_t uIdx) {
  if (uIdx >= msg.m_uFieldCount) return EMPTY_TEXT;
  return static_cast<const wchar_t*>(msg.m_aFields[uIdx].m_pData);
}

}  // namespace sysman
