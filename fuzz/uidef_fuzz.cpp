// Feeds arbitrary bytes to the UI definition reader as "ui.xml", for each
// mode and a few machine sizes, and builds the state table from whatever
// flags it reads. A crash, sanitizer report or an out-of-range result is a
// finding.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <libxml/parser.h>

#include <memory>

#include "base/xpathdoc.h"
#include "pages/uidef.h"
#include "pages/uistate.h"

namespace {

void Silent(void*, const char*, ...) {}

uint32_t Lock(uint32_t, void* p) { return *static_cast<uint32_t*>(p); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlSetGenericErrorFunc(nullptr, Silent);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 65536) return 0;
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::FromMemory(pData, static_cast<unsigned>(uSize)));
  if (!pDoc) return 0;
  static uistatemtx m;
  const uint32_t counts[][3] = {{0, 0, 0}, {4, 2, 2}, {24, 2, 8}};
  for (uint32_t uMode = 0; uMode < 2; uMode++) {
    for (const auto& c : counts) {
      uidefenv env{Lock, c[0], c[1], c[2], c[0] / 2, c[2] / 2, &uMode};
      uidefinfo d;
      uidefstatus e = uidef::Read(*pDoc, env, &d);
      if (d.uMaxFlavorSel > 2 || d.uWaterMode > 3) abort();
      if (e != uidefstatus::OK) continue;
      uistate::BuildStateTable(d.uUiFlags, m);
      for (uint32_t r = 0; r < UISTATE_ROWS; r++)
        for (uint32_t k = 1; k < UISTATE_COLS; k++)
          if (m[r][k] > UISTATE_MAX) abort();
      for (const uidefgfx& g : d.vGraphics)
        if (g.uCategory == 8 && g.uIndex > d.uCustomCount) abort();
    }
  }
  return 0;
}
