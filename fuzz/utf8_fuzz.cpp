// Feeds arbitrary bytes to the UTF-8 decoders and checks what they promise:
// only valid code points come out (bad sequences as U+FFFD), encoding the
// result and decoding it again gives the same text, and the 8-bit decoder
// agrees character for character.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "base/latin1str.h"
#include "base/utf8str.h"
#include "base/widestr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  std::string sIn(reinterpret_cast<const char*>(pData), uSize);
  const char* pszIn = sIn.c_str();  // the decoders read up to the first 0

  widestr s = widestr::FromUtf8(pszIn);
  unsigned n = s.GetLength();
  if (n > strlen(pszIn)) __builtin_trap();
  for (unsigned u = 0; u < n; ++u) {
    uint32_t c = static_cast<uint32_t>(s.c_str()[u]);
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) __builtin_trap();
  }

  utf8str sUtf8 = s.ToUtf8();
  if (sUtf8.GetLength() != widestr::EncodeUtf8(s.c_str(), nullptr)) __builtin_trap();
  widestr sAgain = widestr::FromUtf8(sUtf8.c_str());
  if (!(sAgain == s)) __builtin_trap();
  // Valid input comes through unchanged.
  bool bClean = true;
  for (unsigned u = 0; u < n; ++u) bClean = bClean && s.c_str()[u] != 0xFFFD;
  if (bClean && strcmp(sUtf8.c_str(), pszIn) != 0) __builtin_trap();

  latin1str sNarrow = latin1str::FromUtf8(pszIn);
  if (sNarrow.GetLength() != n) __builtin_trap();
  for (unsigned u = 0; u < n; ++u) {
    uint32_t c = static_cast<uint32_t>(s.c_str()[u]);
    unsigned char b = static_cast<unsigned char>(sNarrow.c_str()[u]);
    if (b != (c < 256 ? c : '?')) __builtin_trap();
  }
  return 0;
}
