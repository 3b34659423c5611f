// The data management page: data moves between the machine and the USB
// stick. Seven "Update from USB" items bring settings, the security
// accounts, the custom background, the screen-saver files, brands, flavours
// or a software update onto the machine; two "Save to USB" items write the
// settings and the security document onto the stick. Each item is a button
// with a tick or a cross for whether its source is there; a started item
// shows a wait text for one frame, then runs on the main thread and shows
// its result in green or red until the next layout.
//
// Loads never leave the machine's data half replaced: a file or a folder is
// copied beside its destination and takes its place only once the whole
// copy succeeded (and, for the settings, still parses as settings). No item
// runs without a stick: the bare mount-point folder is the machine's own
// disk.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "controls/scaleimg.h"
#include "winman/control.h"

class myscrnman;
class datapg;
class swupdatepg;

// Result codes of an item: 0 success.
namespace datares {
enum : int {
  OK = 0,
  REMOVE = 1,   // the old data could not be removed
  FOLDER = 2,   // the new folder could not be copied
  FILE = 3,     // the new file could not be copied
  INVALID = 4,  // the new data is not a valid document
};
}

struct datapgitem {
  uint32_t uFolderKind;
  const wchar_t* pszFolderDir;
  const wchar_t* pszFolderFile;
  bool bHasFolder;
  bool bHasFile;
  uint32_t uFileKind;
  const wchar_t* pszFileDir;
  const wchar_t* pszFileName;
  uint32_t uText;        // button text; 9 and 228 mark the software and security items
  uint32_t uPermission;  // secureuser::HasPermission index
  // Update items: run after the copy; save items: before it. 0 = success.
  int (*pfnAction)(datapg* pPage);
  bool (*pfnShown)();  // null: always offered
  // Update items: the copy of the new file is checked beside its
  // destination before it replaces it; false refuses it as invalid. Null:
  // no check.
  bool (*pfnValid)(const char* pszPath);
};

constexpr uint32_t DATAPG_UPDATE_COUNT = 7;
constexpr uint32_t DATAPG_SAVE_COUNT = 2;
constexpr uint32_t DATAPG_ITEM_COUNT = DATAPG_UPDATE_COUNT + DATAPG_SAVE_COUNT;
extern const datapgitem DATAPG_ITEMS[DATAPG_ITEM_COUNT];

// Button ids: update item i is 100 + i, save item j is 300 + j.
constexpr int32_t DATAPG_UPDATE_ID = 100;
constexpr int32_t DATAPG_SAVE_ID = 300;
// Owner id of the question whether to enable the custom background.
constexpr int32_t DATAPG_BACKGROUND_BOX = 500;

class datapg : public controlstack {
 public:
  // The update page is handed the package when the stick holds one.
  datapg(myscrnman* pMan, swupdatepg* pUpdate);
  ~datapg() override;

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  // Item n of the table (update items first).
  cmnctl::menubtn& GetButton(uint32_t n) { return *m_apButtons[n]; }
  scaleimg& GetIcon(uint32_t n) { return *m_apIcons[n]; }
  cmnctl::txtlabel& GetStatus(uint32_t n) { return *m_apStatus[n]; }
  uint32_t GetPending() const { return m_uPending; }

  // The source of update item i (or save item i - 7 with bSave) is there.
  static bool IsAvailable(uint32_t uItem, bool bSave);
  // Runs one item and returns its result code.
  static int Run(uint32_t uItem, bool bSave, datapg* pPage);

  // The question whether to enable the custom background was asked.
  void AskBackground();

 private:
  void Relayout();
  void PlaceColumn(uint32_t uFirst, uint32_t uCount, int32_t y, int32_t iIconY);
  void OnClick(int32_t iId);
  void ShowPending();
  void RunPending();
  void ShowNoStick(uint32_t n);

  myscrnman* m_pMan;
  swupdatepg* m_pUpdate;
  cmnctl::txtlabel m_updateHead;
  cmnctl::txtlabel m_saveHead;
  cmnctl::menubtn* m_apButtons[DATAPG_ITEM_COUNT];
  scaleimg* m_apIcons[DATAPG_ITEM_COUNT];
  cmnctl::txtlabel* m_apStatus[DATAPG_ITEM_COUNT];
  uint32_t m_uPending;  // 0 none, 1..7 update item + 1, 200 + j save item j
  uint8_t m_bUsbMounted;
  uint8_t m_bPendingShown;
};
