// Feeds arbitrary bytes to the XML document loader and then reads, writes,
// walks and serialises the document the way the configuration loaders do.
// Anything but a clean null or a usable document is a finding.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <libxml/parser.h>

#include <memory>

#include "base/xpathdoc.h"
#include "base/xpathitt.h"

namespace {

void Silent(void*, const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlSetGenericErrorFunc(nullptr, Silent);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 65536) return 0;
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::FromMemory(pData, static_cast<unsigned>(uSize)));
  if (!pDoc) return 0;

  widestr sText;
  pDoc->GetText(L"name(/*)", sText);
  pDoc->GetText(L"string(/*)", sText);
  std::unique_ptr<xpathitt> pIt(pDoc->Select(L"/*/*"));
  for (; pIt && pIt->IsValid(); pIt->Next()) {
    pIt->GetText(L"@id", sText);
    pIt->GetText(L"name(.)", sText);
    pIt->SetText(L"@seen", L"1");
    pIt->SetText(L"value[2]", L"a<b&c");
  }
  pIt.reset();
  pDoc->SetText(L"/*/settings/display/brightness", L"80");
  pDoc->DeleteNodes(L"//comment()");

  char* pText = nullptr;
  size_t uText = 0;
  FILE* pFile = open_memstream(&pText, &uText);
  if (pFile != nullptr) {
    pDoc->Save(pFile);
    fclose(pFile);
    std::unique_ptr<xpathdoc> pAgain(xpathdoc::FromMemory(pText, static_cast<unsigned>(uText)));
    free(pText);
  }
  return 0;
}
