// Image file loading: finds the bytes a descriptor names (a plain file, an
// item of a package file or a resource of the program's own package),
// decodes PNG or TGA into premultiplied ARGB and hands the canvas over.
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <wctype.h>

#include <new>

#include "base/filesys.h"
#include "base/latin1str.h"
#include "base/os.h"
#include "base/pkgcache.h"
#include "base/util.h"
#include "base/utf8str.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "base/xpathstr.h"
#include "gfx/blend.h"
#include "images.h"
#include "images_tga.h"

namespace {

char* vpszOwnPackage = nullptr;

// Owns what one load has open, released on every return.
struct loadstate {
  // The arrays must come from new[], since the destructor uses delete[]. Fields a load never
  // reached stay null.
  char* pszPath = nullptr;
  uint8_t* pBytes = nullptr;
  uint32_t uBytes = 0;
  FILE* pFile = nullptr;
  ~loadstate() {
    delete[] pszPath;
    delete[] pBytes;
    if (pFile) fclose(pFile);
  }
};

void Say(const imgdecodebuf& buf, const char* pszText) {
  if (buf.bVerbose) {
    fputs(pszText, stdout);
    // Flushed because a load prints its line in pieces, so the file's name shows before its result
    // is known.
    fflush(stdout);
  }
}

// Type from a file name's extension, compared in lower case; 0 for none.
uint8_t TypeFromName(const wchar_t* pszName) {
  widestr ext = util::GetExtension(pszName);
  widestr lower;
  for (const wchar_t* p = ext.c_str(); *p; ++p) {
    wchar_t c[2] = {static_cast<wchar_t>(towlower(static_cast<wint_t>(*p))), 0};
    lower += c;
  }
  if (lower == L"png") return IMGTYPE_PNG;
  if (lower == L"tga") return IMGTYPE_TGA;
  return 0;
}

// Works in two stages: the header gives the size, then the pixels go into the thread's buffer, are
// premultiplied in place and are turned into a new canvas. The result is assigned last, so an
// earlier failure leaves it untouched.
bool DecodePng(gfxdc& result, const uint8_t* pData, uint32_t uSize, imgdecodebuf& buf) {
  uint32_t uStart = os::GetTimeMs();
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, pData, uSize)) {
    Say(buf, "Error reading\n");
    return false;
  }
  // Sizes are bounded before anything is allocated for them.
  if (image.width == 0 || image.height == 0 || image.width > IMG_MAX_SIDE || image.height > IMG_MAX_SIDE) {
    png_image_free(&image);
    Say(buf, "Error reading\n");
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  uint32_t uWidth = image.width, uHeight = image.height;
  uint32_t uPixels = (uWidth * uHeight) & 0x3FFFFFFF;
  // The buffer is kept for later images and replaced only when it is too small. Its old pixels are
  // not needed, so it is freed before the larger one is allocated. A failed allocation sets the
  // capacity to 0, so the next load tries again.
  if (uPixels > buf.uCapacity) {
    delete[] buf.puPixels;
    buf.puPixels = new (std::nothrow) uint32_t[uPixels];
    buf.uCapacity = buf.puPixels ? uPixels : 0;
    if (!buf.puPixels) {
      png_image_free(&image);
      Say(buf, "Mem error\n");
      return false;
    }
  }
  if (!png_image_finish_read(&image, nullptr, buf.puPixels, 0, nullptr)) {
    png_image_free(&image);
    Say(buf, "Mem error\n");
    return false;
  }
  // B, G, R, A bytes: one little-endian 0xAARRGGBB word per pixel.
  uint8_t* pb = reinterpret_cast<uint8_t*>(buf.puPixels);
  for (uint32_t i = 0; i < uPixels; ++i, pb += 4) {
    uint32_t a = pb[3];
    uint32_t b = pb[0], g = pb[1], r = pb[2];
    // Multiplying by 65793 and shifting by 24 divides by 255 with rounding: 200 at alpha 128 is
    // 25600, which gives 100. The largest product still fits in 32 bits. Opaque pixels would not
    // change, so they are skipped.
    if (a < 255) {
      b = (b * a * 65793u + 0x800000u) >> 24;
      g = (g * a * 65793u + 0x800000u) >> 24;
      r = (r * a * 65793u + 0x800000u) >> 24;
    }
    buf.puPixels[i] = a << 24 | r << 16 | g << 8 | b;
  }
  // Image files are stored turned the other way: a quarter turn clockwise
  // makes the canvas as wide as the file is high.
  gfxdc src(buf.puPixels, uWidth, uHeight, static_cast<int32_t>(uWidth));
  // The destination has its sides swapped: a file 320 wide and 480 high gives a canvas 480 wide
  // and 320 high.
  gfxdc turned;
  if (!turned.TryResize(static_cast<int32_t>(uHeight), static_cast<int32_t>(uWidth))) {
    Say(buf, "Mem error\n");
    return false;
  }
  rect rSrc{0, 0, uWidth, uHeight};
  rect rDst{0, 0, uHeight, uWidth};
  turned.Blit(GFXMOV | GFXROT90, src, rSrc, rDst, 255);
  result = turned;
  if (buf.bVerbose) {
    printf("Done %ums\n", static_cast<unsigned>(os::GetElapsedMs(uStart)));
    fflush(stdout);
  }
  return true;
}

