/*
 * Moves data between the machine and a USB stick, driven by one table in which the update items
 * come first and the save items follow. A tap goes from OnNotify to OnClick, which checks
 * permission, stick and source and then stores a code in m_uPending. Tick shows the wait text on
 * one pass and runs the item on the next, so the blocking work starts after the text is set. Run
 * picks the two paths and hands them to ReplaceFolder or ReplaceFile, which build a copy beside
 * the destination and swap it in by rename. Relayout clears the result texts and sets buttons and
 * icons afresh.
 */
#include "pages/datapg.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/filesys.h"
#include "base/phrasetable.h"
#include "base/pkgcache.h"
#include "base/xpathdoc.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "cmnctl/dlgmsgbox.h"
#include "gfx/bmpfont.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "pages/swupdatepg.h"
#include "pages/updatefinder.h"
#include "secure.h"
#include "ssman.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
// Parking place for a hidden button: y -500 plus the height of 300 ends at -200, above the top of
// the page.
const rect HIDDEN_RECT = {0, -500, 80, 300};

constexpr uint32_t PHRASE_TITLE = 199;
constexpr uint32_t PHRASE_UPDATE_HEAD = 11;
constexpr uint32_t PHRASE_SAVE_HEAD = 142;
constexpr uint32_t PHRASE_SOFTWARE = 9;
constexpr uint32_t PHRASE_SECURITY = 228;
constexpr uint32_t PHRASE_SECURITY_ASK = 229;
constexpr uint32_t PHRASE_ENABLE_BG = 247;
constexpr uint32_t PHRASE_UPDATE_WAIT = 111;
constexpr uint32_t PHRASE_SAVE_WAIT = 144;
constexpr uint32_t PHRASE_UPDATED = 106;
constexpr uint32_t PHRASE_SAVED = 143;
// Failure texts by result code 1 to 4.
constexpr uint32_t PHRASE_FAILED[4] = {107, 108, 109, 110};
// Without a stick: the column's heading over "Not found".
constexpr uint32_t PHRASE_TWO_LINES = 57, PHRASE_NOT_FOUND = 103;

constexpr uint32_t IMAGE_CHECK = 14;
constexpr uint32_t IMAGE_CROSS = 15;

constexpr uint32_t GREEN = 0xFF00FF00, RED = 0xFFFF0000, YELLOW = 0xFFFFFF00;
constexpr uint32_t BLACK = 0xFF000000, WHITE = 0xFFFFFFFF;

constexpr int32_t COLUMN_X = 809, ICON_X = 849, COLUMN_STEP = 90;
constexpr int32_t UPDATE_Y = 70, UPDATE_ICON_Y = 35;
constexpr int32_t SAVE_Y = 398, SAVE_ICON_Y = 733;
constexpr uint32_t BUTTON_W = 80, BUTTON_H = 300;
// Lies well above the update codes 1 to 7, so one number holds both the direction and the item.
constexpr uint32_t PENDING_SAVE = 200;

bool HasPermission(uint32_t uPerm) {
  const secureuser* pUser = secure::GetCurrentUser();
  // Without a current user the answer is no.
  return pUser && pUser->HasPermission(uPerm);
}

// The stick's settings are taken only when they parse as a settings document.
bool IsSettingsDoc(const char* pszPath) { return std::unique_ptr<xpathdoc>(cfgsetting::OpenDoc(pszPath)) != nullptr; }

int LoadSettings(datapg*) {
  vCfgSetting.Load();
  images::Reload(0x7FD1);
  return datares::OK;
}

// When the custom background is already on, its image is set and reloaded at once. Otherwise the
// user is asked, which needs a page: with a null pPage the question is left out and the result is
// still OK.
int LoadBackground(datapg* pPage) {
  if (vCfgSetting.GetCustBg()) {
    images::SetImage(IMGCAT_CUSTOM, 0, L"");
    images::SetImageEx(IMGCAT_CUSTOM, 0, FSDIR_DATAIMAGES, L"background.png", 0, 1);
    images::Reload(IMGCAT_CUSTOM);
  } else if (vCfgSetting.GetCustBgAvailable() && pPage) {
    pPage->AskBackground();
  }
  return datares::OK;
}

int LoadScreenSaver(datapg*) {
  ssman::RescanPlaylists();
  return datares::OK;
}

