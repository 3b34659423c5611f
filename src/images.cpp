/*
 * Keeps the pictures of the menus, flags, custom images, background and eleven image sets, and
 * loads them from files. Setters only record descriptors; Reload later decodes what changed on the
 * calling thread, and whatever cannot be loaded shows vPlaceholder. RequestImage instead runs a
 * single background job whose result Tick hands over. Init comes first, then CreateSets and the
 * setters, and StartLoading carries out the reloads gathered until then. Shutdown ends a running
 * job before it frees what the job uses.
 */
#include "images.h"

#include <stdio.h>
#include <syslog.h>
#include <wctype.h>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/osthread.h"
#include "base/phrasetable.h"
#include "base/util.h"
#include "cfglocale.h"
#include "gfx/blend.h"
#include "pages.h"
#include "winman/notifycode.h"

namespace {

// The position is the index into vMenuImages and vMenuImageLang. The first IMG_MENU_RESOURCES
// names are read from FSDIR_EXE and the rest from FSDIR_IMAGES, so moving a name can also change
// its folder.
const wchar_t* const vMenuImageNames[IMG_MENU_COUNT] = {
    L"menu/up.png", L"menu/dn.png", L"menu/lt.png", L"menu/rt.png", L"menu/pc_fill.png", L"menu/pc_settle.png",
    L"menu/pc_topoff.png", L"menu/puck.png", L"menu/puck_border.png", L"menu/unusedv.png", L"menu/sym_dn_b.png",
    L"menu/sym_up_g.png", L"menu/sym_ex_r.png", L"menu/pwdmask.png", L"menu/sym_check.png",
    L"menu/sym_check_no.png", L"menu/notouch.png", L"menu/novalve.png", L"menu/lowco2.png",
    L"menu/puck_facem.png", L"menu/soda.png", L"menu/water.png", L"menu/midcarb.png", L"menu/undo.png",
    L"menu/cchoose_arrow.png", L"menu/SOConnect.png", L"menu/SONoConnect.png", L"size_s.png", L"size_m.png",
    L"size_l.png", L"size_x.png", L"size_pc.png", L"soda.png", L"water.png", L"size_s_a.png", L"size_m_a.png",
    L"size_l_a.png", L"size_x_a.png", L"size_pc_a.png", L"size_s_o.png", L"size_m_o.png", L"size_l_o.png",
    L"size_x_o.png", L"size_pc_o.png", L"soda_a.png", L"soda_o.png", L"water_a.png", L"water_o.png", L"pour.png",
    L"pour_a.png", L"pour_o.png", L"size_p.png", L"size_p_a.png", L"size_p_o.png", L"size_c.png",
    L"size_c_a.png", L"size_c_o.png", L"cursor.png", L"nutswitch.png", L"nutswitch_a.png", L"ncarbsel.png",
    L"ncarbsel_a.png", L"ncarbsel_o.png", L"carbsel.png", L"carbsel_a.png", L"carbsel_o.png",
    L"midcarbsel.png", L"midcarbsel_a.png", L"midcarbsel_o.png", L"noflavor.png", L"noflavor_a.png",
    L"noflavor_o.png",
};

// The eleven sets in creation and reload order.
const uint32_t vImgSetMask[IMG_SET_COUNT] = {0x2000, 0x1, 0x40, 0x80, 0x100, 0x200,
                                             0x4000, 0x10, 0x400, 0x800, 0x1000};
// A value other than 0 makes the set a menuimgset that borrows missing pictures from that
// category: 0x2000 borrows from 0x1, and 0x4000 from 0x10. All three tables share one index.
const uint32_t vImgSetSource[IMG_SET_COUNT] = {0x1, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0};
const uint8_t vImgSetDir[IMG_SET_COUNT] = {FSDIR_BRANDIMAGES,  FSDIR_BRANDIMAGES,  FSDIR_BRANDIMAGES,
                                           FSDIR_BRANDIMAGES,  FSDIR_BRANDIMAGES,  FSDIR_BRANDIMAGES,
                                           FSDIR_FLAVORIMAGES, FSDIR_FLAVORIMAGES, FSDIR_FLAVORIMAGES,
                                           FSDIR_FLAVORIMAGES, FSDIR_FLAVORIMAGES};

// The record handed to the loader thread. While vLoadRequest is set the thread may be reading and
// writing it, so other code leaves it alone until the job has ended.
struct loadjob {
  imgdesc desc;
  gfxdc result;
  const wchar_t* pszFolder = nullptr;
  imgdecodebuf* pBuf = nullptr;
  imgtransform pfnTransform = nullptr;
};

gfxdc vMenuImages[IMG_MENU_COUNT];
// The language whose picture is held; -1 matches no language and forces a load.
int32_t vMenuImageLang[IMG_MENU_COUNT];
vppArray<imgentry>* vCustomImages = nullptr;
vppArray<imgentry>* vFlagImages = nullptr;
dynimgset* vImgSets[IMG_SET_COUNT] = {};
uint32_t vImgLangCount = 0;
gfxdc vPlaceholder;
gfxdc vBackground, vBackgroundNext;
widestr vBackgroundDir, vBackgroundName;
// 1 while vBackgroundNext holds a loaded picture that NextBackground has not yet handed out.
uint8_t vBackgroundReady = 0;
// The one request in flight, null when the loader is idle. It belongs to the requester and must
// live until bDone is set or CancelRequest returns.
imgrequest* vLoadRequest = nullptr;
osthread vLoaderThread;
loadjob vLoadJob;
// One buffer per thread, so that a reload can decode while the loader is working.
imgdecodebuf vDecodeBuf, vLoaderDecodeBuf;
uint8_t vLoadDeferred = 1;  // nothing loads before images::StartLoading
uint32_t vDeferredMask = 0;

void PostImagesEvent(uint32_t uMask) { pages::PostEvent(-1, notifycode::IMAGES, uMask & IMGCAT_ALL, 0); }

// Compares for equality, so a mask with several bits gives -1: 0x40 is position 2, 0x41 is none.
int SetPosition(uint32_t uCategory) {
  for (uint32_t i = 0; i < IMG_SET_COUNT; ++i)
    if (vImgSetMask[i] == uCategory) return static_cast<int>(i);
  return -1;
}

dynimgset* NewSet(uint32_t uPos) {
  if (vImgSetSource[uPos]) return new menuimgset(vImgSetSource[uPos]);
  return new dynimgset();
}

// Falls back to 0 when the language setting names a locale the sets were not created for.
uint32_t CurrentLocale() {
  uint32_t u = vCfgLocale.GetCurrentLocale();
  return u < vImgLangCount ? u : 0;
}

void SetImageOf(gfxdc& entry, const gfxdc& image) { entry = image; }

vppArray<imgentry>* ArrayOf(uint32_t uCategory) {
  if (uCategory == IMGCAT_CUSTOM) return vCustomImages;
  if (uCategory == IMGCAT_FLAGS) return vFlagImages;
  return nullptr;
}

// Only notes the change: the old picture stays until ReloadArray. Setting an equal descriptor
// leaves the entry alone and costs no reload.
void SetArrayImage(vppArray<imgentry>* pArray, uint32_t uIndex, const imgdesc& desc) {
  if (!pArray) return;
  vppArray<imgentry>& vLib = *pArray;
  if (!vLib[uIndex]) vLib[uIndex] = new imgentry;
  DBG_ASSERT(vLib[uIndex]);
  imgentry& e = *vLib[uIndex];
  if (e.desc == desc) return;
  e.desc = desc;
  e.bPending = 1;
}

void ReloadArray(vppArray<imgentry>* pArray) {
  if (!pArray) return;
  for (uint32_t i = 0; i < pArray->Count(); ++i) {
    imgentry* pEntry = (*pArray)[i];
    if (!pEntry || !pEntry->bPending) continue;
    if (pEntry->desc.name.GetLength() == 0 ||
        !images::LoadImageFile(*pEntry, pEntry->desc, nullptr, vDecodeBuf))
      SetImageOf(*pEntry, vPlaceholder);
    // Cleared after a failure too, so a missing file is not tried again until its descriptor
    // changes.
    pEntry->bPending = 0;
  }
}

// Tries the current language's folder, then that of language 0, then the placeholder. An image
// that fell back is marked 0: the next reload in language 3 tries folder 3 again but, on failure,
// keeps the picture it has instead of decoding the fallback once more.
void LoadMenuImages() {
  int32_t iLang = static_cast<int32_t>(vCfgLocale.GetCurrentLanguage());
  const wchar_t* pszFolder = vPhraseTable.GetLanguageCode(static_cast<uint32_t>(iLang));
  const wchar_t* pszFolder0 = vPhraseTable.GetLanguageCode(0);
  for (uint32_t i = 0; i < IMG_MENU_COUNT; ++i) {
    if (vMenuImageLang[i] == iLang) continue;
    imgdesc d;
    d.name = vMenuImageNames[i];
    d.uDirKind = i < IMG_MENU_RESOURCES ? FSDIR_EXE : FSDIR_IMAGES;
    if (images::LoadImageFile(vMenuImages[i], d, pszFolder, vDecodeBuf)) {
      vMenuImageLang[i] = iLang;
      continue;
    }
    if (vMenuImageLang[i] != 0 && !images::LoadImageFile(vMenuImages[i], d, pszFolder0, vDecodeBuf))
      vMenuImages[i] = vPlaceholder;
    vMenuImageLang[i] = 0;
  }
}

void DeleteSets() {
  for (dynimgset*& pSet : vImgSets) {
    delete pSet;
    pSet = nullptr;
  }
}

// The descriptor an asynchronous load reads: the current locale's, else
// locale 0's; null when both are empty.
const imgdesc* RequestDesc(imgsetentry& e) {
  uint32_t uLocale = CurrentLocale();
  if (uLocale < e.descs.size() && e.descs[uLocale].name.GetLength() > 0) return &e.descs[uLocale];
  if (!e.descs.empty() && e.descs[0].name.GetLength() > 0) return &e.descs[0];
  return nullptr;
}

// Completes a request without the loader thread; a request without a target is just marked done.
void AnswerNow(imgrequest* pRequest, const gfxdc& image) {
  if (pRequest->pTarget) *pRequest->pTarget = image;
  pRequest->bDone = 1;
}

// Returns at once while the job is still running. The transform runs here, on the calling thread,
// not on the loader. The record then lets go of the picture and the thread is released, which
// makes room for the next job.
void FinishLoad() {
  if (!vLoadRequest || !vLoaderThread.IsDone()) return;
  gfxdc* pTarget = vLoadRequest->pTarget;
  if (vLoaderThread.WaitResult() == 1) {
    if (pTarget) *pTarget = vLoadJob.pfnTransform ? vLoadJob.pfnTransform(vLoadJob.result) : vLoadJob.result;
  } else if (pTarget) {
    *pTarget = vPlaceholder;
  }
  imgrequest* pDone = vLoadRequest;
  vLoadRequest = nullptr;
  pDone->bDone = 1;
  vLoadJob.result = vPlaceholder;
  vLoaderThread.Release();
}

// Collects a finished job first, so its slot can be reused at once. False means another job is
// still running or the thread did not start; the request is then not marked done and the caller
// has to ask again.
bool StartJob(const imgdesc& desc, imgrequest* pRequest, imgtransform pfnTransform) {
  FinishLoad();
  if (vLoadRequest) return false;
  // The record is complete before Start, since the thread reads it from then on. The descriptor is
  // a copy, so resetting a set does not disturb a running job.
  vLoadRequest = pRequest;
  vLoadJob.desc = desc;
  vLoadJob.result = vPlaceholder;
  vLoadJob.pszFolder = nullptr;
  vLoadJob.pBuf = &vLoaderDecodeBuf;
  vLoadJob.pfnTransform = pfnTransform;
  if (vLoaderThread.Start(images::LoaderThread, &vLoadJob, nullptr) != 1) {
    vLoadRequest = nullptr;
    return false;
  }
  return true;
}

}  // namespace

