/*
 * Tests the message encoder and decoder on plain byte buffers, without a socket. Expected packets
 * are written out byte by byte, so both directions are held to the wire format itself and not
 * merely to each other; one test also sends text through both. The remaining tests work at the
 * limits: counts, the 4096-byte maximum and lengths that run past the end. Decoded messages point
 * into the receive buffer, so the buffer has to live as long as the message.
 */
#include "sysman/sysmanmsg.h"

#include <gtest/gtest.h>
#include <string.h>
#include <wchar.h>

#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// A receive buffer as the links keep one: aligned, with the slack the
// decoder may write into after the received length.
struct rxbuf {
  alignas(4) uint8_t ab[sysman::SYSMAN_RECV_BUFFER];
  uint32_t Load(const bytes& b) {
    // Filled with a non-zero pattern, so that a text ending correctly proves that the decoder
    // wrote the terminator and did not find a zero left there.
    memset(ab, 0xEE, sizeof(ab));
    memcpy(ab, b.data(), b.size());
    return static_cast<uint32_t>(b.size());
  }
};

sysman::message Empty(uint8_t uType, uint8_t uStatus) {
  sysman::message msg;
  memset(&msg, 0, sizeof(msg));
  msg.m_uType = uType;
  msg.m_uStatus = uStatus;
  return msg;
}

// A refused message comes back as an empty vector; a valid one has at least its 8 header bytes, so
// the two cannot be confused.
bytes Encode(const sysman::message& msg) {
  uint8_t ab[sysman::SYSMAN_MSG_MAX];
  int iLen = sysman::BuildMessage(ab, msg);
  if (iLen < 0) return {};
  return bytes(ab, ab + iLen);
}

// Type 0x12, status 1, one 2-byte field {0xAA, 0xBB}, one parameter k=ab.
const bytes FIELD_AND_PARAM = {
    0xB1, 0xFB, 36, 0, 0x12, 1, 1, 1,              // header
    2, 0, 0, 0, 0xAA, 0xBB, 0, 0,                  // field with padding
    1, 0, 0, 0, 'k', 0, 0, 0,                      // name
    2, 0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0, 0,        // value
};