int LoadBrands(datapg*) {
  // The database is reset and filled before the valves and menu images are reloaded, so these two
  // steps run against the new brands.
  vBrandDb.Reset();
  cfgbranddb::LoadAll();
  vCfgSetting.ReloadValves();
  images::Reload(IMGCAT_BRAND_MENUGFX);
  return datares::OK;
}

int LoadFlavors(datapg*) {
  vFlavorDb.Reset();
  cfgflavordb::LoadAll();
  vCfgSetting.ReloadValves();
  images::Reload(IMGCAT_FLAVOR_MENUGFX);
  return datares::OK;
}

// The save actions bring the machine's own file up to date; Run then copies that file to the
// stick.
int SaveSettings(datapg*) { return vCfgSetting.Save() ? datares::OK : datares::FILE; }
int SaveSecurity(datapg*) { return secure::SaveSecurity() ? datares::OK : datares::FILE; }

bool CustBgAvailable() { return vCfgSetting.GetCustBgAvailable(); }

// Save items are counted from 0 but stand behind the update items, so save item 1 is table entry 7
// + 1 = 8.
const datapgitem& Item(uint32_t uItem, bool bSave) { return DATAPG_ITEMS[bSave ? DATAPG_UPDATE_COUNT + uItem : uItem]; }

// A folder that may be deleted or replaced: strictly below the machine's
// data folder (or the stick's root for a save), without a ".." step.
bool IsDataFolder(const char* pszPath, bool bOnUsb) {
  if (!pszPath || !*pszPath || strcmp(pszPath, "/") == 0) return false;
  const char* pszBase = filesys::GetPath(FSDIR_DATA, nullptr, nullptr, bOnUsb);
  if (!pszBase) return false;
  const size_t uBase = strlen(pszBase);
  // The slash test stops a sibling with the same beginning: with a base of /data, /data2/x is
  // refused, and so is /data/ because nothing follows the slash.
  if (uBase == 0 || strncmp(pszPath, pszBase, uBase) != 0 || pszPath[uBase] != '/' || !pszPath[uBase + 1])
    return false;
  // The search starts where the base ends, so the base itself may hold such a step. A name that
  // merely begins with two dots is refused as well.
  return strstr(pszPath + uBase, "/..") == nullptr;
}

// The suffix goes on the last path component, so the copy shares the destination's parent folder
// and rename can swap the two without moving data.
std::string Beside(const char* pszPath, const char* pszSuffix) { return std::string(pszPath) + pszSuffix; }

// The source folder is copied next to the destination, and only a complete
// copy replaces it: a copy that fails part-way (a stick pulled, say) leaves
// the old folder as it was.
int ReplaceFolder(const char* pszDst, const char* pszSrc, bool bDstOnUsb) {
  const std::string sNew = Beside(pszDst, ".new"), sOld = Beside(pszDst, ".old");
  // The two side names are checked as well as the destination, since they are deleted as whole
  // trees further down.
  if (!IsDataFolder(pszDst, bDstOnUsb) || !IsDataFolder(sNew.c_str(), bDstOnUsb) ||
      !IsDataFolder(sOld.c_str(), bDstOnUsb))
    return datares::REMOVE;
  // Remains of an interrupted run go first: a rename onto a folder that is not empty fails, and
  // old files would mix with the new copy.
  if (!filesys::DeleteTree(sNew.c_str()) || !filesys::DeleteTree(sOld.c_str())) return datares::REMOVE;
  if (!filesys::CopyTree(sNew.c_str(), pszSrc) || !filesys::IsDir(sNew.c_str())) {
    filesys::DeleteTree(sNew.c_str());
    return datares::FOLDER;
  }
  const bool bHadOld = filesys::IsDir(pszDst);
  // The old folder steps aside because rename cannot replace a folder that has contents. Until the
  // next rename succeeds there is no folder under the destination's name.
  if (bHadOld && rename(pszDst, sOld.c_str()) != 0) {
    filesys::DeleteTree(sNew.c_str());
    return datares::REMOVE;
  }
  if (rename(sNew.c_str(), pszDst) != 0) {
    // The new folder did not get its name, so the old one is moved back before the copy is
    // dropped.
    if (bHadOld) rename(sOld.c_str(), pszDst);
    filesys::DeleteTree(sNew.c_str());
    return datares::FOLDER;
  }
  // The new data is already in place here, so a leftover .old folder is logged and does not fail
  // the item. The next run tries to delete it again before copying.
  if (bHadOld && !filesys::DeleteTree(sOld.c_str())) syslog(LOG_WARNING, "Could not remove %s\n", sOld.c_str());
  // Open packages of the old folder are let go; the image sets are reloaded
  // by the item's action.
  pkgcache::Forget();
  return datares::OK;
}

