// The brand and flavour databases: syrup records by index, the index being
// at once what valves store and the slot of the syrup's graphics in the
// brand or flavour image sets. Records come from brand and flavour files
// (plain XML documents or packages whose item 0 is the document); brands are
// grouped into categories by their group text, and category members are
// kept in name order for the current locale.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/widestr.h"
#include "library.h"

class xpathcontext;

// Records are grouped into categories and categories are sorted by name.
constexpr uint32_t SYRUPDB_GROUPS = 1;
// Records carry a flavour-combination list.
constexpr uint32_t SYRUPDB_FLAVCOMBO = 2;
// Graphic kinds of both databases: "gfx", "menugfx", "pressgfx", "outgfx", "nutgfx".
constexpr uint32_t SYRUPDB_GFX_COUNT = 5;

// One brand or flavour.
struct cfgsyrup {
  // One name per locale known at this moment (at least one).
  cfgsyrup();
  // Empties everything but the combination default and the number of names.
  void Clear();

  widestr m_wsId;     // the key settings.xml and documents use
  widestr m_wsGroup;  // name of its category
  widestr m_wsDate;   // version date of the file it came from
  float m_afRatio[2] = {0, 0};  // "no ice", "ice"
  uint32_t m_uWater = 1;        // default water kind: 1 carb, 0 ncarb
  uint8_t m_bXcarb = 0;
  uint8_t m_bComboAllow = 0;  // 1: every flavour except those listed
  std::vector<widestr> m_awsName;   // by locale index; its size is the name count
  std::vector<widestr> m_awsCombo;  // flavour ids of the combination list
};

// One category. The pages read m_uCount and m_auMember directly.
struct cfgsyrupcat {
  // The UI text of m_uTextId when localized, else the stored name.
  widestr GetName() const;

  uint32_t m_uCount = 0;
  uint32_t m_uLocale = 0;  // locale the members were last sorted for
  uint32_t m_uTextId = 0;
  widestr m_wsName;
  uint8_t m_bLocalized = 0;
  std::vector<uint32_t> m_auMember;  // syrup indexes; category 0 starts with -1
};

class cfgsyrupdb {
 public:
  cfgsyrupdb();
  virtual ~cfgsyrupdb();
  cfgsyrupdb(const cfgsyrupdb&) = delete;
  cfgsyrupdb& operator=(const cfgsyrupdb&) = delete;

  // Drops every record and category and empties the graphics' image sets.
  virtual void Reset();
  // Accepts or refuses a record read from a file (logs why it refuses).
  virtual bool Validate(const xpathcontext& element, const widestr* awsGfx, cfgsyrup& rec) = 0;
  // Called for each recognised locale of a localize element.
  virtual void OnLocalize(const xpathcontext& locale, const widestr* awsGfx, cfgsyrup& rec);

  // Lookups by syrup index; an index out of range or an empty slot gives
  // the defaults (empty texts, ratio 5, water kind 1, combination default 1).
  widestr GetId(int32_t iIdx) const;
  widestr GetName(int32_t iIdx) const;
  float GetRatio(int32_t iIdx, uint32_t uMode) const;
  uint32_t GetWater(int32_t iIdx) const;
  uint8_t GetXcarb(int32_t iIdx) const;
  uint8_t GetComboAllow(int32_t iIdx) const;
  uint32_t GetComboCount(int32_t iIdx) const;
  widestr GetComboId(int32_t iIdx, uint32_t uCombo) const;
  widestr GetGroup(int32_t iIdx) const;
  // First record with exactly that id; -1 when none.
  int32_t FindById(const widestr& id) const;

  // Categories re-sorted by name when the locale has changed; 0 always exists.
  uint32_t GetCategoryCount();
  // uCat must be below the count; its members re-sorted for the current locale.
  cfgsyrupcat* GetCategory(uint32_t uCat);

  // Sets the id of a built-in record, making it and the records before it.
  void SetBuiltin(uint32_t uIdx, const widestr& id);

  // Reads one brand or flavour file of a directory kind; false when it
  // cannot be opened or parsed. With bReplace the file's records take the
  // place of records with the same id whatever their date.
  bool LoadPackage(uint8_t uDirKind, const widestr& name, bool bReplace);
  // Every file of the directory kind, in directory order.
  static void LoadDirectory(uint8_t uDirKind, cfgsyrupdb* pDb);

  static int CompareCats(const cfgsyrupcat* pA, const cfgsyrupcat* pB);

 protected:
  const wchar_t* const* m_apszGfx = nullptr;
  uint32_t m_uGfxCount = 0;
  const wchar_t* m_pszList = L"";
  uint32_t m_uFlags = 0;
  const uint32_t* m_auGfxMask = nullptr;
  uint32_t m_uBuiltin = 0;
  int (*m_pfnCompare)(const uint32_t*, const uint32_t*) = nullptr;
  vppArray<cfgsyrup> m_vSyrups;
  vppArray<cfgsyrupcat> vCats;
  uint32_t m_uCatLocale = 0;

 private:
  friend struct cfgsyrupseam;  // test data of tests/support/cfgseam.h
  const cfgsyrup* Get(int32_t iIdx) const;
  void MakeCategoryZero();
  void FillPlaceholders(uint32_t uEnd);
  void ReadGraphics(const xpathcontext& ctx, widestr* awsGfx, uint32_t* auGfxRes) const;
  void CountInCategory(const widestr& group);
  void SortCategories();
  void RebuildCategories();
};

class cfgbranddb : public cfgsyrupdb {
 public:
  // Holds the built-in "builtin-water" (0) and "builtin-soda" (1).
  cfgbranddb();

  // The base reset, then the built-in records again.
  void Reset() override;
  bool Validate(const xpathcontext& element, const widestr* awsGfx, cfgsyrup& rec) override;

  // "water.brand" of the images folder (replacing), then every brand file.
  static void LoadAll();
  static int CompareBrands(const uint32_t* puA, const uint32_t* puB);
};

class cfgflavordb : public cfgsyrupdb {
 public:
  cfgflavordb();

  bool Validate(const xpathcontext& element, const widestr* awsGfx, cfgsyrup& rec) override;

  // Every flavour file.
  static void LoadAll();
  static int CompareFlavors(const uint32_t* puA, const uint32_t* puB);
};

extern cfgbranddb vBrandDb;
extern cfgflavordb vFlavorDb;