TEST(SysmanMsg, EncodesByteForByte) {
  EXPECT_EQ(Encode(Empty(0x10, 1)), (bytes{0xB1, 0xFB, 8, 0, 0x10, 1, 0, 0}));

  sysman::message msg = Empty(0x12, 1);
  const uint8_t abData[2] = {0xAA, 0xBB};
  msg.m_uFieldCount = 1;
  msg.m_aFields[0] = {2, abData};
  msg.m_uParamCount = 1;
  msg.m_aParams[0] = {L"k", L"ab"};
  EXPECT_EQ(Encode(msg), FIELD_AND_PARAM);

  // Null texts travel as empty ones; a text field is 4 bytes a character.
  sysman::message nulls = Empty(0x21, 1);
  const wchar_t* pszPath = L"/\u00e9";
  nulls.m_uFieldCount = 1;
  nulls.m_aFields[0] = {8, pszPath};
  nulls.m_uParamCount = 1;
  nulls.m_aParams[0] = {nullptr, nullptr};
  // The total of 28 is 8 for the header, 4 + 8 for the field and 4 + 4 for the two empty texts,
  // which consist of a length alone.
  EXPECT_EQ(Encode(nulls), (bytes{0xB1, 0xFB, 28, 0, 0x21, 1, 1, 1, 8, 0, 0, 0, '/', 0, 0, 0, 0xE9, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SysmanMsg, DecodesAndTerminatesInPlace) {
  rxbuf rx;
  sysman::message msg;
  ASSERT_TRUE(sysman::ParseMessage(rx.ab, rx.Load(FIELD_AND_PARAM), msg));
  EXPECT_EQ(msg.m_uType, 0x12);
  EXPECT_EQ(msg.m_uStatus, 1);
  ASSERT_EQ(msg.m_uFieldCount, 1);
  EXPECT_EQ(msg.m_aFields[0].m_uLen, 2);
  EXPECT_EQ(static_cast<const uint8_t*>(msg.m_aFields[0].m_pData)[1], 0xBB);
  EXPECT_EQ(sysman::FieldU16(msg, 0), 0xBBAA);
  EXPECT_EQ(sysman::FieldU32(msg, 0), 0u);  // too short for 32 bits
  ASSERT_EQ(msg.m_uParamCount, 1);
  // The name ends at offset 24, where the length of the value stood, so that length has to be read
  // before the terminator is written. The value's own terminator lands at 36, just past the
  // received bytes.
  EXPECT_STREQ(msg.m_aParams[0].m_pszName, L"k");
  EXPECT_STREQ(msg.m_aParams[0].m_pszValue, L"ab");
  // A field beyond the count reads as an empty text, not as null.
  EXPECT_STREQ(sysman::FieldText(msg, 5), L"");

  ASSERT_TRUE(sysman::ParseMessage(rx.ab, rx.Load({0xB1, 0xFB, 8, 0, 0x10, 2, 0, 0}), msg));
  EXPECT_EQ(msg.m_uFieldCount, 0);
  EXPECT_EQ(msg.m_uParamCount, 0);
}

TEST(SysmanMsg, RoundTripsTextFields) {
  sysman::message msg = Empty(0x51, 2);
  const wchar_t* pszZone = L"Europe/Berlin";
  msg.m_uFieldCount = 2;
  // The length is in bytes and leaves out the terminator: 13 characters make 52.
  msg.m_aFields[0] = {static_cast<uint16_t>(4 * wcslen(pszZone)), pszZone};
  msg.m_aFields[1] = {0, nullptr};
  rxbuf rx;
  sysman::message out;
  ASSERT_TRUE(sysman::ParseMessage(rx.ab, rx.Load(Encode(msg)), out));
  EXPECT_STREQ(sysman::FieldText(out, 0), pszZone);
  EXPECT_STREQ(sysman::FieldText(out, 1), L"");
}

TEST(SysmanMsg, CountsAboveTheLimits) {
  sysman::message msg = Empty(1, 1);
  msg.m_uFieldCount = 17;
  EXPECT_EQ(Encode(msg), bytes{});
  msg.m_uFieldCount = 0;
  msg.m_uParamCount = 101;
  EXPECT_EQ(Encode(msg), bytes{});

  // 17 empty fields on the wire: all are walked, 16 kept.
  bytes wire = {0xB1, 0xFB, 8 + 17 * 4, 0, 1, 2, 17, 0};
  // Each empty field is a 4-byte length of zero, so the message has 8 + 68 = 76 bytes.
  wire.resize(8 + 17 * 4, 0);
  rxbuf rx;
  sysman::message out;
  ASSERT_TRUE(sysman::ParseMessage(rx.ab, rx.Load(wire), out));
  EXPECT_EQ(out.m_uFieldCount, 16);
  // The total drops to 72 while 76 bytes are still received: the total decides, and a field that
  // would not be kept is checked against it as well.
  wire[2] -= 4;  // the 17th field no longer fits
  EXPECT_FALSE(sysman::ParseMessage(rx.ab, rx.Load(wire), out));
}

TEST(SysmanMsg, RefusesMessagesAboveFourKilobytes) {
  struct row {
    uint16_t uFieldLen;
    bool bFits;
  };
  // 8 + 4 + 4084 gives exactly 4096. A length of 4085 is padded to 4088 and comes to 4100, so the
  // padding counts towards the limit.
  const row rows[] = {
      {4084, true}, {4085, false}, {4092, false},  // fields: 8 + 4 + padded length
  };
  std::vector<uint8_t> data(65535, 0x5A);
  for (const row& r : rows) {
    sysman::message msg = Empty(1, 1);
    msg.m_uFieldCount = 1;
    msg.m_aFields[0] = {r.uFieldLen, data.data()};
    // The 64 bytes behind the maximum are a guard area: they must keep their pattern even when the
    // message is refused.
    uint8_t ab[sysman::SYSMAN_MSG_MAX + 64];
    memset(ab, 0xEE, sizeof(ab));
    int iLen = sysman::BuildMessage(ab, msg);
    EXPECT_EQ(iLen >= 0, r.bFits) << r.uFieldLen;
    for (size_t i = sysman::SYSMAN_MSG_MAX; i < sizeof(ab); ++i) ASSERT_EQ(ab[i], 0xEE);
  }
  // Parameters: 8 + 8 + 4 x characters.
  for (size_t uChars : {1020u, 1021u}) {
    std::wstring name(uChars, L'n');
    sysman::message msg = Empty(1, 1);
    msg.m_uParamCount = 1;
    msg.m_aParams[0] = {name.c_str(), nullptr};
    uint8_t ab[sysman::SYSMAN_MSG_MAX + 64];
    memset(ab, 0xEE, sizeof(ab));
    // 1020 characters give 8 + 4 + 4080 + 4 = 4096; one more gives 4100 and is refused.
    EXPECT_EQ(sysman::BuildMessage(ab, msg), uChars == 1020 ? 4096 : -1);
    for (size_t i = sysman::SYSMAN_MSG_MAX; i < sizeof(ab); ++i) ASSERT_EQ(ab[i], 0xEE);
  }
}

TEST(SysmanMsg, MalformedPacketsAreRefused) {
  struct row {
    const char* pszWhat;
    bytes wire;
    bool bValid;
  };
  // Padding may be missing only after the last field. In the row with a field and a parameter, the
  // padded field ends at 16 and the name's length at 20, so the value's length would need 24 bytes
  // of the 22. A decoder that forgot the padding would end at exactly 22 and wrongly accept it.
  const row rows[] = {
      {"shorter than a header", {0xB1, 0xFB, 8, 0, 1, 2, 0}, false},
      {"wrong magic", {0xB1, 0xFC, 8, 0, 1, 2, 0, 0}, false},
      {"total below 8", {0xB1, 0xFB, 7, 0, 1, 2, 0, 0}, false},
      {"total above received", {0xB1, 0xFB, 9, 0, 1, 2, 0, 0}, false},
      {"bytes after the total", {0xB1, 0xFB, 8, 0, 1, 2, 0, 0, 0x99, 0x99}, true},
      {"field header past total", {0xB1, 0xFB, 10, 0, 1, 2, 1, 0, 0, 0}, false},
      {"field data past total", {0xB1, 0xFB, 13, 0, 1, 2, 1, 0, 2, 0, 0, 0, 0xAA}, false},
      {"last field without padding", {0xB1, 0xFB, 14, 0, 1, 2, 1, 0, 2, 0, 0, 0, 0xAA, 0xBB}, true},
      {"field count without fields", {0xB1, 0xFB, 8, 0, 1, 2, 1, 0}, false},
      {"parameter name past total", {0xB1, 0xFB, 12, 0, 1, 2, 0, 1, 1, 0, 0, 0}, false},
      {"value header missing", {0xB1, 0xFB, 16, 0, 1, 2, 0, 1, 1, 0, 0, 0, 'k', 0, 0, 0}, false},
      {"value past total", {0xB1, 0xFB, 20, 0, 1, 2, 0, 1, 1, 0, 0, 0, 'k', 0, 0, 0, 1, 0, 0, 0}, false},
      {"field padding then parameter",
       {0xB1, 0xFB, 22, 0, 1, 2, 1, 1, 2, 0, 0, 0, 0xAA, 0xBB, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"huge lengths", {0xB1, 0xFB, 12, 0, 1, 2, 1, 0, 0xFF, 0xFF, 0, 0}, false},
  };
  for (const row& r : rows) {
    rxbuf rx;
    sysman::message msg;
    EXPECT_EQ(sysman::ParseMessage(rx.ab, rx.Load(r.wire), msg), r.bValid) << r.pszWhat;
  }
  // The unpadded last field still ends as a terminated text in the slack.
  rxbuf rx;
  sysman::message msg;
  bytes wire = {0xB1, 0xFB, 14, 0, 1, 2, 1, 0, 2, 0, 0, 0, 0xAA, 0xBB};
  ASSERT_TRUE(sysman::ParseMessage(rx.ab, rx.Load(wire), msg));
  // The field's two bytes end at 14 and its padded end is 16, so the four zero bytes of the
  // terminator stand at 16 to 19, beyond what was received.
  EXPECT_EQ(memcmp(rx.ab + 16, "\0\0\0\0", 4), 0);
}

}  // namespace
