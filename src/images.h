// The image library: built-in menu images, plain arrays and the brand and
// flavour image sets. Until the library exists this unit only records the
// descriptor and reference calls made to it (images::seam).
#pragma once

#include <stdint.h>

#include <vector>

#include "base/widestr.h"

// Image categories, one bit each; masks combine them.
constexpr uint32_t IMGCAT_BRAND_GFX = 0x1;
constexpr uint32_t IMGCAT_MENU = 0x2;
constexpr uint32_t IMGCAT_FLAGS = 0x4;
constexpr uint32_t IMGCAT_CUSTOM = 0x8;
constexpr uint32_t IMGCAT_FLAVOR_GFX = 0x10;
constexpr uint32_t IMGCAT_BACKGROUND = 0x20;
constexpr uint32_t IMGCAT_BRAND_PRESSGFX = 0x40;
constexpr uint32_t IMGCAT_BRAND_OUTGFX = 0x80;
constexpr uint32_t IMGCAT_BRAND_NUTGFX = 0x100;
constexpr uint32_t IMGCAT_BRAND_EXTRA = 0x200;
constexpr uint32_t IMGCAT_FLAVOR_PRESSGFX = 0x400;
constexpr uint32_t IMGCAT_FLAVOR_OUTGFX = 0x800;
constexpr uint32_t IMGCAT_FLAVOR_NUTGFX = 0x1000;
constexpr uint32_t IMGCAT_BRAND_MENUGFX = 0x2000;
constexpr uint32_t IMGCAT_FLAVOR_MENUGFX = 0x4000;
constexpr uint32_t IMGCAT_ALL = 0x7FFF;

namespace images {

// Entry uIndex of a plain array (IMGCAT_CUSTOM or IMGCAT_FLAGS) names a plain
// file of the category's folder; the empty name means no image.
void SetImage(uint32_t uCategory, uint32_t uIndex, const widestr& name);
// The same with a full descriptor: folder kind, package item (0 none), type.
void SetImageEx(uint32_t uCategory, uint32_t uIndex, uint8_t uDirKind, const widestr& name, uint16_t uEntry,
                uint8_t uType);

// Reference counts of the image-set entries of every set in the mask.
void AddRef(uint32_t uMask, uint32_t uIndex);
void Release(uint32_t uMask, uint32_t uIndex);
void ClearRefCounts(uint32_t uMask);

namespace seam {

enum : uint32_t { SETIMAGE, SETIMAGEEX, ADDREF, RELEASE, CLEARREFCOUNTS };

struct call {
  uint32_t uKind;      // one of the values above
  uint32_t uCategory;  // category or mask
  uint32_t uIndex;
  uint32_t uDirKind;
  widestr name;
  uint32_t uEntry;
  uint32_t uType;
};

std::vector<call>& Calls();
void Clear();
// Sum of AddRef minus Release calls for (mask, index) since the last
// ClearRefCounts naming a mask that covers it.
int RefCount(uint32_t uMask, uint32_t uIndex);

}  // namespace seam
}  // namespace images
