// libFuzzer target: the local-socket message decoder on arbitrary packets.
// The packet is copied into a receive buffer as the links keep one (aligned,
// with the slack the decoder may write into), and every decoded text is read
// to its terminator.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "sysman/sysmanmsg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > sysman::SYSMAN_MSG_MAX) uSize = sysman::SYSMAN_MSG_MAX;
  alignas(4) static uint8_t abBuf[sysman::SYSMAN_RECV_BUFFER];
  memcpy(abBuf, pData, uSize);
  sysman::message msg;
  if (!sysman::ParseMessage(abBuf, static_cast<uint32_t>(uSize), msg)) return 0;
  size_t uSum = 0;
  for (uint32_t i = 0; i < msg.m_uFieldCount; ++i) {
    uSum += wcslen(sysman::FieldText(msg, i));
    uSum += sysman::FieldU32(msg, i) + sysman::FieldU16(msg, i);
  }
  for (uint32_t i = 0; i < msg.m_uParamCount; ++i)
    uSum += wcslen(msg.m_aParams[i].m_pszName) + wcslen(msg.m_aParams[i].m_pszValue);
  // Encoding the decoded message again stays within the frame.
  uint8_t abOut[sysman::SYSMAN_MSG_MAX];
  sysman::BuildMessage(abOut, msg);
  return uSum == SIZE_MAX;
}