// Waits until the file's data has reached the device. A read-only descriptor is enough, because
// fsync works on the file and not on what was written through this descriptor. An error from close
// counts as a failure too.
bool Flush(const char* pszPath) {
  const int fd = open(pszPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool bOk = fsync(fd) == 0;
  if (close(fd) != 0) bOk = false;
  return bOk;
}

// The same for one file: the copy beside the destination is checked, reaches
// the device and only then is renamed over it, so a copy that breaks off (a
// stick pulled, a full disk) or a file that is not what it should be leaves
// the old file as it was.
int ReplaceFile(const char* pszDst, const char* pszSrc, bool (*pfnValid)(const char*)) {
  const std::string sNew = Beside(pszDst, ".new");
  // The result is ignored, since usually there is no leftover copy to remove.
  unlink(sNew.c_str());
  int iRes = datares::OK;
  if (!filesys::CopyFile(sNew.c_str(), pszSrc) || !filesys::IsFile(sNew.c_str())) {
    iRes = datares::FILE;
  } else if (pfnValid && !pfnValid(sNew.c_str())) {
    // The copy is checked and not the source, so the bytes that passed are the ones that get
    // renamed into place.
    iRes = datares::INVALID;
  } else {
    // The new file keeps the access mode of the one it replaces, as a copy
    // over it would.
    struct stat st;
    // If the destination does not exist yet, the copy keeps the mode it was created with. The mask
    // 07777 passes on the permission, set-id and sticky bits without the file type.
    if (stat(pszDst, &st) == 0 && S_ISREG(st.st_mode)) chmod(sNew.c_str(), st.st_mode & 07777);
    // The flush must come before the rename. The other way round, a power cut could leave the
    // final name on a file whose data was never written.
    if (!Flush(sNew.c_str()) || rename(sNew.c_str(), pszDst) != 0) iRes = datares::FILE;
  }
  // Failures of the copy, check, flush and rename meet here, so no .new file is meant to stay
  // behind.
  if (iRes != datares::OK) unlink(sNew.c_str());
  return iRes;
}

}  // namespace

// The order matters: a row's index gives its button id and its place in the page's control arrays,
// and the first DATAPG_UPDATE_COUNT rows are the updates. A row names its place once; the side,
// stick or machine, is chosen when the path is built. The software row has neither folder nor
// file, because IsAvailable and OnClick treat it separately by its text number.
const datapgitem DATAPG_ITEMS[DATAPG_ITEM_COUNT] = {
    {FSDIR_INSTALL, nullptr, nullptr, false, true, FSDIR_DATA, nullptr, L"settings.xml", 141, SECURE_PERM_TECH,
     LoadSettings, nullptr, IsSettingsDoc},
    {FSDIR_INSTALL, nullptr, nullptr, false, true, FSDIR_DATA, nullptr, L"security.xml", PHRASE_SECURITY,
     SECURE_PERM_CFGALL, nullptr, nullptr, nullptr},
    {FSDIR_INSTALL, nullptr, nullptr, false, true, FSDIR_DATAIMAGES, nullptr, L"background.png", 6,
     SECURE_PERM_TECH, LoadBackground, CustBgAvailable, nullptr},
    {FSDIR_SCREENSAVER, nullptr, nullptr, true, false, FSDIR_INSTALL, nullptr, nullptr, 5, SECURE_PERM_SS,
     LoadScreenSaver, nullptr, nullptr},
    {FSDIR_BRANDS, nullptr, nullptr, true, false, FSDIR_INSTALL, nullptr, nullptr, 7, SECURE_PERM_TECH, LoadBrands,
     nullptr, nullptr},
    {FSDIR_FLAVORS, nullptr, nullptr, true, false, FSDIR_INSTALL, nullptr, nullptr, 8, SECURE_PERM_TECH,
     LoadFlavors, nullptr, nullptr},
    {FSDIR_INSTALL, nullptr, nullptr, false, false, FSDIR_DATA, nullptr, L"quorlo.update", PHRASE_SOFTWARE,
     SECURE_PERM_TECH, nullptr, nullptr, nullptr},
    {FSDIR_INSTALL, nullptr, nullptr, false, true, FSDIR_DATA, nullptr, L"settings.xml", 141, SECURE_PERM_TECH,
     SaveSettings, nullptr, nullptr},
    {FSDIR_INSTALL, nullptr, nullptr, false, true, FSDIR_DATA, nullptr, L"security.xml", PHRASE_SECURITY,
     SECURE_PERM_CFGALL, SaveSecurity, nullptr, nullptr},
};