// ---- image sets ----

dynimgset::dynimgset() {}

dynimgset::~dynimgset() {}

// Creates a missing entry with one empty descriptor per locale, so callers can count references
// before a name is set.
imgsetentry& dynimgset::Entry(uint32_t uIndex) {
  if (!vLib[uIndex]) {
    vLib[uIndex] = new imgsetentry;
    vLib[uIndex]->descs.resize(vImgLangCount);
  }
  DBG_ASSERT(vLib[uIndex]);
  return *vLib[uIndex];
}

// Counting loads nothing by itself; the count is read by ReloadSet when the set is on demand.
void dynimgset::AddRef(uint32_t uIdx) {
  imgsetentry& e = Entry(uIdx);
  ++e.uRefCnt;
}

// Needs an earlier AddRef for the index. The picture stays in memory until the next ReloadSet.
void dynimgset::Release(uint32_t uIdx) {
  DBG_ASSERT(vLib[uIdx]);
  DBG_ASSERT(vLib[uIdx]->uRefCnt);
  --vLib[uIdx]->uRefCnt;
}

void dynimgset::ClearRefCounts() {
  for (uint32_t i = 0; i < vLib.Count(); ++i)
    if (vLib[i]) vLib[i]->uRefCnt = 0;
}

// Tries the given locale, then locale 0, then the placeholder. e.loaded describes the picture
// held, so an unchanged file is not decoded again: with no name for locale 2, an already loaded
// locale 0 picture is simply kept.
void dynimgset::LoadEntry(uint32_t uIndex, uint32_t uLocale) {
  if (uIndex >= vLib.Count() || !vLib[uIndex]) return;
  imgsetentry& e = *vLib[uIndex];
  if (uLocale < e.descs.size()) {
    const imgdesc& d = e.descs[uLocale];
    if (d.name.GetLength() > 0) {
      if (d == e.loaded) return;
      if (images::LoadImageFile(e, d, nullptr, vDecodeBuf)) {
        e.loaded = d;
        return;
      }
    }
  }
  if (!e.descs.empty() && e.descs[0].name.GetLength() > 0) {
    const imgdesc& d0 = e.descs[0];
    if (d0 == e.loaded) return;
    if (images::LoadImageFile(e, d0, nullptr, vDecodeBuf)) {
      e.loaded = d0;
      return;
    }
  }
  SetImageOf(e, vPlaceholder);
  // With no name recorded as loaded, the next call tries the files again.
  e.loaded.name = widestr();
}

