// Link layer to the dispense-controller boards: one request at a time over
// serial port 0, framed, numbered and checked, with the repeat request for a
// lost reply and a resend for a wrong one. Polled once per main-loop pass by
// comm::DataSM, just before the command layer's tick; the outcome of each
// exchange reaches the command layer through ctl::OnCommResponse or
// ctl::OnCommFail.
//
// Frame: B1 FB cmd len seq sum payload[len] crc-lo crc-hi, where sum is
// bytes 0..4 modulo 256 and the CRC-16 (poly 0x8005, init 0, not
// reflected) covers everything before it.
#pragma once

#include <stdint.h>

#include "linux/linuxserial.h"

namespace comm {

constexpr uint8_t FRAME_START1 = 0xB1;
constexpr uint8_t FRAME_START2 = 0xFB;
constexpr uint8_t CMD_REPEAT = 1;
constexpr unsigned FRAME_OVERHEAD = 8;
constexpr unsigned MAX_FRAME = 255 + FRAME_OVERHEAD;

void Init(const serialif& port);
// Frames and writes one request; only while the link is idle.
void Send(uint8_t nCmd, uint8_t nLen, const uint8_t* pPayload);
bool IsIdle();
void DataSM();

uint16_t Crc16(const uint8_t* p, unsigned uLen);

}  // namespace comm