datapg::datapg(myscrnman* pMan, swupdatepg* pUpdate)
    : controlstack(nullptr, false, PAGE_RECT),
      m_pMan(pMan),
      m_pUpdate(pUpdate),
      m_updateHead(pMan, pMan->GetOrientation(), this),
      m_saveHead(pMan, pMan->GetOrientation(), this),
      m_uPending(0),
      m_bUsbMounted(0),
      m_bPendingShown(0) {
  const uint32_t uOrient = pMan->GetOrientation();
  cmnctl::txtlabel* apHeads[2] = {&m_updateHead, &m_saveHead};
  const uint32_t auHeadText[2] = {PHRASE_UPDATE_HEAD, PHRASE_SAVE_HEAD};
  // The headings stand one column step to the right of the first item, 809 + 90 = 899, and share
  // the y and height of their column's buttons.
  const rect arHeads[2] = {{899, 70, 55, 300}, {899, 398, 55, 300}};
  for (uint32_t k = 0; k < 2; ++k) {
    apHeads[k]->SetFont(vFontMedium);
    apHeads[k]->SetPadV(12);
    apHeads[k]->SetWrap(false);
    apHeads[k]->SetAlign(BMPFONT_DRAW_C, BMPFONT_DRAW_BASE);
    apHeads[k]->SetPhrase(auHeadText[k]);
    apHeads[k]->SetRect(arHeads[k]);
  }
  for (uint32_t n = 0; n < DATAPG_ITEM_COUNT; ++n) {
    const bool bSave = n >= DATAPG_UPDATE_COUNT;
    // Entry 8, for example, is save item 1 and gets the id 300 + 1 = 301, which OnClick turns back
    // into the item.
    const int32_t iId = bSave ? DATAPG_SAVE_ID + static_cast<int32_t>(n - DATAPG_UPDATE_COUNT)
                              : DATAPG_UPDATE_ID + static_cast<int32_t>(n);
    m_apButtons[n] = new cmnctl::menubtn(pMan, uOrient, this, iId);
    m_apButtons[n]->SetPhrase(DATAPG_ITEMS[n].uText);
    m_apButtons[n]->SetFont(vFontMedium);
    m_apIcons[n] = new scaleimg(this, true);
    m_apIcons[n]->SetImage(IMGCAT_MENU, IMAGE_CROSS);
    m_apStatus[n] = new cmnctl::txtlabel(pMan, uOrient, this);
    m_apStatus[n]->SetPadH(3);
    m_apStatus[n]->SetAlign(BMPFONT_DRAW_C, BMPFONT_DRAW_MIDDLE);
    m_apStatus[n]->SetVisible(false);
  }
}

// The page owns the buttons, icons and status labels it made with new; the two headings are plain
// members.
datapg::~datapg() {
  for (uint32_t n = 0; n < DATAPG_ITEM_COUNT; ++n) {
    delete m_apButtons[n];
    delete m_apIcons[n];
    delete m_apStatus[n];
  }
}

bool datapg::IsAvailable(uint32_t uItem, bool bSave) {
  const datapgitem& it = Item(uItem, bSave);
  // The software item has no fixed file name, so it counts as available once the finder returns a
  // first package.
  if (!bSave && it.uText == PHRASE_SOFTWARE) {
    updatefinder find;
    widestr sName;
    return find.Next(sName);
  }
  // The last argument picks the side of the source: the stick for an update, the machine for a
  // save. A row with both a folder and a file needs both.
  if (it.bHasFolder && !filesys::IsDir(filesys::GetPath(it.uFolderKind, it.pszFolderDir, it.pszFolderFile, !bSave)))
    return false;
  if (it.bHasFile && !filesys::IsFile(filesys::GetPath(it.uFileKind, it.pszFileDir, it.pszFileName, !bSave)))
    return false;
  return true;
}

