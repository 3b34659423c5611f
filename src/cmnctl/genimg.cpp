#include "cmnctl/genimg.h"

#include <vector>

#include "cmnctl/scrndesc.h"
#include "gfx/blend.h"
#include "gfx/gfxdc.h"

namespace genimg {

namespace {

struct genimgentry {
  uint32_t uKind;
  uint32_t uVariant;
  const scrndesc* pStyle;  // null: a free entry
  gfxdc* pImage;           // owned
};

using builderfn = void (*)(gfxdc& out, uint32_t uVariant, const scrndesc& style);

struct genimgrow {
  builderfn pfnBuild;  // null: derived from the parent variant
  uint32_t uParent;
  uint32_t uTransform;
};

// A filled triangle, drawn at double size as one-pixel lines from the apex
// to every point of the base and reduced with filtering.
void BuildArrow(gfxdc& out, uint32_t uVariant, const scrndesc& style) {
  const bool bSwap = (uVariant & 4) != 0;
  const int32_t cw = static_cast<int32_t>(style.m_uCellW);
  const int32_t ch = static_cast<int32_t>(style.m_uCellH);
  const int32_t c0 = bSwap ? ch : cw;  // across the base
  const int32_t c1 = bSwap ? cw : ch;
  if (c0 <= 0 || c1 <= 0) return;
  int32_t b = c0 / 2;
  if (b % 2 == 0) b -= 1;
  if (b < 1) return;
  const int32_t H = static_cast<int32_t>(static_cast<int64_t>(c1) * 214 * b / (static_cast<int64_t>(c0) * 128)) + 1;
  const int32_t H2 = H & ~1;
  gfxdc scratch;
  if (!scratch.TryResize(bSwap ? H2 : 2 * b, bSwap ? 2 * b : H2)) return;
  if (!out.TryResize(bSwap ? H / 2 : b, bSwap ? b : H / 2)) return;
  scratch.SetBgColorOp(0x00000000, GFXMOV);
  rect rAll = scratch.GetBounds();
  scratch.FillRect(rAll);
  scratch.SetFgColorOp(0xFF000000, GFXMOV);
  const bool bFar = bSwap ? (uVariant & 1) != 0 : (uVariant & 2) != 0;
  const int32_t a = bFar ? H2 - 2 : 1;  // apex row (column when swapped)
  const int32_t e = bFar ? 0 : H2 - 1;  // base row
  for (int32_t k = 1; k <= b - 1; ++k) {
    if (bSwap)
      scratch.Line(a, b - 1, e, k);
    else
      scratch.Line(b - 1, a, k, e);
  }
  for (int32_t k = b; k <= 2 * b - 2; ++k) {
    if (bSwap)
      scratch.Line(a, b, e, k);
    else
      scratch.Line(b, a, k, e);
  }
  rect rSrc = scratch.GetBounds();
  rect rDst = out.GetBounds();
  out.Blit(GFXMOV | GFXSTRETCH, scratch, rSrc, rDst, 255);
}

// Kind 0, the arrow, by orientation word: 0 up, 2 down (flipped), 4 left,
// 5 right (mirrored); the others share one of these.
const genimgrow ARROW_ROWS[8] = {
    {BuildArrow, 0, 0}, {nullptr, 0, 0},        {nullptr, 0, GFXFLIPY}, {nullptr, 2, 0},
    {BuildArrow, 4, 0}, {nullptr, 4, GFXFLIPX}, {nullptr, 4, 0},        {nullptr, 5, 0},
};

std::vector<genimgentry> vGenImages;

gfxdc* TakeSlot(uint32_t uKind, uint32_t uVariant, const scrndesc* pStyle) {
  for (genimgentry& e : vGenImages)
    if (!e.pStyle) {
      e = genimgentry{uKind, uVariant, pStyle, new gfxdc()};
      return e.pImage;
    }
  vGenImages.push_back(genimgentry{uKind, uVariant, pStyle, new gfxdc()});
  return vGenImages.back().pImage;
}

gfxdc* Build(uint32_t uKind, uint32_t uVariant, const scrndesc* pStyle, uint32_t uDepth) {
  for (const genimgentry& e : vGenImages)
    if (e.pStyle == pStyle && e.uKind == uKind && e.uVariant == uVariant) return e.pImage;
  const genimgrow& row = ARROW_ROWS[uVariant & 7];
  if (row.pfnBuild) {
    gfxdc* pImage = TakeSlot(uKind, uVariant & 7, pStyle);
    row.pfnBuild(*pImage, uVariant & 7, *pStyle);
    return pImage;
  }
  // A row whose parent is itself (or a chain that never reaches a builder)
  // gives an empty image.
  gfxdc* pParent = row.uParent != (uVariant & 7) && uDepth < 8 ? Build(uKind, row.uParent, pStyle, uDepth + 1) : nullptr;
  gfxdc* pImage = TakeSlot(uKind, uVariant & 7, pStyle);
  if (!pParent) return pImage;
  const uint32_t uOp = row.uTransform & 0xE0;
  if (uOp == 0) {
    *pImage = *pParent;
    return pImage;
  }
  const int32_t pw = static_cast<int32_t>(pParent->GetWidth());
  const int32_t ph = static_cast<int32_t>(pParent->GetHeight());
  uint32_t uBlit = uOp;
  bool bOk;
  if (uOp == 0x20 || uOp == 0x60) {
    const int32_t s0 = static_cast<int32_t>(pStyle->m_auScale[0]);
    const int32_t s1 = static_cast<int32_t>(pStyle->m_auScale[1]);
    if (s0 <= 0 || s1 <= 0) return pImage;
    bOk = pImage->TryResize(ph * s0 / s1, pw * s1 / s0);
    uBlit |= GFXSTRETCH;
  } else {
    bOk = pImage->TryResize(pw, ph);
  }
  if (!bOk) return pImage;
  rect rSrc = pParent->GetBounds();
  rect rDst = pImage->GetBounds();
  pImage->Blit(uBlit, *pParent, rSrc, rDst, 255);
  return pImage;
}

}  // namespace

gfxdc* Lookup(uint32_t uKind, uint32_t uVariant, const scrndesc* pStyle) {
  // Only the arrow exists; any other kind is looked up as one.
  return Build(uKind, uVariant & 7, pStyle, 0);
}

void PurgeStyle(const scrndesc* pStyle) {
  size_t n = 0;
  for (size_t i = 0; i < vGenImages.size(); ++i) {
    if (vGenImages[i].pStyle == pStyle)
      delete vGenImages[i].pImage;
    else
      vGenImages[n++] = vGenImages[i];
  }
  vGenImages.resize(n);
}

void Flush() {
  for (genimgentry& e : vGenImages) delete e.pImage;
  vGenImages.clear();
}

uint32_t GetCount() { return static_cast<uint32_t>(vGenImages.size()); }

}  // namespace genimg