// The picture goes to the request's target and the set's own entry is left as it is. The
// descriptor is chosen by name alone, so a file that fails to load gives the placeholder without a
// try at locale 0.
bool dynimgset::Load(uint32_t uIndex, imgrequest* pRequest, imgtransform pfnTransform) {
  if (uIndex >= vLib.Count() || !vLib[uIndex]) {
    AnswerNow(pRequest, vPlaceholder);
    return true;
  }
  const imgdesc* pDesc = RequestDesc(*vLib[uIndex]);
  if (!pDesc) {
    AnswerNow(pRequest, vPlaceholder);
    return true;
  }
  return StartJob(*pDesc, pRequest, pfnTransform);
}

menuimgset::~menuimgset() {}

// An entry with a name of its own is loaded and scaled to a thumbnail; without one, the thumbnail
// is made from the source set's picture at the same index.
void menuimgset::LoadEntry(uint32_t uIndex, uint32_t uLocale) {
  imgsetentry& e = Entry(uIndex);
  bool bOwn = (uLocale < e.descs.size() && e.descs[uLocale].name.GetLength() > 0) ||
              (!e.descs.empty() && e.descs[0].name.GetLength() > 0);
  if (!bOwn) {
    e.loaded.name = widestr();
    dynimgset* pSource = images::GetSet(uSource);
    if (!pSource) {
      SetImageOf(e, vPlaceholder);
      return;
    }
    // The source picture is loaded first, because an on-demand source may hold only the
    // placeholder. If it is already loaded this costs no decoding.
    pSource->LoadEntry(uIndex, CurrentLocale());
    SetImageOf(e, images::ScaleTo100(images::GetSetImage(pSource, uIndex)));
    return;
  }
  // Compared after the load to tell a kept picture from a new one, so that a thumbnail is not
  // scaled twice.
  imgdesc before = e.loaded;
  dynimgset::LoadEntry(uIndex, uLocale);
  // A kept image is already a thumbnail; a newly loaded one is scaled.
  if (e.loaded.name.GetLength() > 0 && e.loaded == before) return;
  if (e.GetWidth() != 0 && e.GetHeight() != 0) SetImageOf(e, images::ScaleTo100(e));
}