int datapg::Run(uint32_t uItem, bool bSave, datapg* pPage) {
  const datapgitem& it = Item(uItem, bSave);
  // The security document is not copied over the machine's file. It is imported from the stick and
  // the result is then written by SaveSecurity. A nonzero import result becomes the item's result
  // and ends the item before that write.
  if (!bSave && it.uText == PHRASE_SECURITY) {
    const uint32_t uRes = secure::ImportSecurity(filesys::GetPath(it.uFileKind, it.pszFileDir, it.pszFileName, true));
    if (uRes != 0) return static_cast<int>(uRes);
    return secure::SaveSecurity() ? datares::OK : datares::FILE;
  }
  // A save first writes the current state to the machine's file. If that fails, the item ends
  // before anything on the stick is touched.
  if (bSave && it.pfnAction) {
    const int iRes = it.pfnAction(pPage);
    if (iRes != datares::OK) return iRes;
  }
  if (it.bHasFolder) {
    // The flag is true for the stick, so a save has its destination there and its source on the
    // machine; an update is the reverse.
    std::unique_ptr<char[]> pDst(filesys::NewPath(it.uFolderKind, it.pszFolderDir, it.pszFolderFile, bSave));
    std::unique_ptr<char[]> pSrc(filesys::NewPath(it.uFolderKind, it.pszFolderDir, it.pszFolderFile, !bSave));
    if (!pDst || !pSrc) return datares::FOLDER;
    const int iRes = ReplaceFolder(pDst.get(), pSrc.get(), bSave);
    if (iRes != datares::OK) return iRes;
  }
  if (it.bHasFile) {
    std::unique_ptr<char[]> pDst(filesys::NewPath(it.uFileKind, it.pszFileDir, it.pszFileName, bSave));
    std::unique_ptr<char[]> pSrc(filesys::NewPath(it.uFileKind, it.pszFileDir, it.pszFileName, !bSave));
    if (!pDst || !pSrc) return datares::FILE;
    const int iRes = ReplaceFile(pDst.get(), pSrc.get(), bSave ? nullptr : it.pfnValid);
    if (iRes != datares::OK) return iRes;
  }
  // An update's action comes last, because it reads back what has just been put in place. A failed
  // copy returns earlier, so the action is skipped.
  if (!bSave && it.pfnAction) return it.pfnAction(pPage);
  return datares::OK;
}

void datapg::AskBackground() {
  // The answer comes back to OnNotify as MSGBOX_DONE under this owner id.
  dlgmsgbox::Show(this, DATAPG_BACKGROUND_BOX, msgboxstyle::NO_YES, vPhraseTable.GetText(PHRASE_ENABLE_BG));
}

void datapg::Tick() {
  // A stick put in or pulled out since the last layout refreshes the icons. This also clears a
  // result text, since PlaceColumn hides the status labels.
  if (filesys::IsUsbMounted() != (m_bUsbMounted != 0)) Relayout();
  if (m_uPending) {
    if (!m_bPendingShown) {
      ShowPending();
    } else {
      RunPending();
      // Cleared after the run whatever its outcome, so an item is tried once per tap and clicks
      // are accepted again.
      m_uPending = 0;
    }
  }
  controlstack::Tick();
}

int datapg::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::SHOWN:
      navtrail::SetTitleId(PHRASE_TITLE);
      m_bUsbMounted = 0;
      // An item still waiting from an earlier visit is dropped and does not start on return.
      m_uPending = 0;
      Relayout();
      return 1;
    case notifycode::CLICK:
      // Clicks are swallowed while an item is pending, so a second tap cannot replace the code of
      // the first.
      if (!m_uPending) OnClick(iArg1);
      return 1;
    case notifycode::MSGBOX_DONE:
      if (iArg1 == DATAPG_BACKGROUND_BOX) {
        if (iArg2) {
          vCfgSetting.SetCustBg(true);
          images::Reload(IMGCAT_CUSTOM);
        }
      } else if (iArg1 >= DATAPG_UPDATE_ID && iArg1 < DATAPG_UPDATE_ID + static_cast<int32_t>(DATAPG_UPDATE_COUNT) &&
                 iArg2) {
        // The security question is shown under its button id, so a confirmed 101 gives the pending
        // code 101 - 100 + 1 = 2, the same form OnClick stores for other updates.
        m_bPendingShown = 0;
        m_uPending = static_cast<uint32_t>(iArg1 - DATAPG_UPDATE_ID + 1);
      }
      return 1;
    case notifycode::BACK:
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}

