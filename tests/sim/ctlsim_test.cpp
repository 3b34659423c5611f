/*
 * Checks a simulated controller by calling it directly with made-up times, through a fake serial
 * port on a fake clock, and as a separate process behind a pseudo-terminal. Direct tests pass in a
 * request frame with a time and read back what is due at that time, so they never wait in real
 * time. Helpers turn hex text into bytes, cut the payload out of a reply and decode the status
 * word and amounts. Faults are knobs, set before the request they should affect. The frame builder
 * is pinned to fixed bytes, because other tests use it for both requests and expected replies.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ctlsim/controller.h"
#include "ctlsim/fakeport.h"
#include "ctlsim/frame.h"
#include "support/fakeclock.h"
#include "support/process.h"

namespace {

using bytes = std::vector<uint8_t>;
using ctlsim::controller;

// Splits at white space, so the byte pairs need blanks between them; an empty string gives no
// bytes, and a word that is not hex makes stoul throw.
bytes Hex(const std::string& s) {
  bytes b;
  std::istringstream in(s);
  std::string w;
  while (in >> w) b.push_back(static_cast<uint8_t>(std::stoul(w, nullptr, 16)));
  return b;
}

std::string ToHex(const bytes& b) {
  std::string s;
  // Room for a blank, two digits and the closing zero.
  char sz[4];
  for (uint8_t x : b) {
    snprintf(sz, sizeof(sz), s.empty() ? "%02X" : " %02X", x);
    s += sz;
  }
  return s;
}

// Sends one frame at `now` and returns what is readable at that moment.
bytes Exchange(controller& c, const bytes& req, uint32_t uNowMs) {
  // Receiving and reading share one time, so a reply held back by a delay knob is not in the
  // result.
  c.Receive(req.data(), req.size(), uNowMs);
  // A frame has 8 bytes around a payload whose length fits one byte, so 263 at most. The resize
  // cuts the buffer to what was read and leaves it empty when there was no reply.
  bytes out(1024);
  out.resize(c.Read(out.data(), out.size(), uNowMs));
  return out;
}

// Drops the 6 header bytes and the 2 CRC bytes without checking either sum. The 12-byte status
// reply leaves 0F 00 00 00. An empty result means a frame without payload as well as no frame.
bytes Payload(const bytes& frame) {
  if (frame.size() < 8) return {};
  return bytes(frame.begin() + 6, frame.end() - 2);
}

// Status poll: the word and the amounts that follow it.
struct status {
  uint32_t uWord = 0;
  std::vector<float> afAmounts;
};

status Poll(controller& c, uint32_t uNowMs) {
  bytes p = Payload(Exchange(c, ctlsim::BuildFrame(2, 9, {}), uNowMs));
  status st;
  // No reply, or a one-byte refusal, leaves the word at 0 and the list empty.
  if (p.size() < 4) return st;
  st.uWord = ctlsim::GetU32(p.data());
  for (size_t i = 4; i + 4 <= p.size(); i += 4) st.afAmounts.push_back(ctlsim::GetFloat(&p[i]));
  return st;
}

// Asks with command 7. A reply that is not exactly one float gives -1, which no test expects as an
// amount.
float Amount(controller& c, uint8_t nSlot, uint32_t uNowMs) {
  bytes p = Payload(Exchange(c, ctlsim::BuildFrame(7, 9, {nSlot}), uNowMs));
  return p.size() == 4 ? ctlsim::GetFloat(p.data()) : -1.0f;
}

void PutF(bytes* p, float f) { ctlsim::PutFloat(p, f); }

// Command 5 laid out by hand: modules, mask, flags|slot, two zero bytes, ratio, target.
bytes DispensePayload(int iModule0, uint8_t nSlot, uint16_t uFlags, float fRatio, float fTarget) {
  // The first 7 bytes are module numbers and the mask says which of them count. Module 0 and no
  // module both put 0 in the first byte; only mask 1 against 0 tells them apart. The whole payload
  // is 20 bytes.
  bytes p(7, 0);
  uint8_t nMask = 0;
  if (iModule0 >= 0) {
    p[0] = static_cast<uint8_t>(iModule0);
    nMask = 1;
  }
  p.push_back(nMask);
  // The slot takes the two lowest bits, so it must be 0 to 3 or it would spill into the flags.
  // Flags 0x20 with slot 1 give 0x0021, sent low byte first as 21 00.
  uint16_t v = static_cast<uint16_t>((uFlags & ~3u) | nSlot);
  p.push_back(static_cast<uint8_t>(v));
  p.push_back(static_cast<uint8_t>(v >> 8));
  p.push_back(0);
  p.push_back(0);
  PutF(&p, fRatio);
  PutF(&p, fTarget);
  return p;
}

// The header is B1 FB, command, payload length, sequence number and the low byte of the sum of
// those five: B1 + FB + 02 + 00 + 05 = 1B3, hence B3. The CRC closes the frame.
const bytes STATUS_REQ = Hex("B1 FB 02 00 05 B3 DA E4");
const bytes STATUS_OK = Hex("B1 FB 02 04 05 B7 0F 00 00 00 46 17");

TEST(CtlsimFrame, FixedVectors) {
  const char* psz = "123456789";
  // The digits 1 to 9 are the customary check input for CRC routines, so this value can be
  // compared with other implementations.
  EXPECT_EQ(ctlsim::Crc16(reinterpret_cast<const uint8_t*>(psz), 9), 0xFEE8);
  EXPECT_EQ(ToHex(ctlsim::BuildFrame(1, 0, {})), "B1 FB 01 00 00 AD 9E C6");
  EXPECT_EQ(ctlsim::BuildFrame(2, 5, {}), STATUS_REQ);
  EXPECT_EQ(ctlsim::BuildFrame(2, 5, {0x0F, 0, 0, 0}), STATUS_OK);
  // The command is given in decimal and appears as hex 10. The payload length also counts in the
  // header sum: 1AC + 10 + 01 + 07 = 1C4, hence C4.
  EXPECT_EQ(ToHex(ctlsim::BuildFrame(16, 7, {2})), "B1 FB 10 01 07 C4 02 0A F9");
}

TEST(CtlsimController, RepliesByteForByte) {
  struct row {
    const char* pszName;
    const char* pszRequest;
    const char* pszReply;
  };
  // The delays row must stay at index 4, since the end of the test sends it again. The unknown
  // command comes back as an empty frame with the same command and sequence number, which makes it
  // equal to the request.
  const row aRows[] = {
      {"sync", "B1 FB 00 00 01 AD 9E D4", "B1 FB 00 04 01 B1 0F 00 00 00 5C D6"},
      {"status", "B1 FB 02 00 05 B3 DA E4", "B1 FB 02 04 05 B7 0F 00 00 00 46 17"},
      {"board", "B1 FB 10 01 07 C4 02 0A F9",
       "B1 FB 10 0D 07 D0 03 04 05 02 01 44 33 22 11 88 77 66 55 61 DA"},
      {"sysinfo", "B1 FB 15 00 09 CA CA E1", "B1 FB 15 0C 09 D6 03 00 00 00 00 00 00 00 01 10 20 30 5B 7C"},
      {"delays",
       "B1 FB 03 18 03 CA 64 00 65 00 66 00 67 00 68 00 69 00 6A 00 6B 00 6C 00 6D 00 6E 00 6F 00 39 4A",
       "B1 FB 03 01 03 B3 00 58 CC"},
      {"unknown", "B1 FB 33 00 02 E1 3F A3", "B1 FB 33 00 02 E1 3F A3"},
  };
  for (const row& r : aRows) {
    SCOPED_TRACE(r.pszName);
    controller c;
    // Present is bit 0 and conflicted bit 1 of the first payload byte, hence the 03 in the board
    // reply. The build and the two identifier halves follow the version, each low byte first:
    // 0x0102 goes out as 02 01.
    c.aBoards[2].bPresent = c.aBoards[2].bConflicted = true;
    c.aBoards[2].nMajor = 4;
    c.aBoards[2].nMinor = 5;
    c.aBoards[2].uBuild = 0x0102;
    c.aBoards[2].uIdLow = 0x11223344;
    c.aBoards[2].uIdHigh = 0x55667788;
    EXPECT_EQ(ToHex(Exchange(c, Hex(r.pszRequest), 1000)), r.pszReply);
    // A command the controller does not know is still logged as received.
    ASSERT_EQ(c.Received().size(), 1u);
    EXPECT_EQ(c.Received()[0].raw, Hex(r.pszRequest));
  }
  controller c;
  Exchange(c, Hex(aRows[4].pszRequest), 1000);
  // The 24 payload bytes are twelve 16-bit values, low byte first: 64 00 is 100 and the last, 6F
  // 00, is 111.
  EXPECT_EQ(c.Delays()[0], 100);
  EXPECT_EQ(c.Delays()[11], 111);
}

TEST(CtlsimController, RepeatResendsLastReply) {
  const bytes repeat = Hex("B1 FB 01 00 00 AD 9E C6");
  controller c;
  EXPECT_TRUE(Exchange(c, repeat, 1000).empty()) << "nothing to repeat yet";
  // Spoils one reply only; the counter is used up by the status poll below.
  c.knobs.uBadCrc = 1;
  EXPECT_NE(Exchange(c, STATUS_REQ, 1000), STATUS_OK);
  // The repeat carries the reply as it should have been sent.
  EXPECT_EQ(Exchange(c, repeat, 1010), STATUS_OK);
  EXPECT_EQ(Exchange(c, repeat, 1020), STATUS_OK);
  // The first repeat counts too, although it got no answer.
  EXPECT_EQ(c.CountCommand(1), 3u);
  // A repeat sends the stored bytes again, still with sequence number 5, and does not run the
  // status command a second time.
  EXPECT_EQ(c.CountCommand(2), 1u);
}

TEST(CtlsimController, ReplyKnobs) {
  struct row {
    const char* pszName;
    std::function<void(ctlsim::faults&)> set;
    const char* pszFirst;   // reply to the first status poll
    const char* pszSecond;  // and to the second
    // Tells a controller that hears but does not answer (silent, 2 frames) from one that takes
    // nothing in (stop reading, 0).
    size_t uReceived;
  };
  const char* ok = "B1 FB 02 04 05 B7 0F 00 00 00 46 17";
  // Knobs that count spoil the first reply and leave the second good; switches and masks act on
  // both. A bad CRC swaps its two bytes, 46 17 to 17 46. A bad header sum is one too high, B7 to
  // B8, while the CRC matches the altered header, so just one check fails. A wrong command or
  // sequence number gets matching sums, so only comparing it with the request reveals it.
  const row aRows[] = {
      {"none", [](ctlsim::faults&) {}, ok, ok, 2},
      {"bad crc", [](ctlsim::faults& k) { k.uBadCrc = 1; }, "B1 FB 02 04 05 B7 0F 00 00 00 17 46", ok, 2},
      {"bad header sum", [](ctlsim::faults& k) { k.uBadHeaderSum = 1; }, "B1 FB 02 04 05 B8 0F 00 00 00 EE 15", ok, 2},
      {"wrong seq", [](ctlsim::faults& k) { k.uWrongSeq = 1; }, "B1 FB 02 04 06 B8 0F 00 00 00 EE 9D", ok, 2},
      {"wrong cmd", [](ctlsim::faults& k) { k.uWrongCmd = 1; }, "B1 FB 42 04 05 F7 0F 00 00 00 DE 08", ok, 2},
      {"drop", [](ctlsim::faults& k) { k.uDropReplies = 1; }, "", ok, 2},
      {"noise", [](ctlsim::faults& k) { k.noise = {0x00, 0xB1}; }, "00 B1 B1 FB 02 04 05 B7 0F 00 00 00 46 17", ok, 2},
      {"not ready", [](ctlsim::faults& k) { k.uNotReadyPolls = 1; }, "B1 FB 02 04 05 B7 0E 00 00 00 45 83", ok, 2},
      {"wrong board", [](ctlsim::faults& k) { k.bWrongBoard = true; }, "B1 FB 02 04 05 B7 0F 20 00 00 C5 95",
       "B1 FB 02 04 05 B7 0F 20 00 00 C5 95", 2},
      {"status clear", [](ctlsim::faults& k) { k.uStatusClear = 1u << 2; }, "B1 FB 02 04 05 B7 0B 00 00 00 45 C7",
       "B1 FB 02 04 05 B7 0B 00 00 00 45 C7", 2},
      {"status set", [](ctlsim::faults& k) { k.uStatusSet = 1u << 10; }, "B1 FB 02 04 05 B7 0F 04 00 00 15 97",
       "B1 FB 02 04 05 B7 0F 04 00 00 15 97", 2},
      {"refuse", [](ctlsim::faults& k) { k.aiRefuse[2] = 7; }, "B1 FB 02 01 05 B4 07 49 5E", "B1 FB 02 01 05 B4 07 49 5E",
       2},
      {"silent", [](ctlsim::faults& k) { k.bSilent = true; }, "", "", 2},
      {"stop reading", [](ctlsim::faults& k) { k.bStopReading = true; }, "", "", 0},
  };
  for (const row& r : aRows) {
    SCOPED_TRACE(r.pszName);
    controller c;
    r.set(c.knobs);
    EXPECT_EQ(ToHex(Exchange(c, STATUS_REQ, 1000)), r.pszFirst);
    EXPECT_EQ(ToHex(Exchange(c, STATUS_REQ, 1100)), r.pszSecond);
    EXPECT_EQ(c.Received().size(), r.uReceived);
    // Nothing may be left waiting, so a dropped or silenced reply is gone and not merely late.
    EXPECT_FALSE(c.HasOutput());
  }
}

TEST(CtlsimController, DelayedAndSplitReplies) {
  struct row {
    // Time until the first piece, bytes in a piece, and time between pieces. A split of 0 sends
    // the reply whole.
    uint32_t uDelay, uSplit, uGap;
    std::vector<std::pair<uint32_t, size_t>> checks;  // time after the request, bytes readable by then
  };
  // In the second row the 12 bytes leave as 5, 5 and 2 at 0, 10 and 20 ms. In the third, 8 leave
  // after the 20 ms delay and the other 4 at 25 ms.
  const row aRows[] = {
      {30, 0, 0, {{0, 0}, {29, 0}, {30, 12}}},
      {0, 5, 10, {{0, 5}, {9, 5}, {10, 10}, {19, 10}, {20, 12}}},
      {20, 8, 5, {{19, 0}, {20, 8}, {25, 12}}},
  };
  for (const row& r : aRows) {
    SCOPED_TRACE(r.uDelay * 1000 + r.uSplit);
    controller c;
    c.knobs.uReplyDelayMs = r.uDelay;
    c.knobs.uSplitBytes = r.uSplit;
    c.knobs.uSplitGapMs = r.uGap;
    c.Receive(STATUS_REQ.data(), STATUS_REQ.size(), 5000);
    // Read hands out each byte once, so the expected sizes are running totals.
    bytes got;
    for (const auto& chk : r.checks) {
      uint8_t aBuf[64];
      size_t n = c.Read(aBuf, sizeof(aBuf), 5000 + chk.first);
      got.insert(got.end(), aBuf, aBuf + n);
      EXPECT_EQ(got.size(), chk.second) << "at +" << chk.first;
    }
    EXPECT_EQ(got, STATUS_OK);
  }
}

TEST(CtlsimController, FindsFramesInGarbage) {
  struct row {
    const char* pszName;
    std::vector<std::pair<uint32_t, const char*>> chunks;  // time, bytes
    size_t uFrames;
  };
  // In the first row, B1 FB B1 FB 02 B1 looks like a header, but its sum would be 5A, so the
  // search must go on inside it. The half frame has a correct header promising 64 bytes that do
  // not come; 200 ms later it must no longer swallow the next frame. Gaps of 1 ms still join up,
  // as the split row shows.
  const row aRows[] = {
      {"junk and false starts", {{1000, "00 B1 FB B1 FB 02 B1 B1 FB 02 00 05 B3 DA E4"}}, 1},
      {"bad crc then good", {{1000, "B1 FB 02 00 05 B3 E4 DA B1 FB 02 00 05 B3 DA E4"}}, 1},
      {"split", {{1000, "B1 FB 02"}, {1001, "00 05 B3 DA"}, {1002, "E4"}}, 1},
      {"half frame given up", {{1000, "B1 FB 02 40 05 F3 00"}, {1200, "B1 FB 02 00 05 B3 DA E4"}}, 1},
      {"two in one", {{1000, "B1 FB 02 00 05 B3 DA E4 B1 FB 02 00 05 B3 DA E4"}}, 2},
  };
  for (const row& r : aRows) {
    SCOPED_TRACE(r.pszName);
    controller c;
    uint32_t uLast = 0;
    for (const auto& chunk : r.chunks) {
      bytes b = Hex(chunk.second);
      c.Receive(b.data(), b.size(), chunk.first);
      uLast = chunk.first;
    }
    EXPECT_EQ(c.CountCommand(2), r.uFrames);
    uint8_t aBuf[64];
    // One 12-byte reply for each good frame and none for a damaged one.
    EXPECT_EQ(c.Read(aBuf, sizeof(aBuf), uLast), 12u * r.uFrames);
  }
}

TEST(CtlsimController, ModuleRecords) {
  struct row {
    const char* pszName;
    // Type, index, type code, then channels and calibration floats as the type needs them.
    bytes payload;
    // 0 means stored, 2 means refused for a bad length, index or code.
    uint8_t nReply;
    uint8_t nIndex, nTypeCode, nChannel1, nChannel2;
    float fCal0, fCal2;
  };
  // The bytes come in by value, so the floats are added to a copy.
  auto withFloats = [](bytes b, std::vector<float> af) {
    for (float f : af) PutF(&b, f);
    return b;
  };
  // Indexes end at 63. The row with index 64 looks at module 0 instead, which must stay unset, so
  // a number that wraps round would show. The short volwm lacks its calibration float.
  const row aRows[] = {
      {"fcv", {1, 3, 0x01, 7}, 0, 3, 0x01, 7, 0, 0, 0},
      {"volwm", withFloats({2, 4, 0x11, 8}, {1.5f}), 0, 4, 0x11, 8, 0, 1.5f, 0},
      {"volsm", withFloats({3, 5, 0x12, 3, 4}, {2.5f}), 0, 5, 0x12, 3, 4, 2.5f, 0},
      {"qzr", withFloats({4, 6, 0x31, 9}, {1, 2, 3}), 0, 6, 0x31, 9, 0, 1, 3},
      {"none", {0, 7, 0x00}, 0, 7, 0x00, 0, 0, 0, 0},
      {"short volwm", {2, 8, 0x11, 8}, 2, 8, 0, 0, 0, 0, 0},
      {"index 64", {1, 64, 0x01, 7}, 2, 0, 0, 0, 0, 0, 0},
      {"unknown code", {7, 9, 0x55, 1}, 2, 9, 0, 0, 0, 0, 0},
  };
  for (const row& r : aRows) {
    SCOPED_TRACE(r.pszName);
    controller c;
    EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(4, 1, r.payload), 1000)), bytes{r.nReply});
    const ctlsim::modulesim& m = c.Module(r.nIndex);
    EXPECT_EQ(m.bSet, r.nReply == 0);
    // A refused record leaves nothing further to compare.
    if (r.nReply) continue;
    EXPECT_EQ(m.nType, r.payload[0]);
    EXPECT_EQ(m.nTypeCode, r.nTypeCode);
    EXPECT_EQ(m.nChannel1, r.nChannel1);
    EXPECT_EQ(m.nChannel2, r.nChannel2);
    EXPECT_EQ(m.afCal[0], r.fCal0);
    EXPECT_EQ(m.afCal[2], r.fCal2);
  }
}

TEST(CtlsimDispense, AmountsOverTime) {
  struct point {
    uint32_t uAt;
    bool bBusy;
    float fAmount;
  };
  struct row {
    const char* pszName;
    bytes module;  // command 4 payload for module 0, empty for none
    float fFlow, fTarget;
    std::vector<point> points;
  };
  bytes volwm = {2, 0, 0x11, 0};
  PutF(&volwm, 1.0f);
  // Timed runs ignore the flow: at ratio 1 they gain 1.0 a second, so a target of 2.5 is reached
  // at 2500 ms despite a flow of 5. Metered runs follow the flow: 2.0 a second reaches 3.0 at 1500
  // ms. Without flow a metered run does not end, and a target of 0 means no end at all.
  const row aRows[] = {
      {"timed", {1, 0, 0x01, 0}, 5.0f, 2.5f, {{1000, true, 1.0f}, {2499, true, 2.499f}, {2500, false, 2.5f}}},
      {"no module is timed", {}, 5.0f, 2.0f, {{500, true, 0.5f}, {4000, false, 2.0f}}},
      {"metered", volwm, 2.0f, 3.0f, {{1000, true, 2.0f}, {1500, false, 3.0f}}},
      {"metered without flow", volwm, 0.0f, 3.0f, {{60000, true, 0.0f}}},
      {"no target", {1, 0, 0x01, 0}, 1.0f, 0.0f, {{100000, true, 100.0f}}},
  };
  for (const row& r : aRows) {
    SCOPED_TRACE(r.pszName);
    controller c;
    c.fFlowPerSec = r.fFlow;
    // This is 4096 ms before the 32-bit wrap, so the polls at 60000 and 100000 ms come after it;
    // the first of them lands on 55904. Elapsed time must therefore be taken as an unsigned
    // difference.
    const uint32_t t0 = 0xFFFFF000u;  // the run crosses the clock's wrap
    if (!r.module.empty()) Exchange(c, ctlsim::BuildFrame(4, 1, r.module), t0);
    // Module 0 is named even when no record was sent for it, which is how the second row reaches
    // the timed fallback. Flag 0x20 asks for the amount in the status reply.
    bytes rep = Payload(Exchange(c, ctlsim::BuildFrame(5, 2, DispensePayload(0, 1, 0x20, 1.0f, r.fTarget)), t0));
    EXPECT_EQ(rep, bytes{0});
    for (const point& pt : r.points) {
      SCOPED_TRACE(pt.uAt);
      status st = Poll(c, t0 + pt.uAt);
      // Busy is bit 4 plus the slot and the amount bit is 20 plus the slot, so slot 1 uses 5 and
      // 21.
      EXPECT_EQ((st.uWord >> 5) & 1, pt.bBusy ? 1u : 0u);
      EXPECT_EQ((st.uWord >> 21) & 1, pt.bBusy ? 1u : 0u) << "amount bit follows busy";
      if (pt.bBusy) {
        ASSERT_EQ(st.afAmounts.size(), 1u);
        EXPECT_NEAR(st.afAmounts[0], pt.fAmount, 1e-4);
      }
      // Command 7 still gives the final amount once the run is over and the status reply has
      // dropped it.
      EXPECT_NEAR(Amount(c, 1, t0 + pt.uAt), pt.fAmount, 1e-4);
    }
  }
}

TEST(CtlsimDispense, BusyStopAndReset) {
  controller c;
  // No module and no target, so the run goes on until something stops it.
  bytes start = DispensePayload(-1, 2, 0x0100, 1.0f, 0.0f);
  EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(5, 1, start), 1000)), bytes{0});
  EXPECT_EQ(c.Slot(2).uFlags, 0x0102u);
  EXPECT_EQ(c.Slot(2).aModules[0], -1);
  status st = Poll(c, 1500);
  // Slot 2 sets bit 6, 0x40, on top of the idle word 0x0F.
  EXPECT_EQ(st.uWord, 0x4Fu) << "busy, but no amount without flags bit 5";
  EXPECT_TRUE(st.afAmounts.empty());
  // A start on a busy slot is refused with 5 and leaves the running dispense alone.
  EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(5, 2, start), 1600)), bytes{5});
  EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(6, 3, {2}), 2000)), bytes{});
  EXPECT_FALSE(c.Slot(2).bBusy);
  EXPECT_TRUE(c.Slot(2).bStopped);
  // The amount froze at the stop, 1000 ms after the start, although it is asked for 3000 ms later.
  EXPECT_FLOAT_EQ(Amount(c, 2, 5000), 1.0f);
  EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(5, 4, start), 6000)), bytes{0});

  // A reset ends the dispense and forgets the modules; ready only after sync.
  Exchange(c, ctlsim::BuildFrame(4, 5, {1, 3, 0x01, 7}), 6000);
  c.Reset();
  EXPECT_FALSE(c.Slot(2).bBusy);
  EXPECT_FALSE(c.Module(3).bSet);
  // Only bit 0, ready, is missing from 0x0F; the sync command below brings it back.
  EXPECT_EQ(Poll(c, 6100).uWord, 0x0Eu);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(0, 6, {}), 6200)), (bytes{0x0F, 0, 0, 0}));
  EXPECT_EQ(Poll(c, 6300).uWord, 0x0Fu);
}

TEST(CtlsimDispense, OtherStarts) {
  struct row {
    const char* pszName;
    uint8_t nCmd;
    bytes payload;
    uint8_t nReply;
    // The slot that must be running afterwards, -1 when the start is refused.
    int iSlot;
  };
  bytes cal = {5, 0x03};
  PutF(&cal, 2.0f);
  PutF(&cal, 0.5f);
  // The two flow monitor rows differ only in the sixth byte: 0x23 is satisfied by the two bytes
  // after it, 0x33 needs more and is refused with 2. Their 21 00 is slot 1 with flag 0x20, packed
  // as in a dispense.
  const row aRows[] = {
      {"calibration", 8, cal, 0, 3},
      {"flow monitor with gate bytes", 10, {6, 0x21, 0x00, 0, 0, 0x23, 9, 8}, 0, 1},
      {"flow monitor short of its gate bytes", 10, {6, 0x21, 0x00, 0, 0, 0x33, 9, 8}, 2, -1},
      {"short dispense", 5, {0, 0, 0}, 2, -1},
  };
  for (const row& r : aRows) {
    SCOPED_TRACE(r.pszName);
    controller c;
    EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(r.nCmd, 1, r.payload), 1000)), bytes{r.nReply});
    // Looks at the other slots too, so a start that lands in the wrong one fails.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(c.Slot(s).bBusy, s == r.iSlot) << s;
    if (r.iSlot >= 0) {
      EXPECT_EQ(c.Slot(r.iSlot).nCmd, r.nCmd);
    }
  }
}

TEST(CtlsimController, ProbeAndFaultInformation) {
  controller c;
  c.uProbeMs = 300;
  c.aFaultMaps[0] = 0x01;
  c.aFaultMaps[63] = 0x80;
  EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(19, 1, {}), 1000)), bytes{});
  // Bit 8 is set while the probe runs, from 1000 up to but not including 1300 ms; then bit 9
  // reports a result.
  EXPECT_EQ(Poll(c, 1299).uWord, 0x10Fu);
  EXPECT_EQ(Poll(c, 1300).uWord, 0x20Fu);
  EXPECT_EQ(Poll(c, 5000).uWord, 0x20Fu);
  bytes maps = Payload(Exchange(c, ctlsim::BuildFrame(17, 2, {}), 5000));
  ASSERT_EQ(maps.size(), 64u);
  EXPECT_EQ(maps[0], 0x01);
  EXPECT_EQ(maps[63], 0x80);
  // Reading the maps with command 17 cleared bit 9; time alone did not, as the poll at 5000 ms
  // showed.
  EXPECT_EQ(Poll(c, 5001).uWord, 0x0Fu);
  Exchange(c, ctlsim::BuildFrame(18, 3, {}), 5002);
  // Command 18 wiped the maps. Round brackets matter here: they make 64 zero bytes, braces would
  // make two bytes.
  EXPECT_EQ(Payload(Exchange(c, ctlsim::BuildFrame(17, 4, {}), 5003)), bytes(64, 0));
}

TEST(CtlsimFakeport, ByteAtATimeOnTheFakeClock) {
  fakeclock clock(1000);
  controller c;
  c.knobs.uReplyDelayMs = 20;
  // The port keeps the address of this local controller, so it has to be detached before the test
  // returns.
  ctlsim::fakeport::Attach(&c);
  serialif port;
  ctlsim::fakeport::GetInterface(&port);
  EXPECT_EQ(port.pfnWrite(STATUS_REQ.data(), static_cast<unsigned>(STATUS_REQ.size())), 8);
  ASSERT_EQ(ctlsim::fakeport::Writes().size(), 1u);
  EXPECT_EQ(ctlsim::fakeport::Writes()[0], STATUS_REQ);
  EXPECT_EQ(c.CountCommand(2), 1u);
  // The request has arrived, but its reply is not due for another 20 ms of fake time.
  EXPECT_TRUE(port.pfnRxEmpty());
  uint8_t b = 0;
  EXPECT_EQ(port.pfnRead(&b, 1), 0);
  clock.Advance(20);
  EXPECT_FALSE(port.pfnRxEmpty());
  bytes got;
  while (port.pfnRead(&b, 1) == 1) got.push_back(b);
  EXPECT_EQ(got, STATUS_OK);

  // Injected bytes come ahead of the reply to a request written after them.
  ctlsim::fakeport::Inject({0xAA, 0xBB});
  port.pfnWrite(STATUS_REQ.data(), static_cast<unsigned>(STATUS_REQ.size()));
  clock.Advance(20);
  EXPECT_EQ(port.pfnRead(&b, 1), 1);
  EXPECT_EQ(b, 0xAA);
  // Throws away the second injected byte and the whole reply that is already due.
  port.pfnFlushInput();
  EXPECT_EQ(ctlsim::fakeport::InputFlushes(), 1u);
  EXPECT_TRUE(port.pfnRxEmpty());

  EXPECT_TRUE(port.pfnTxEmpty());
  ctlsim::fakeport::SetTxBusy(true);
  EXPECT_FALSE(port.pfnTxEmpty());
  // Detaching also empties the log of writes.
  ctlsim::fakeport::Attach(nullptr);
  EXPECT_TRUE(ctlsim::fakeport::Writes().empty());
}

// Reads until `n` bytes have come or `uMs` have passed.
bytes ReadFor(int fd, size_t n, int iMs) {
  bytes out;
  while (out.size() < n) {
    struct pollfd pfd = {fd, POLLIN, 0};
    // The wait starts afresh for each piece, so a reply that trickles in can take longer than iMs
    // overall.
    if (poll(&pfd, 1, iMs) <= 0) break;
    uint8_t aBuf[64];
    // Never asks for more than is still missing, so bytes of a following frame stay in the
    // terminal.
    ssize_t r = read(fd, aBuf, n - out.size() < sizeof(aBuf) ? n - out.size() : sizeof(aBuf));
    if (r <= 0) break;
    out.insert(out.end(), aBuf, aBuf + r);
  }
  return out;
}

// A fresh folder below $TMPDIR for the daemon's link.
std::string TempDir() {
  // A TMPDIR that is set but empty counts as unset.
  const char* pszTmp = getenv("TMPDIR");
  std::string dir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/ctlsimXXXXXX";
  // mkdtemp overwrites the six X in place, so it needs the string's own buffer. An empty result
  // reports failure.
  return mkdtemp(&dir[0]) ? dir : std::string();
}

// The terminal behind `link`, raw, as the host opens its serial port; -1
// when it cannot be opened.
int OpenRaw(const std::string& link) {
  // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. The caller closes
  // the descriptor.
  int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  struct termios t;
  tcgetattr(fd, &t);
  // Without raw mode the terminal would hold input back until a line end, echo it and translate
  // some of the bytes.
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

TEST(CtlsimDaemon, AnswersStatusOnPty) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  const std::string link = dir + "/ttyctl";

  {
    childprocess sim({BinPath("ctlsim"), "--link", link});
    ASSERT_TRUE(sim.Started());
    // The first line of output signals that the link can be opened.
    ASSERT_TRUE(sim.WaitFor("\n", 20000)) << sim.Err();
    EXPECT_EQ(sim.Out().rfind("ctlsim: /dev/pts/", 0), 0u) << sim.Out();

    int fd = OpenRaw(link);
    // Not an ASSERT, so that a failure still reaches the signal and the clean-up below.
    EXPECT_GE(fd, 0) << link;
    if (fd >= 0) {
      EXPECT_EQ(write(fd, STATUS_REQ.data(), STATUS_REQ.size()), 8);
      EXPECT_EQ(ReadFor(fd, 12, 10000), STATUS_OK);
      // A command on stdin acts on the next frame.
      sim.WriteInput("wrongboard on\n");
      // A new sequence number keeps this reply distinct from the first one.
      bytes req = ctlsim::BuildFrame(2, 6, {});
      EXPECT_EQ(write(fd, req.data(), req.size()), 8);
      EXPECT_EQ(ReadFor(fd, 12, 10000), ctlsim::BuildFrame(2, 6, {0x0F, 0x20, 0, 0}));
      close(fd);
    }
    EXPECT_TRUE(sim.WaitFor("] rx cmd=02 seq=05 len=0: B1 FB 02 00 05 B3 DA E4\n", 5000, true)) << sim.Err();
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(10000), 0);
  }
  struct stat sb;
  // lstat looks at the link itself; stat would also fail on a link left behind with its terminal
  // gone.
  EXPECT_NE(lstat(link.c_str(), &sb), 0) << "link removed at exit";
  rmdir(dir.c_str());
}

// The daemon is the sample machine's controller: its board 0 answers the
// board query as present, with its version and identifier, until a command
// takes it away.
TEST(CtlsimDaemon, HasTheSampleBoardUntilACommandTakesItAway) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  const std::string link = dir + "/ttyctl";
  childprocess sim({BinPath("ctlsim"), "--link", link});
  ASSERT_TRUE(sim.Started());
  ASSERT_TRUE(sim.WaitFor("\n", 20000)) << sim.Err();
  int fd = OpenRaw(link);
  ASSERT_GE(fd, 0) << link;

  struct row {
    const char* pszCommand;  // written before the query, "" none
    uint8_t nBoard;
    const char* pszReply;    // the board query's payload
  };
  // The rows run in order against one daemon, so what a command changes lasts into later rows.
  // Taking board 0 away clears only the first byte; its version and identifier stay. The last
  // command and the one for board 16 are rejected and change nothing.
  const row rows[] = {
      {"", 0, "01 03 04 70 00 F1 B3 05 9D E2 C7 41 00"},
      {"", 1, "00 01 02 03 00 00 00 00 00 00 00 00 00"},
      {"board 0 absent", 0, "00 03 04 70 00 F1 B3 05 9D E2 C7 41 00"},
      {"board 0 present", 0, "01 03 04 70 00 F1 B3 05 9D E2 C7 41 00"},
      {"board 1 present", 1, "01 01 02 03 00 00 00 00 00 00 00 00 00"},
      {"board 16 present", 0, "01 03 04 70 00 F1 B3 05 9D E2 C7 41 00"},
      {"board 0 gone", 0, "01 03 04 70 00 F1 B3 05 9D E2 C7 41 00"},
  };
  uint8_t nSeq = 1;
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszCommand);
    if (*r.pszCommand) sim.WriteInput(std::string(r.pszCommand) + "\n");
    const bytes req = ctlsim::BuildFrame(16, nSeq, {r.nBoard});
    ASSERT_EQ(write(fd, req.data(), req.size()), static_cast<ssize_t>(req.size()));
    // 8 bytes of frame around a 13-byte payload.
    EXPECT_EQ(ToHex(Payload(ReadFor(fd, 21, 10000))), r.pszReply);
    ++nSeq;
  }
  close(fd);
  EXPECT_TRUE(sim.WaitFor("ctlsim: bad command: board 0 gone\n", 5000, true)) << sim.Err();
  // This command was sent before the one just waited for, so its message must already be there.
  EXPECT_NE(sim.Err().find("ctlsim: bad command: board 16 present\n"), std::string::npos) << sim.Err();
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Wait(10000), 0);
  rmdir(dir.c_str());
}

}  // namespace
