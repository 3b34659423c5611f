// The image library: every image the user interface draws, handed out by
// (category, index). It holds the 72 built-in menu images, two plain arrays
// (custom images and language flags), eleven reference-counted image sets of
// brand and flavour graphics (one file per locale) and the slideshow
// background. Whatever is missing is answered with one empty placeholder
// canvas, never with an error. Images load on the UI thread when a category
// is reloaded; one worker thread loads single requested images in the
// background while the main loop polls for their completion.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include <vector>

#include "base/widestr.h"
#include "gfx/gfxdc.h"
#include "library.h"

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

// Types of package items and resources.
constexpr uint8_t IMGTYPE_PNG = 1;
constexpr uint8_t IMGTYPE_TGA = 2;

constexpr uint32_t IMG_MENU_COUNT = 72;
constexpr uint32_t IMG_MENU_RESOURCES = 27;  // menu images 0 to 26 live in the program's own package
constexpr uint32_t IMG_SET_COUNT = 11;

// The identity of one image file: a plain file of a folder, an item of a
// package file, or (directory kind 13) a resource of the program's own
// package.
struct imgdesc {
  widestr name;         // empty = no image
  uint16_t uEntry = 0;  // item of the package file; 0 = not a package item
  uint8_t uType = 0;    // IMGTYPE_PNG or IMGTYPE_TGA, read for package items only
  uint8_t uDirKind = 0;

  bool operator==(const imgdesc& o) const {
    return uEntry == o.uEntry && uType == o.uType && uDirKind == o.uDirKind && name == o.name;
  }
  bool operator!=(const imgdesc& o) const { return !(*this == o); }
};

// Decode work buffer of one thread; grows only. Verbose: progress and error
// lines go to standard output.
struct imgdecodebuf {
  uint32_t* puPixels = nullptr;
  uint32_t uCapacity = 0;
  uint8_t bVerbose = 0;
};

// Plain-array entry: the image with the descriptor it is to show.
struct imgentry : gfxdc {
  imgdesc desc;
  uint8_t bPending = 0;  // the descriptor changed since the image was loaded
};

// A caller's request for one image, delivered into its own canvas.
struct imgrequest {
  gfxdc* pTarget = nullptr;
  uint8_t bDone = 0;  // 1 once the target holds the image or the placeholder
};

using imgtransform = gfxdc (*)(const gfxdc& image);

// Set entry: the image, one descriptor per locale, the file now loaded and
// the number of references.
struct imgsetentry : gfxdc {
  std::vector<imgdesc> descs;
  imgdesc loaded;
  uint32_t uRefCnt = 0;
};

class dynimgset {
 public:
  dynimgset();
  virtual ~dynimgset();
  dynimgset(const dynimgset&) = delete;
  dynimgset& operator=(const dynimgset&) = delete;

  // Asynchronous load of an entry into the request; false when the loader
  // is busy or cannot start.
  virtual bool Load(uint32_t uIndex, imgrequest* pRequest, imgtransform pfnTransform);
  // Synchronous load of an entry for a locale, falling back to locale 0.
  virtual void LoadEntry(uint32_t uIndex, uint32_t uLocale);

  // The entry at the index, created when missing.
  imgsetentry& Entry(uint32_t uIndex);
  void AddRef(uint32_t uIndex);
  void Release(uint32_t uIndex);
  void ClearRefCounts();

  vppArray<imgsetentry> vLib;
  uint8_t bOnDemand = 1;
};

// Thumbnail set: 100 x 100 images; an index without a file of its own shows
// the source set's image of the same index, scaled.
class menuimgset : public dynimgset {
 public:
  explicit menuimgset(uint32_t uSource) : uSource(uSource) {}
  ~menuimgset() override;

  bool Load(uint32_t uIndex, imgrequest* pRequest, imgtransform pfnTransform) override;
  void LoadEntry(uint32_t uIndex, uint32_t uLocale) override;