void datapg::Relayout() {
  m_bUsbMounted = filesys::IsUsbMounted() ? 1 : 0;
  PlaceColumn(DATAPG_UPDATE_COUNT, DATAPG_SAVE_COUNT, SAVE_Y, SAVE_ICON_Y);
  PlaceColumn(0, DATAPG_UPDATE_COUNT, UPDATE_Y, UPDATE_ICON_Y);
}

// Shown items take the next column from x 809 down, 90 pixels apart.
void datapg::PlaceColumn(uint32_t uFirst, uint32_t uCount, int32_t y, int32_t iIconY) {
  const bool bSave = uFirst >= DATAPG_UPDATE_COUNT;
  // Counts the shown items, so a hidden one leaves no gap. If entry 2 is hidden, entry 3 takes k =
  // 2 and stands at x 809 - 180 = 629.
  int32_t k = 0;
  for (uint32_t n = uFirst; n < uFirst + uCount; ++n) {
    const datapgitem& it = DATAPG_ITEMS[n];
    m_apStatus[n]->SetVisible(false);
    if (it.pfnShown && !it.pfnShown()) {
      m_apButtons[n]->SetState(BTN_HIDDEN);
      m_apButtons[n]->SetRect(HIDDEN_RECT);
      m_apIcons[n]->SetVisible(false);
      continue;
    }
    const rect r = {COLUMN_X - COLUMN_STEP * k, y, BUTTON_W, BUTTON_H};
    m_apButtons[n]->SetRect(r);
    m_apStatus[n]->SetRect(r);
    // Permission alone decides whether the button is enabled. A missing source changes just the
    // icon, and OnClick tests it again.
    m_apButtons[n]->SetState(HasPermission(it.uPermission) ? BTN_NORMAL : BTN_DISABLED);
    // The mount test comes first: without a stick a save shows a cross too, although its source is
    // on the machine.
    const bool bThere = m_bUsbMounted && IsAvailable(n - uFirst, bSave);
    m_apIcons[n]->SetImage(IMGCAT_MENU, static_cast<int32_t>(bThere ? IMAGE_CHECK : IMAGE_CROSS));
    m_apIcons[n]->Place(4, ICON_X - COLUMN_STEP * k, iIconY, 1.0f);
    m_apIcons[n]->SetVisible(true);
    ++k;
  }
}

void datapg::OnClick(int32_t iId) {
  m_bPendingShown = 0;
  if (iId >= DATAPG_SAVE_ID && iId < DATAPG_SAVE_ID + static_cast<int32_t>(DATAPG_SAVE_COUNT)) {
    const uint32_t j = static_cast<uint32_t>(iId - DATAPG_SAVE_ID);
    // The button state dates from the last layout, so the permission is checked again for the
    // current user.
    if (!HasPermission(Item(j, true).uPermission)) return;
    if (!filesys::IsUsbMounted())
      ShowNoStick(DATAPG_UPDATE_COUNT + j);
    else if (IsAvailable(j, true))
      m_uPending = PENDING_SAVE + j;
    return;
  }
  if (iId < DATAPG_UPDATE_ID || iId >= DATAPG_UPDATE_ID + static_cast<int32_t>(DATAPG_UPDATE_COUNT)) return;
  const uint32_t i = static_cast<uint32_t>(iId - DATAPG_UPDATE_ID);
  const datapgitem& it = Item(i, false);
  if (!HasPermission(it.uPermission)) return;
  if (!filesys::IsUsbMounted()) {
    ShowNoStick(i);
    return;
  }
  if (!IsAvailable(i, false)) return;
  if (it.uText == PHRASE_SOFTWARE) {
    updatefinder find;
    widestr sFirst, sSecond;
    if (!find.Next(sFirst)) return;
    // A second package is looked for only to tell one from several. With one, its name goes
    // straight to the update page; with more, the user chooses from the list.
    if (find.Next(sSecond)) {
      navtrail::GoTo(pageid::SWUPDATELIST);
    } else {
      if (m_pUpdate) m_pUpdate->SetFile(sFirst);
      navtrail::GoTo(pageid::SWUPDATE);
    }
  } else if (it.uText == PHRASE_SECURITY) {
    // Nothing is pending yet. The button id serves as the owner id, and OnNotify stores the
    // pending code if the user continues.
    dlgmsgbox::Show(this, iId, msgboxstyle::CANCEL_CONTINUE, vPhraseTable.GetText(PHRASE_SECURITY_ASK));
  } else {
    // Stored plus one because 0 means that nothing is pending.
    m_uPending = i + 1;
  }
}