// A file of its own is delivered with the caller's transform. A load passed on to the source set
// uses ScaleTo100 in its place.
bool menuimgset::Load(uint32_t uIndex, imgrequest* pRequest, imgtransform pfnTransform) {
  if (uIndex < vLib.Count() && vLib[uIndex]) {
    const imgdesc* pDesc = RequestDesc(*vLib[uIndex]);
    if (pDesc) return StartJob(*pDesc, pRequest, pfnTransform);
  }
  dynimgset* pSource = images::GetSet(uSource);
  if (pSource) return pSource->Load(uIndex, pRequest, images::ScaleTo100);
  AnswerNow(pRequest, images::GetImage(uSource, uIndex));
  return true;
}

namespace images {

void Init() {
  delete vCustomImages;
  delete vFlagImages;
  vCustomImages = new vppArray<imgentry>;
  vFlagImages = new vppArray<imgentry>;
  // Pointers are only cleared here; deleting sets is left to CreateSets, ResetCategories and
  // Shutdown.
  for (dynimgset*& pSet : vImgSets) pSet = nullptr;
  vImgLangCount = 0;
  vLoadRequest = nullptr;
  vBackgroundReady = 0;
  vDeferredMask = 0;
  vDecodeBuf = imgdecodebuf();
  vDecodeBuf.bVerbose = 1;
  vLoaderDecodeBuf = imgdecodebuf();
  for (int32_t& iLang : vMenuImageLang) iLang = -1;
  vLoadDeferred = 1;
}

// Starts with empty sets, so names must be set again afterwards. The locale count is stored first
// because entries take their size from it.
bool CreateSets(uint32_t uLocales) {
  DeleteSets();
  vImgLangCount = uLocales;
  for (uint32_t i = 0; i < IMG_SET_COUNT; ++i) vImgSets[i] = NewSet(i);
  for (dynimgset* pSet : vImgSets)
    if (!pSet) return false;
  return true;
}

// Drops names, pictures and reference counts of the chosen categories, so references obtained from
// GetImage for them end here. Before CreateSets the sets stay null.
void ResetCategories(uint32_t uMask) {
  if (uMask & IMGCAT_CUSTOM) {
    delete vCustomImages;
    vCustomImages = new vppArray<imgentry>;
  }
  if (uMask & IMGCAT_FLAGS) {
    delete vFlagImages;
    vFlagImages = new vppArray<imgentry>;
  }
  for (uint32_t i = 0; i < IMG_SET_COUNT; ++i) {
    if (!(uMask & vImgSetMask[i])) continue;
    delete vImgSets[i];
    vImgSets[i] = vImgLangCount ? NewSet(i) : nullptr;
  }
  PostImagesEvent(uMask);
}

// Before StartLoading the mask is only gathered: Reload(0x1) and Reload(0x40) become one pass with
// 0x41. Afterwards loading happens before the return, and the event is posted last, when the new
// pictures are in place.
void Reload(uint32_t uMask) {
  if (vLoadDeferred) {
    vDeferredMask |= uMask;
    return;
  }
  if (uMask & IMGCAT_CUSTOM) ReloadArray(vCustomImages);
  if (uMask & IMGCAT_FLAGS) ReloadArray(vFlagImages);
  for (uint32_t i = 0; i < IMG_SET_COUNT; ++i)
    if ((uMask & vImgSetMask[i]) && vImgSets[i]) ReloadSet(vImgSets[i]);
  if (uMask & IMGCAT_MENU) LoadMenuImages();
  PostImagesEvent(uMask);
}

void StartLoading() {
  // Cleared before the call, or Reload would only gather the mask again.
  vLoadDeferred = 0;
  Reload(vDeferredMask);
  vDeferredMask = 0;
}

// A finished background load reaches its requester through this call or the next StartJob, so it
// has to be called regularly.
void Tick() { FinishLoad(); }

void Shutdown() {
  // A job in flight owns the loader's buffer and job record until it ends;
  // its requester may be gone by now, so the result is dropped.
  if (vLoadRequest) CancelRequest(*vLoadRequest);
  DeleteSets();
  delete vCustomImages;
  delete vFlagImages;
  vCustomImages = vFlagImages = nullptr;
  for (gfxdc& image : vMenuImages) image = vPlaceholder;
  for (int32_t& iLang : vMenuImageLang) iLang = -1;
  vBackground = vPlaceholder;
  vBackgroundNext = vPlaceholder;
  vBackgroundReady = 0;
  FreeDecodeBuf(vDecodeBuf);
  FreeDecodeBuf(vLoaderDecodeBuf);
}

// Loads nothing. An unknown category, index or empty entry gives the shared placeholder, so
// callers must not draw into the result.
gfxdc& GetImage(uint32_t uCategory, uint32_t uIndex) {
  if (vppArray<imgentry>* pArray = ArrayOf(uCategory)) {
    if (uIndex >= pArray->Count() || !(*pArray)[uIndex]) return vPlaceholder;
    return *(*pArray)[uIndex];
  }
  int iPos = SetPosition(uCategory);
  if (iPos >= 0) return GetSetImage(vImgSets[iPos], uIndex);
  if (uCategory == IMGCAT_MENU) return uIndex < IMG_MENU_COUNT ? vMenuImages[uIndex] : vPlaceholder;
  if (uCategory == IMGCAT_BACKGROUND) return vBackground;
  return vPlaceholder;
}

// True means answered or started, with bDone telling which; false means the caller must try again.
// Categories outside the sets are answered at once from memory.
bool RequestImage(uint32_t uCategory, uint32_t uIndex, imgrequest& request) {
  int iPos = SetPosition(uCategory);
  if (iPos >= 0 && vImgSets[iPos]) return vImgSets[iPos]->Load(uIndex, &request, nullptr);
  AnswerNow(&request, GetImage(uCategory, uIndex));
  return true;
}

// Matches by address and does nothing for a request that is not in flight. It waits for the thread
// to end, then drops the result: the target is not written and bDone is not set.
void CancelRequest(const imgrequest& request) {
  if (vLoadRequest != &request) return;
  vLoaderThread.Wait();
  vLoadRequest = nullptr;
  vLoadJob.result = vPlaceholder;
  vLoaderThread.Release();
}

// Works for custom images and flags; other categories have no array and are ignored.
void SetImage(uint32_t uCategory, uint32_t uIndex, const widestr& name) {
  imgdesc d;
  d.name = name;
  d.uDirKind = uCategory == IMGCAT_FLAGS ? FSDIR_FLAGS : FSDIR_CUSTOM;
  SetArrayImage(ArrayOf(uCategory), uIndex, d);
}

void SetImageEx(uint32_t uCategory, uint32_t uIndex, uint8_t uDirKind, const widestr& name, uint16_t uEntry,
                uint8_t uType) {
  imgdesc d;
  d.name = name;
  d.uEntry = uEntry;
  d.uType = uType;
  d.uDirKind = uDirKind;
  SetArrayImage(ArrayOf(uCategory), uIndex, d);
}

// Describes the picture asked for, which may differ from the one held until the next Reload. The
// pointer lasts as long as the entry.
const imgdesc* GetImageDesc(uint32_t uCategory, uint32_t uIndex) {
  vppArray<imgentry>* pArray = ArrayOf(uCategory);
  if (!pArray || uIndex >= pArray->Count() || !(*pArray)[uIndex]) return nullptr;
  return &(*pArray)[uIndex]->desc;
}

// The same folder keeps its place in the sequence; a new one starts from its first picture and
// drops the prefetched one.
void SetBackgroundDir(const widestr& dir) {
  if (dir == vBackgroundDir) return;
  vBackgroundDir = dir;
  vBackgroundName = widestr();
  vBackgroundReady = 0;
}

// Picks the file that follows the last one in the order the folder is listed, wrapping to the
// first. With a, b, c and b last, the choice is c; after c nothing follows, so it is a. The first
// is also taken when the last file is gone.
void PrefetchBackground() {
  if (vBackgroundReady) return;
  // The sub-folder comes from a playlist: only folders below the
  // screen-saver folder, never a way out of it.
  bool bSafe = vBackgroundDir.GetLength() == 0 || IsSubFolder(vBackgroundDir.c_str());
  const wchar_t* pszDir = vBackgroundDir.GetLength() ? vBackgroundDir.c_str() : nullptr;
  filesysdiritt* pIt = bSafe ? filesys::OpenDir(filesys::GetPath(FSDIR_SCREENSAVER, pszDir, nullptr, false)) : nullptr;
  if (!pIt) {
    vBackgroundNext = gfxdc();
    vBackgroundName = widestr();
    return;
  }
  widestr first, choice, name;
  bool bDir = false, bSeen = false;
  while (pIt->Next(name, bDir)) {
    if (bDir) continue;
    widestr ext = util::GetExtension(name.c_str());
    widestr lower;
    for (const wchar_t* p = ext.c_str(); *p; ++p) {
      wchar_t c[2] = {static_cast<wchar_t>(towlower(static_cast<wint_t>(*p))), 0};
      lower += c;
    }
    if (!(lower == L"tga") && !(lower == L"png")) continue;
    if (first.GetLength() == 0) first = name;
    // Tested before the name comparison below, so the last file does not choose itself.
    if (bSeen && choice.GetLength() == 0) choice = name;
    if (name == vBackgroundName) bSeen = true;
  }
  delete pIt;
  if (choice.GetLength() == 0) choice = first;
  if (choice.GetLength() == 0) {
    vBackgroundNext = gfxdc();
    vBackgroundName = widestr();
    return;
  }
  imgdesc d;
  d.name = choice;
  d.uDirKind = FSDIR_SCREENSAVER;
  vBackgroundReady = LoadImageFile(vBackgroundNext, d, pszDir, vDecodeBuf) ? 1 : 0;
  // Remembered even when the load failed, so the next call moves past an unreadable file.
  vBackgroundName = choice;
}

// Uses the prefetched picture, or loads one now, which makes the caller wait for the decoding.
// Clearing the flag lets the next prefetch advance.
gfxdc& NextBackground() {
  if (!vBackgroundReady) PrefetchBackground();
  vBackgroundReady = 0;
  vBackground = vBackgroundNext;
  return vBackground;
}

// Counts the same index in each set of the mask: 0x2001 covers set 0x1 and the thumbnails that
// borrow from it. Release needs the same mask to balance it.
void AddRef(uint32_t uMask, uint32_t uIndex) {
  for (uint32_t i = 0; i < IMG_SET_COUNT; ++i)
    if ((uMask & vImgSetMask[i]) && vImgSets[i]) vImgSets[i]->AddRef(uIndex);
}

void Release(uint32_t uMask, uint32_t uIndex) {
  for (uint32_t i = 0; i < IMG_SET_COUNT; ++i)
    if ((uMask & vImgSetMask[i]) && vImgSets[i]) vImgSets[i]->Release(uIndex);
}

void ClearRefCounts(uint32_t uMask) {
  for (uint32_t i = 0; i < IMG_SET_COUNT; ++i)
    if ((uMask & vImgSetMask[i]) && vImgSets[i]) vImgSets[i]->ClearRefCounts();
}

// Writes only the descriptor; the picture changes at the next reload, when it differs from what is
// loaded. A locale at or above the count given to CreateSets is ignored.
void SetSetImage(uint32_t uCategory, uint32_t uLocale, uint32_t uIndex, uint8_t uDirKind, const widestr& name,
                 uint16_t uEntry, uint8_t uType) {
  int iPos = SetPosition(uCategory);
  if (iPos < 0 || !vImgSets[iPos] || uLocale >= vImgLangCount) return;
  imgsetentry& e = vImgSets[iPos]->Entry(uIndex);
  if (e.descs.size() < vImgLangCount) e.descs.resize(vImgLangCount);
  imgdesc& d = e.descs[uLocale];
  d.name = name;
  d.uEntry = uEntry;
  d.uType = uType;
  d.uDirKind = uDirKind;
}

void SetSetImageFile(uint32_t uCategory, uint32_t uLocale, uint32_t uIndex, const widestr& name) {
  int iPos = SetPosition(uCategory);
  if (iPos < 0) return;
  SetSetImage(uCategory, uLocale, uIndex, vImgSetDir[iPos], name, 0, 0);
}

gfxdc& GetSetImage(dynimgset* pSet, uint32_t uIndex) {
  if (!pSet || uIndex >= pSet->vLib.Count() || !pSet->vLib[uIndex]) return vPlaceholder;
  return *pSet->vLib[uIndex];
}

// In an on-demand set, entries without references go back to the placeholder, which lets go of
// their pictures. Clearing the loaded name makes them load again once they are referenced.
void ReloadSet(dynimgset* pSet) {
  if (!pSet) return;
  uint32_t uLocale = CurrentLocale();
  for (uint32_t i = 0; i < pSet->vLib.Count(); ++i) {
    imgsetentry* pEntry = pSet->vLib[i];
    if (!pEntry) continue;
    if (!pSet->bOnDemand || pEntry->uRefCnt > 0) {
      pSet->LoadEntry(i, uLocale);
    } else {
      SetImageOf(*pEntry, vPlaceholder);
      pEntry->loaded.name = widestr();
    }
  }
}

// Stretches the whole picture to 100 x 100 without keeping its proportions, so 200 x 50 is halved
// across and doubled down. The rects are locals because Blit may change them.
gfxdc ScaleTo100(const gfxdc& image) {
  gfxdc thumb;
  if (!thumb.TryResize(100, 100)) {
    syslog(LOG_ERR, "Mem error\n");
    return vPlaceholder;
  }
  rect rSrc = image.GetBounds();
  rect rDst{0, 0, 100, 100};
  thumb.Blit(GFXMOV | GFXSTRETCH, image, rSrc, rDst, 255);
  return thumb;
}

dynimgset* GetSet(uint32_t uCategory) {
  int iPos = SetPosition(uCategory);
  return iPos >= 0 ? vImgSets[iPos] : nullptr;
}

uint32_t GetLangCount() { return vImgLangCount; }

// Runs on the loader thread and works on the job record and its own decode buffer. FinishLoad
// takes exactly 1 as success.
int32_t LoaderThread(void* pJob) {
  loadjob& job = *static_cast<loadjob*>(pJob);
  return LoadImageFile(job.result, job.desc, job.pszFolder, *job.pBuf) ? 1 : 0;
}

}  // namespace images
