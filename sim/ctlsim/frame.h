// The controller's serial frame, written out independently of the host's
// link layer so that the simulated boards check the host rather than echo it:
//   B1 FB cmd len seq sum payload[len] crc-lo crc-hi
// sum is bytes 0..4 modulo 256; the CRC covers everything before it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace ctlsim {

constexpr uint8_t FRAME_START1 = 0xB1;
constexpr uint8_t FRAME_START2 = 0xFB;
constexpr size_t FRAME_HEADER_LEN = 6;
constexpr size_t FRAME_OVERHEAD = 8;    // header and CRC
constexpr size_t FRAME_MAX_PAYLOAD = 255;

// CRC-16 with polynomial 0x8005, initial value 0, unreflected, no final XOR.
uint16_t Crc16(const uint8_t* p, size_t n);
uint8_t HeaderSum(const uint8_t* p);
// A complete frame; payloads longer than 255 bytes are cut to 255.
std::vector<uint8_t> BuildFrame(uint8_t nCmd, uint8_t nSeq, const std::vector<uint8_t>& payload);
// Recomputes byte 5 and the CRC of a frame after its header was changed.
void SealFrame(std::vector<uint8_t>* pFrame);

// Little-endian field helpers for payloads.
void PutU16(std::vector<uint8_t>* p, uint16_t v);
void PutU32(std::vector<uint8_t>* p, uint32_t v);
void PutFloat(std::vector<uint8_t>* p, float f);
uint16_t GetU16(const uint8_t* p);
uint32_t GetU32(const uint8_t* p);
float GetFloat(const uint8_t* p);

}  // namespace ctlsim