// Undoes the coding of m_uPending: 201 is save item 1, and 3 is update item 2. The code must not
// be 0, which would wrap round to a huge index.
static uint32_t PendingItem(uint32_t uPending, bool& bSave) {
  bSave = uPending >= PENDING_SAVE;
  return bSave ? uPending - PENDING_SAVE : uPending - 1;
}

void datapg::ShowPending() {
  m_bPendingShown = 1;
  bool bSave;
  const uint32_t uItem = PendingItem(m_uPending, bSave);
  const uint32_t n = bSave ? DATAPG_UPDATE_COUNT + uItem : uItem;
  cmnctl::txtlabel& status = *m_apStatus[n];
  status.SetPhrase(bSave ? PHRASE_SAVE_WAIT : PHRASE_UPDATE_WAIT);
  status.SetParamText(0, vPhraseTable.GetText(DATAPG_ITEMS[n].uText));
  status.SetBackColour(YELLOW);
  status.SetTextColour(BLACK);
  status.SetVisible(true);
  // The label has the button's rectangle, so the button is hidden while the text stands in its
  // place.
  m_apButtons[n]->SetState(BTN_HIDDEN);
  m_apIcons[n]->SetVisible(false);
}

void datapg::RunPending() {
  bool bSave;
  const uint32_t uItem = PendingItem(m_uPending, bSave);
  // The stick may have gone since the tap.
  if (!filesys::IsUsbMounted()) {
    ShowNoStick(bSave ? DATAPG_UPDATE_COUNT + uItem : uItem);
    return;
  }
  if (!IsAvailable(uItem, bSave)) return;
  const int iRes = Run(uItem, bSave, this);
  // Called before the result is put on the label, after failed items as well as successful ones.
  filesys::Sync();
  cmnctl::txtlabel& status = *m_apStatus[bSave ? DATAPG_UPDATE_COUNT + uItem : uItem];
  if (iRes == datares::OK) {
    status.SetPhrase(bSave ? PHRASE_SAVED : PHRASE_UPDATED);
    status.SetBackColour(GREEN);
    status.SetTextColour(BLACK);
  } else {
    // Codes 1 to 4 index the failure texts from 0, so FILE, 3, picks phrase 109. Other codes,
    // which the security import may return, show a red label without text.
    if (iRes >= 1 && iRes <= 4)
      status.SetPhrase(PHRASE_FAILED[iRes - 1]);
    else
      status.SetText(L"");
    status.SetBackColour(RED);
    status.SetTextColour(WHITE);
  }
}

// In place of the item's button until the next layout, in the failure look.
void datapg::ShowNoStick(uint32_t n) {
  // Here n is the index in the whole table, so callers add DATAPG_UPDATE_COUNT for a save item.
  cmnctl::txtlabel& status = *m_apStatus[n];
  status.SetPhrase(PHRASE_TWO_LINES);
  status.SetParamText(0, vPhraseTable.GetText(n >= DATAPG_UPDATE_COUNT ? PHRASE_SAVE_HEAD : PHRASE_UPDATE_HEAD));
  status.SetParamText(1, vPhraseTable.GetText(PHRASE_NOT_FOUND));
  status.SetBackColour(RED);
  status.SetTextColour(WHITE);
  status.SetVisible(true);
  m_apButtons[n]->SetState(BTN_HIDDEN);
  m_apIcons[n]->SetVisible(false);
}