// The size is read first so that the canvas can be allocated with TryResize, whose failure is
// reported as a memory error. A file that breaks off midway leaves result unchanged, since it is
// assigned at the end.
bool DecodeTga(gfxdc& result, tgadataaccess& source, imgdecodebuf& buf) {
  uint32_t uStart = os::GetTimeMs();
  tgareader rd;
  uint32_t uWidth = 0, uHeight = 0;
  if (!tga::Open(rd, source, uWidth, uHeight)) {
    Say(buf, "Error reading\n");
    return false;
  }
  gfxdc image;
  if (!image.TryResize(static_cast<int32_t>(uWidth), static_cast<int32_t>(uHeight))) {
    Say(buf, "Mem error\n");
    return false;
  }
  if (!tga::Decode(rd, image, false, source, nullptr, nullptr)) {
    Say(buf, "Error reading\n");
    return false;
  }
  result = image;
  if (buf.bVerbose) {
    printf("Done %ums\n", static_cast<unsigned>(os::GetElapsedMs(uStart)));
    fflush(stdout);
  }
  return true;
}

// Every type other than PNG is decoded as TGA, so callers must rule out unknown types first.
bool DecodeBytes(gfxdc& result, uint8_t uType, const uint8_t* pData, uint32_t uSize, imgdecodebuf& buf) {
  if (uType == IMGTYPE_PNG) return DecodePng(result, pData, uSize, buf);
  TGAMemAccess source(pData, uSize);
  return DecodeTga(result, source, buf);
}

// Looks the resource up in item 0 (the XML index) of the own package.
bool FindResource(const char* pszPath, const widestr& name, uint32_t& uItem, uint8_t& uType, imgdecodebuf& buf) {
  uint8_t* pIndex = nullptr;
  uint32_t uIndexSize = 0;
  if (!pkgcache::ReadItem(pszPath, 0, pIndex, uIndexSize)) return false;
  xpathdoc* pDoc = xpathdoc::FromMemory(pIndex, uIndexSize);
  delete[] pIndex;
  if (!pDoc) return false;
  // The name is quoted as an XPath literal so that quote marks in it cannot end the string early.
  widestr expr = widestr(L"/archive/resources/resource[@name=") + xpath::QuoteLiteral(name.c_str()) + L"]";
  widestr idx, type;
  bool bFound = pDoc->GetText(xpathstr(expr + L"/@idx"), idx) && idx.GetLength() > 0;
  pDoc->GetText(xpathstr(expr + L"/@type"), type);
  delete pDoc;
  uint32_t uIdx = 0;
  // The item number is range-checked before it is narrowed.
  if (!bFound || !util::ParseULong(idx.c_str(), uIdx) || uIdx > 0xFFFF) return false;
  uItem = uIdx;
  if (type == L"image/png") {
    uType = IMGTYPE_PNG;
  } else if (type == L"image/tga") {
    uType = IMGTYPE_TGA;
  } else {
    Say(buf, "Archive contains invalid type ");
    uType = 0;
  }
  return true;
}

}  // namespace