  uint32_t uSource;
};

namespace images {

void Init();
// Replaces all eleven sets by empty ones for that many locales.
bool CreateSets(uint32_t uLocales);
// Empties the plain arrays and sets of the mask and posts the images event.
void ResetCategories(uint32_t uMask);
// Reloads the categories of the mask and posts the images event; while
// loading is deferred it only collects the mask.
void Reload(uint32_t uMask);
void StartLoading();
// Once per main-loop pass: completes a finished background load.
void Tick();
void Shutdown();

// The image now held; the placeholder for anything missing.
gfxdc& GetImage(uint32_t uCategory, uint32_t uIndex);
// True when accepted: answered at once or a background load started.
bool RequestImage(uint32_t uCategory, uint32_t uIndex, imgrequest& request);
// Forgets a request whose owner goes away: a load in flight for it is
// waited for and its result dropped, so the request is never written again.
void CancelRequest(const imgrequest& request);

// Entry uIndex of a plain array (IMGCAT_CUSTOM or IMGCAT_FLAGS) names a plain
// file of the category's folder; the empty name means no image. Nothing is
// loaded before the next reload of the category.
void SetImage(uint32_t uCategory, uint32_t uIndex, const widestr& name);
// The same with a full descriptor: folder kind, package item (0 none), type.
void SetImageEx(uint32_t uCategory, uint32_t uIndex, uint8_t uDirKind, const widestr& name, uint16_t uEntry,
                uint8_t uType);
// The descriptor entry uIndex of a plain array is to show; null when the
// category has no plain array or the entry was never set.
const imgdesc* GetImageDesc(uint32_t uCategory, uint32_t uIndex);

// Slideshow: the sub-folder of the screen-saver folder, the prefetch of its
// next image and the switch to it.
void SetBackgroundDir(const widestr& dir);
void PrefetchBackground();
gfxdc& NextBackground();

// Reference counts of the image-set entries of every set in the mask.
void AddRef(uint32_t uMask, uint32_t uIndex);
void Release(uint32_t uMask, uint32_t uIndex);
void ClearRefCounts(uint32_t uMask);
// Descriptor of one locale of a set entry; the category names one set.
void SetSetImage(uint32_t uCategory, uint32_t uLocale, uint32_t uIndex, uint8_t uDirKind, const widestr& name,
                 uint16_t uEntry, uint8_t uType);
void SetSetImageFile(uint32_t uCategory, uint32_t uLocale, uint32_t uIndex, const widestr& name);
gfxdc& GetSetImage(dynimgset* pSet, uint32_t uIndex);
void ReloadSet(dynimgset* pSet);
gfxdc ScaleTo100(const gfxdc& image);
// The set of a category (one of the eleven masks), null when absent.
dynimgset* GetSet(uint32_t uCategory);
uint32_t GetLangCount();

// Loads the image a descriptor names into result (sharing the new buffer);
// on failure result is left as it was. folder lies between the kind's
// directory and the name; for kind 13 it is the resource name's first part.
bool LoadImageFile(gfxdc& result, const imgdesc& desc, const wchar_t* pszFolder, imgdecodebuf& buffer);
// Frees a decode buffer's memory.
void FreeDecodeBuf(imgdecodebuf& buffer);
// The file read as the program's own package (directory kind 13); null
// restores the program's executable. Host runs and tests point it at a
// package of their own.
void SetOwnPackagePath(const char* pszPath);
// A name that may become a file name: not empty, no "/", no NUL, not "."
// or "..".
bool IsBareName(const wchar_t* pszName);
// A folder below a directory kind: bare names joined by "/", none of them
// empty, "." or ".." (the slide folders of screen-saver playlists nest).
bool IsSubFolder(const wchar_t* pszFolder);

// The loader thread's entry (1 on success, 0 on failure).
int32_t LoaderThread(void* pJob);

}  // namespace images