namespace images {

void SetOwnPackagePath(const char* pszPath) {
  delete[] vpszOwnPackage;
  vpszOwnPackage = nullptr;
  if (pszPath) {
    vpszOwnPackage = new char[strlen(pszPath) + 1];
    strcpy(vpszOwnPackage, pszPath);
  }
}

bool IsBareName(const wchar_t* pszName) {
  if (!pszName || !*pszName) return false;
  if (wcscmp(pszName, L".") == 0 || wcscmp(pszName, L"..") == 0) return false;
  return wcschr(pszName, L'/') == nullptr;
}

bool IsSubFolder(const wchar_t* pszFolder) {
  if (!pszFolder || !*pszFolder) return false;
  const wchar_t* pStep = pszFolder;
  for (const wchar_t* p = pszFolder;; ++p) {
    if (*p != L'/' && *p != 0) continue;
    // A step ends at each slash and at the final NUL, so "/a", "a//b" and "a/" all contain an
    // empty step and are refused, while "a/b" passes.
    const size_t uLen = static_cast<size_t>(p - pStep);
    if (uLen == 0 || (uLen == 1 && pStep[0] == L'.') || (uLen == 2 && pStep[0] == L'.' && pStep[1] == L'.'))
      return false;
    if (*p == 0) return true;
    pStep = p + 1;
  }
}

// The zero capacity makes the next DecodePng allocate afresh, so the buffer can be used again
// afterwards.
void FreeDecodeBuf(imgdecodebuf& buffer) {
  delete[] buffer.puPixels;
  buffer.puPixels = nullptr;
  buffer.uCapacity = 0;
}

// Picks one of three sources: the own package for kind 13, else a package item when uEntry is not
// 0, else a plain file. Each settles the type its own way: from the index (or failing that the
// name), from the descriptor, or from the file extension.
bool LoadImageFile(gfxdc& result, const imgdesc& desc, const wchar_t* pszFolder, imgdecodebuf& buf) {
  if (pszFolder && !*pszFolder) pszFolder = nullptr;
  loadstate st;
  if (desc.uDirKind == FSDIR_EXE && vpszOwnPackage) {
    st.pszPath = new (std::nothrow) char[strlen(vpszOwnPackage) + 1];
    if (st.pszPath) strcpy(st.pszPath, vpszOwnPackage);
  } else {
    st.pszPath = filesys::NewPath(desc.uDirKind, pszFolder, desc.name.c_str(), false);
  }
  if (!st.pszPath) return false;

  if (desc.uDirKind == FSDIR_EXE) {
    if (buf.bVerbose) {
      printf("Loading %s/%ls/%ls: ", st.pszPath, pszFolder ? pszFolder : L"", desc.name.c_str());
      fflush(stdout);
    }
    // The index lists resources by folder and name joined with a slash: folder "menu" and name
    // "a.png" look up "menu/a.png". Without a folder the key begins with the slash.
    widestr name = widestr(pszFolder ? pszFolder : L"") + L"/" + desc.name;
    uint32_t uItem = 0;
    uint8_t uType = 0;
    if (!FindResource(st.pszPath, name, uItem, uType, buf)) {
      Say(buf, "Cannot open\n");
      return false;
    }
    if (uType == 0) uType = TypeFromName(desc.name.c_str());
    if (uType == 0) {
      Say(buf, "Invalid type\n");
      return false;
    }
    if (!pkgcache::ReadItem(st.pszPath, uItem, st.pBytes, st.uBytes)) {
      Say(buf, "Cannot open\n");
      return false;
    }
    return DecodeBytes(result, uType, st.pBytes, st.uBytes, buf);
  }

  // Names from documents and packages become file names: only bare names.
  bool bSafe = IsBareName(desc.name.c_str()) && (!pszFolder || IsSubFolder(pszFolder));
  if (desc.uEntry != 0) {
    if (buf.bVerbose) {
      printf("Loading %s/%u: ", st.pszPath, static_cast<unsigned>(desc.uEntry));
      fflush(stdout);
    }
    // The name here is that of the package file, so its extension says nothing about the item; the
    // type has to come from the descriptor.
    if (desc.uType != IMGTYPE_PNG && desc.uType != IMGTYPE_TGA) {
      Say(buf, "Invalid type\n");
      return false;
    }
    if (!bSafe || !pkgcache::ReadItem(st.pszPath, desc.uEntry, st.pBytes, st.uBytes)) {
      Say(buf, "Cannot open\n");
      return false;
    }
    return DecodeBytes(result, desc.uType, st.pBytes, st.uBytes, buf);
  }

  if (buf.bVerbose) {
    printf("Loading %s: ", st.pszPath);
    fflush(stdout);
  }
  uint8_t uType = TypeFromName(desc.name.c_str());
  if (uType == 0) {
    Say(buf, "Invalid type\n");
    return false;
  }
  st.pFile = bSafe ? fopen(st.pszPath, "rb") : nullptr;
  if (!st.pFile) {
    Say(buf, "Cannot open\n");
    return false;
  }
  // TGA is decoded straight from the file in small windows. This must stay ahead of the size
  // measurement below, because Init expects the file at its start.
  if (uType == IMGTYPE_TGA) {
    TGABufferedAccess source;
    source.Init(st.pFile);
    return DecodeTga(result, source, buf);
  }
  long lSize = -1;
  if (fseek(st.pFile, 0, SEEK_END) == 0) lSize = ftell(st.pFile);
  if (lSize < 0 || fseek(st.pFile, 0, SEEK_SET) != 0) {
    Say(buf, "Cannot open\n");
    return false;
  }
  // A PNG of the largest side at full size stays far below this; anything
  // bigger is not read into memory.
  st.pBytes = static_cast<unsigned long>(lSize) <= 0x4000000ul ? new (std::nothrow) uint8_t[lSize ? lSize : 1]
                                                               : nullptr;
  if (!st.pBytes) {
    Say(buf, "Mem Error\n");
    return false;
  }
  st.uBytes = static_cast<uint32_t>(lSize);
  if (fread(st.pBytes, 1, st.uBytes, st.pFile) != st.uBytes) {
    Say(buf, "Cannot open\n");
    return false;
  }
  return DecodePng(result, st.pBytes, st.uBytes, buf);
}

}  // namespace images
