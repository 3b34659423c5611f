/*
 * Reads brand and flavour records from XML files or packages into an array whose index identifies
 * a syrup, and passes their graphics to the image sets under the same index. LoadAll feeds files
 * to LoadPackage, which parses each record, lets the derived class validate it, settles duplicates
 * by id and date, and finally rebuilds the categories. Categories hold record indices, with
 * category 0 always present and led by a -1 entry. Names depend on the current locale, so
 * GetCategoryCount and GetCategory sort again on first use after a language change. Lookups with
 * an invalid index return defaults.
 */
#include "cfgsyrup.h"

#include <stdlib.h>
#include <syslog.h>
#include <wchar.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/phrasetable.h"
#include "base/pkgcache.h"
#include "base/util.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "cfglocale.h"
#include "images.h"

// The comparison callbacks receive only record indices and therefore look names up in these two
// objects directly. A second instance of either class would be sorted by the wrong names.
cfgbranddb vBrandDb;
cfgflavordb vFlavorDb;

namespace {

const wchar_t* const GFX_NAMES[SYRUPDB_GFX_COUNT] = {L"gfx", L"menugfx", L"pressgfx", L"outgfx", L"nutgfx"};
const uint32_t BRAND_GFX_MASK[SYRUPDB_GFX_COUNT] = {IMGCAT_BRAND_GFX, IMGCAT_BRAND_MENUGFX, IMGCAT_BRAND_PRESSGFX,
                                                    IMGCAT_BRAND_OUTGFX, IMGCAT_BRAND_NUTGFX};
const uint32_t FLAVOR_GFX_MASK[SYRUPDB_GFX_COUNT] = {IMGCAT_FLAVOR_GFX, IMGCAT_FLAVOR_MENUGFX, IMGCAT_FLAVOR_PRESSGFX,
                                                     IMGCAT_FLAVOR_OUTGFX, IMGCAT_FLAVOR_NUTGFX};

// Item types of a package's resource declarations.
enum : uint8_t { ITEM_UNUSABLE = 0, ITEM_PNG = 1, ITEM_TGA = 2 };
// A graphic's item number that names no item: beyond every 16-bit one.
const uint32_t GFX_RES_NONE = 0x10000;

// The in-place quicksort the category and member orders are made with; not
// stable, so equal names keep the order it leaves them in.
template <class T, class CMP>
void SortRange(std::vector<T>& v, int iLo, int iHi, CMP cmp) {
  // Partitions around the element at iLo. For 3, 1, 2 the scans stop at the last place, the swap
  // gives 2, 1, 3, and the left part 2, 1 is sorted next. An empty or one-element range, including
  // iHi of -1, is left alone.
  while (iHi > iLo) {
    int i = iLo + 1;
    int j = iHi;
    for (;;) {
      while (j > iLo && cmp(&v[j], &v[iLo]) > 0) --j;
      if (i >= j) break;
      while (i < j && cmp(&v[i], &v[iLo]) <= 0) ++i;
      if (i >= j) break;
      std::swap(v[i], v[j]);
    }
    std::swap(v[iLo], v[j]);
    // Position j is final now. The left part is sorted by recursion and the right part by the next
    // round of the loop.
    if (j != 0) SortRange(v, iLo, j - 1, cmp);
    iLo = j + 1;
  }
}

// Drops the result of GetText, so a caller cannot tell a missing node from an empty one. Has is
// there for that.
widestr Text(const xpathcontext& ctx, const wchar_t* pszExpr) {
  widestr s;
  ctx.GetText(xpathstr(pszExpr), s);
  return s;
}

// Only presence counts, which suits flag elements such as "ncarb" whose content is ignored.
bool Has(const xpathcontext& ctx, const wchar_t* pszExpr) {
  widestr s;
  return ctx.GetText(xpathstr(pszExpr), s);
}

// Text that does not start with a number gives 0, which both Validate methods refuse. The decimal
// separator is the one of the C library's current locale.
float Ratio(const widestr& s) { return static_cast<float>(wcstod(s.c_str(), nullptr)); }

// A graphic name from a document becomes a file name: only a bare name is
// used, anything else is a missing image.
widestr FileName(const widestr& s) { return s.GetLength() == 0 || images::IsBareName(s.c_str()) ? s : widestr(); }

}  // namespace

// ---- records and categories ----

cfgsyrup::cfgsyrup() {
  // One name slot for each locale, and at least one, since slot 0 is written without a check. A
  // record made while the locale table is empty keeps a single slot, so readers and writers of
  // other slots compare with the size.
  uint32_t uNames = vCfgLocale.GetLocaleCount();
  m_awsName.resize(uNames > 0 ? uNames : 1);
}

// LoadPackage reuses a record after a refused entry, so values of that entry must not leak into
// the next. The name slots are emptied but keep their number.
void cfgsyrup::Clear() {
  m_wsId = widestr();
  m_wsGroup = widestr();
  m_wsDate = widestr();
  m_afRatio[0] = m_afRatio[1] = 0;
  m_uWater = 1;
  m_bXcarb = 0;
  for (widestr& s : m_awsName) s = widestr();
  m_awsCombo.clear();
}

widestr cfgsyrupcat::GetName() const { return m_bLocalized ? widestr(vPhraseTable.GetText(m_uTextId)) : m_wsName; }

// ---- database ----

cfgsyrupdb::cfgsyrupdb() { MakeCategoryZero(); }

cfgsyrupdb::~cfgsyrupdb() {}

// The leading -1 is counted as a member, so an otherwise empty category 0 has a count of 1.
// CountInCategory uses vCats[0] unchecked and depends on this category being there.
void cfgsyrupdb::MakeCategoryZero() {
  cfgsyrupcat* pCat = new (std::nothrow) cfgsyrupcat;
  DBG_ASSERT(pCat);
  pCat->m_auMember.assign(1, static_cast<uint32_t>(-1));
  pCat->m_uCount = 1;
  vCats.Replace(0, pCat);
}

// The images are reset together with the records because they are filed under record indices,
// which are given out anew afterwards.
void cfgsyrupdb::Reset() {
  m_vSyrups.DeleteAll();
  vCats.DeleteAll();
  MakeCategoryZero();
  for (uint32_t k = 0; k < m_uGfxCount; ++k) images::ResetCategories(m_auGfxMask[k]);
}

void cfgsyrupdb::OnLocalize(const xpathcontext&, const widestr*, cfgsyrup&) {}

// Returns null for a negative index, one past the end or an empty slot. The getters below turn
// that into their defaults.
const cfgsyrup* cfgsyrupdb::Get(int32_t iIdx) const {
  if (iIdx < 0 || static_cast<uint32_t>(iIdx) >= m_vSyrups.Count()) return nullptr;
  // In range, so indexing does not grow the array.
  return const_cast<vppArray<cfgsyrup>&>(m_vSyrups)[static_cast<uint32_t>(iIdx)];
}

widestr cfgsyrupdb::GetId(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? p->m_wsId : widestr();
}

// Falls back to the name in slot 0 when the current locale has no slot or an empty name.
widestr cfgsyrupdb::GetName(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  if (!p || p->m_awsName.empty()) return widestr();
  const uint32_t uLocale = vCfgLocale.GetCurrentLocale();
  if (uLocale >= p->m_awsName.size() || p->m_awsName[uLocale].GetLength() == 0) return p->m_awsName[0];
  return p->m_awsName[uLocale];
}

// Mode 0 is the normal ratio and mode 1 the one with ice. A missing record or another mode gives
// 5.
float cfgsyrupdb::GetRatio(int32_t iIdx, uint32_t uMode) const {
  const cfgsyrup* p = Get(iIdx);
  return p && uMode < 2 ? p->m_afRatio[uMode] : 5.0f;
}

uint32_t cfgsyrupdb::GetWater(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? p->m_uWater : 1;
}

uint8_t cfgsyrupdb::GetXcarb(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? p->m_bXcarb : 0;
}

// 0 makes the combo list a whitelist. 1 makes it a blacklist, which with an empty list excludes
// nothing, and is also the answer for a missing record.
uint8_t cfgsyrupdb::GetComboAllow(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? p->m_bComboAllow : 1;
}

uint32_t cfgsyrupdb::GetComboCount(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? static_cast<uint32_t>(p->m_awsCombo.size()) : 0;
}

widestr cfgsyrupdb::GetComboId(int32_t iIdx, uint32_t uCombo) const {
  const cfgsyrup* p = Get(iIdx);
  return p && uCombo < p->m_awsCombo.size() ? p->m_awsCombo[uCombo] : widestr();
}

widestr cfgsyrupdb::GetGroup(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? p->m_wsGroup : widestr();
}

int32_t cfgsyrupdb::FindById(const widestr& id) const {
  for (uint32_t i = 0; i < m_vSyrups.Count(); ++i) {
    const cfgsyrup* p = Get(static_cast<int32_t>(i));
    if (p && p->m_wsId == id) return static_cast<int32_t>(i);
  }
  return -1;
}

// Null entries go to the end. wcscmp orders by character code, so capitals come before small
// letters.
int cfgsyrupdb::CompareCats(const cfgsyrupcat* pA, const cfgsyrupcat* pB) {
  if (!pA) return 1;
  if (!pB) return -1;
  return wcscmp(pA->GetName().c_str(), pB->GetName().c_str());
}

// Categories 1 onwards by display name; category 0 stays first.
void cfgsyrupdb::SortCategories() {
  // Sorts a copy of the pointers and writes the same pointers back in their new order.
  std::vector<cfgsyrupcat*> v;
  for (uint32_t c = 0; c < vCats.Count(); ++c) v.push_back(vCats[c]);
  SortRange(v, 1, static_cast<int>(v.size()) - 1,
            [](cfgsyrupcat* const* pA, cfgsyrupcat* const* pB) { return CompareCats(*pA, *pB); });
  for (uint32_t c = 0; c < v.size(); ++c) vCats[c] = v[c];
}

// Not a plain getter: after a language change it reorders the categories, so category numbers
// taken earlier may mean other groups. GetCategory does not do this itself, so the count should be
// asked for first.
uint32_t cfgsyrupdb::GetCategoryCount() {
  const uint32_t uLocale = vCfgLocale.GetCurrentLocale();
  if ((m_uFlags & SYRUPDB_GROUPS) && m_uCatLocale != uLocale) {
    m_uCatLocale = uLocale;
    SortCategories();
  }
  return vCats.Count();
}

cfgsyrupcat* cfgsyrupdb::GetCategory(uint32_t uCat) {
  DBG_ASSERT(uCat<vCats.Count());
  cfgsyrupcat* pCat = vCats[uCat];
  const uint32_t uLocale = vCfgLocale.GetCurrentLocale();
  if (pCat && pCat->m_uLocale != uLocale) {
    pCat->m_uLocale = uLocale;
    // Only this category's members are sorted, when it is first used in the new locale. In
    // category 0 the range starts at 1 to keep the -1 entry in front.
    SortRange(pCat->m_auMember, uCat == 0 ? 1 : 0, static_cast<int>(pCat->m_uCount) - 1, m_pfnCompare);
  }
  return pCat;
}

// Records below the built-in count that no file has named yet: their ids
// start with two non-characters so that no file id matches them.
void cfgsyrupdb::FillPlaceholders(uint32_t uEnd) {
  while (m_vSyrups.Count() < uEnd) {
    const uint32_t uIdx = m_vSyrups.Count();
    cfgsyrup* vpBrand = new (std::nothrow) cfgsyrup;
    DBG_ASSERT(vpBrand);
    const wchar_t szMark[3] = {static_cast<wchar_t>(0xFFFF), static_cast<wchar_t>(0xE000), 0};
    // The index is appended to make each placeholder id distinct, for instance the two marks
    // followed by "1" for record 1.
    vpBrand->m_wsId = widestr(szMark) + util::ULongToText(uIdx).c_str();
    m_vSyrups.Append(vpBrand);
  }
}

// Gives a reserved record its id. It has no effect unless uIdx is below m_uBuiltin, so that count
// has to be set first.
void cfgsyrupdb::SetBuiltin(uint32_t uIdx, const widestr& id) {
  if (uIdx >= m_uBuiltin) return;
  FillPlaceholders(uIdx);
  if (uIdx >= m_vSyrups.Count() || !m_vSyrups[uIdx]) {
    cfgsyrup* vpBrand = new (std::nothrow) cfgsyrup;
    DBG_ASSERT(vpBrand);
    m_vSyrups.Replace(uIdx, vpBrand);
  }
  m_vSyrups[uIdx]->m_wsId = id;
}

// Graphic names of a record or localize element: the package item number
// wins over the file name.
void cfgsyrupdb::ReadGraphics(const xpathcontext& ctx, widestr* awsGfx, uint32_t* auGfxRes) const {
  for (uint32_t k = 0; k < m_uGfxCount; ++k) {
    widestr sRes;
    if (ctx.GetText(xpathstr(widestr(m_apszGfx[k]) + L"/res/@idx"), sRes)) {
      // The number's text is stored in place of a file name, so that Validate sees a graphic as
      // present when it comes from a package item.
      awsGfx[k] = sRes;
      // Item numbers are 16-bit: a larger one is checked before it is
      // narrowed, so that it names no item rather than a wrapped one.
      const unsigned long ulRes = wcstoul(sRes.c_str(), nullptr, 10);
      // For example, 65537 would narrow to item 1. GFX_RES_NONE is not 0, so it is not taken for a
      // file name either, and it fails the PNG test: the graphic is left unset.
      auGfxRes[k] = ulRes > 0xFFFFul ? GFX_RES_NONE : static_cast<uint32_t>(ulRes);
    } else {
      // 0 tells the caller to use the file name.
      auGfxRes[k] = 0;
      awsGfx[k] = Text(ctx, m_apszGfx[k]);
    }
  }
}

// Counts a new member into its category, making the category for a new group.
void cfgsyrupdb::CountInCategory(const widestr& group) {
  // The counts made here only size the reservation in RebuildCategories, which replaces them with
  // exact ones. A record that replaces another may thus be counted twice without harm to the
  // result.
  if (!(m_uFlags & SYRUPDB_GROUPS) || group.GetLength() == 0) {
    vCats[0]->m_uCount++;
    return;
  }
  for (uint32_t c = 1; c < vCats.Count(); ++c) {
    if (vCats[c] && vCats[c]->m_wsName == group) {
      vCats[c]->m_uCount++;
      return;
    }
  }
  cfgsyrupcat* pCat = new (std::nothrow) cfgsyrupcat;
  DBG_ASSERT(pCat);
  pCat->m_wsName = group;
  pCat->m_uCount = 1;
  vCats.Append(pCat);
}

// Member lists made again from the records, in name order for the current
// locale; built-in records are never members.
void cfgsyrupdb::RebuildCategories() {
  // Sorting the categories first and noting the locale spares the next GetCategoryCount a second
  // sort.
  const uint32_t uLocale = vCfgLocale.GetCurrentLocale();
  if (m_uFlags & SYRUPDB_GROUPS) {
    m_uCatLocale = uLocale;
    SortCategories();
  }
  for (uint32_t c = 0; c < vCats.Count(); ++c) {
    cfgsyrupcat* pCat = vCats[c];
    if (!pCat) continue;
    pCat->m_auMember.clear();
    pCat->m_auMember.reserve(pCat->m_uCount);
    pCat->m_uLocale = uLocale;
    if (c == 0) pCat->m_auMember.push_back(static_cast<uint32_t>(-1));
    // Starting at m_uBuiltin is what keeps the built-in records out of the lists.
    for (uint32_t i = m_uBuiltin; i < m_vSyrups.Count(); ++i) {
      const cfgsyrup* p = m_vSyrups[i];
      if (!p) continue;
      // Without groups every record belongs to category 0. With them the group must equal the
      // category's name exactly.
      const bool bMember = !(m_uFlags & SYRUPDB_GROUPS) ? c == 0 : p->m_wsGroup == pCat->m_wsName;
      if (bMember) pCat->m_auMember.push_back(i);
    }
    pCat->m_uCount = static_cast<uint32_t>(pCat->m_auMember.size());
    SortRange(pCat->m_auMember, c == 0 ? 1 : 0, static_cast<int>(pCat->m_uCount) - 1, m_pfnCompare);
  }
}

// Loads one file and returns false only when it cannot be opened or parsed, leaving records and
// categories as they were. Single bad records are logged and skipped while the result stays true.
// bReplace lets the file overwrite records whatever their date.
bool cfgsyrupdb::LoadPackage(uint8_t uDirKind, const widestr& name, bool bReplace) {
  // The file name joins a folder: only a bare name, never a path out of it.
  const char* pszPath =
      images::IsBareName(name.c_str()) ? filesys::GetPath(uDirKind, nullptr, name.c_str(), false) : nullptr;
  if (!pszPath) {
    syslog(LOG_ERR, "Could not open %ls\n", name.c_str());
    return false;
  }
  const std::string sPath(pszPath);  // the shared buffer changes with the next path
  std::unique_ptr<xpathdoc> pDoc;
  std::vector<uint8_t> vTypes;
  // A plain XML file has no items, so its type table stays empty and graphics given by item number
  // are ignored.
  if (util::GetExtension(name.c_str()) == L"xml") {
    pDoc.reset(xpathdoc::Open(sPath.c_str()));
    if (!pDoc) {
      syslog(LOG_ERR, "Could not open %ls\n", name.c_str());
      return false;
    }
  } else {
    uint8_t* pData = nullptr;
    uint32_t uSize = 0;
    // Item 0 of a package is its XML document. The buffer is freed here once it has been parsed,
    // whether or not that succeeded.
    if (pkgcache::ReadItem(sPath.c_str(), 0, pData, uSize)) {
      pDoc.reset(xpathdoc::FromMemory(pData, uSize));
      delete[] pData;
    }
    if (!pDoc) {
      syslog(LOG_ERR, "Could not open package %ls\n", name.c_str());
      return false;
    }
    uint32_t uItems = 0;
    if (!pkgcache::GetItemCount(sPath.c_str(), uItems)) uItems = 0;
    // Item numbers are 16-bit: a directory claiming more items (a hostile
    // package's count can be its file size over 8) needs no table beyond.
    if (uItems > 0x10000u) uItems = 0x10000u;
    // An item counts as unusable until a resource declaration gives it a known type. Declarations
    // with an unreadable or too large number are passed over.
    vTypes.assign(uItems, ITEM_UNUSABLE);
    std::unique_ptr<xpathitt> pRes(pDoc->Select(xpathstr(L"/*/resources/resource")));
    for (; pRes && pRes->IsValid(); pRes->Next()) {
      uint32_t uIdx = 0;
      widestr sType;
      if (!util::ParseULong(Text(*pRes, L"@idx").c_str(), uIdx) || uIdx >= uItems) continue;
      if (!pRes->GetText(xpathstr(L"@type"), sType)) continue;
      vTypes[uIdx] = sType == L"image/png" ? ITEM_PNG : sType == L"image/tga" ? ITEM_TGA : ITEM_UNUSABLE;
    }
  }
  const uint32_t uItems = static_cast<uint32_t>(vTypes.size());
  // Only PNG items become images; one declared as TGA fails this test. It also bounds the number
  // below 65536, so the later narrowing to 16 bits loses nothing.
  auto IsPng = [&](uint32_t uRes) { return uRes < uItems && vTypes[uRes] == ITEM_PNG; };

  std::unique_ptr<widestr[]> awsGfx(new (std::nothrow) widestr[SYRUPDB_GFX_COUNT]);
  DBG_ASSERT(awsGfx);
  std::unique_ptr<uint32_t[]> auGfxRes(new (std::nothrow) uint32_t[SYRUPDB_GFX_COUNT]());
  DBG_ASSERT(auGfxRes);
  std::unique_ptr<cfgsyrup> vpBrand(new (std::nothrow) cfgsyrup);
  DBG_ASSERT(vpBrand);
  // Fills the reserved slots first, so that a record with a new id cannot land on a built-in
  // index.
  FillPlaceholders(m_uBuiltin);

  const widestr wsDate = Text(*pDoc, L"/*/version/date");
  std::unique_ptr<xpathitt> pIt(pDoc->Select(xpathstr(m_pszList)));
  for (; pIt && pIt->IsValid(); pIt->Next()) {
    // Bound anew in each round, because vpBrand points to a different object once a record has
    // been stored.
    cfgsyrup& rec = *vpBrand;
    rec.Clear();
    rec.m_wsId = Text(*pIt, L"id");
    rec.m_wsGroup = Text(*pIt, L"group");
    rec.m_afRatio[0] = Ratio(Text(*pIt, L"ratio"));
    rec.m_afRatio[1] = Ratio(Text(*pIt, L"iceratio"));
    rec.m_awsName[0] = Text(*pIt, L"name");
    // A replacing file leaves its records undated, so a later dated file with the same id wins
    // over them.
    rec.m_wsDate = bReplace ? widestr() : wsDate;

    // The first record loaded wins over one of the same or an older date.
    uint32_t uIdx = 0;
    const int32_t iFound = FindById(rec.m_wsId);
    if (iFound < 0) {
      uIdx = m_vSyrups.Count() > m_uBuiltin ? m_vSyrups.Count() : m_uBuiltin;
    } else {
      uIdx = static_cast<uint32_t>(iFound);
      // Dates are compared as text, so they must be written in a form that sorts correctly that
      // way. Equal dates compare as 0 and keep the earlier record, which also drops a repeated id
      // within one file. The index is kept on replacement, so references to it stay valid.
      if (!bReplace && wcscmp(m_vSyrups[uIdx]->m_wsDate.c_str(), wsDate.c_str()) >= 0) continue;
    }

    ReadGraphics(*pIt, awsGfx.get(), auGfxRes.get());
    if (Has(*pIt, L"ncarb")) rec.m_uWater = 0;
    if (Has(*pIt, L"xcarb")) rec.m_bXcarb = 1;

    if (rec.m_wsId.GetLength() == 0) {
      syslog(LOG_ERR, "E: No ID for syrup in file %ls\n", name.c_str());
      continue;
    }
    // Validation comes before any image is set, so a refused record does not change the graphics
    // of the one it would have replaced.
    if (!Validate(*pIt, awsGfx.get(), rec)) continue;

    for (uint32_t k = 0; k < m_uGfxCount; ++k) {
      // The default graphic is set even when the name is empty or refused. The localized ones
      // below are skipped in that case.
      if (auGfxRes[k] == 0)
        images::SetSetImageFile(m_auGfxMask[k], 0, uIdx, FileName(awsGfx[k]));
      else if (IsPng(auGfxRes[k]))
        images::SetSetImage(m_auGfxMask[k], 0, uIdx, uDirKind, name, static_cast<uint16_t>(auGfxRes[k]),
                            IMGTYPE_PNG);
    }
    // The id stands in for a missing name, so the record is not blank in lists.
    if (rec.m_awsName[0].GetLength() == 0) {
      syslog(LOG_NOTICE, "W: No name for syrup %ls\n", rec.m_wsId.c_str());
      rec.m_awsName[0] = rec.m_wsId;
    }
    // Without a usable ice ratio the normal one serves both modes: a ratio of 5 alone gives 5 and
    // 5.
    if (rec.m_afRatio[1] <= 0) rec.m_afRatio[1] = rec.m_afRatio[0];

    std::unique_ptr<xpathitt> pLoc(pIt->Select(xpathstr(L"localize")));
    // One localize element may list several locales; its name and graphics are read once and
    // applied to each of them.
    for (; pLoc && pLoc->IsValid(); pLoc->Next()) {
      const widestr wsName = Text(*pLoc, L"name");
      ReadGraphics(*pLoc, awsGfx.get(), auGfxRes.get());
      std::unique_ptr<xpathitt> pLocale(pLoc->Select(xpathstr(L"locale")));
      for (; pLocale && pLocale->IsValid(); pLocale->Next()) {
        const uint32_t uLocale = vCfgLocale.FindLocale(Text(*pLocale, L".").c_str());
        // Locale 0 holds the default name and graphics, which a localize element may not override.
        if (uLocale == 0) continue;
        for (uint32_t k = 0; k < m_uGfxCount; ++k) {
          if (auGfxRes[k] != 0) {
            if (IsPng(auGfxRes[k]))
              images::SetSetImage(m_auGfxMask[k], uLocale, uIdx, uDirKind, name,
                                  static_cast<uint16_t>(auGfxRes[k]), IMGTYPE_PNG);
          } else if (awsGfx[k].GetLength() != 0) {
            const widestr wsFile = FileName(awsGfx[k]);
            if (wsFile.GetLength() != 0) images::SetSetImageFile(m_auGfxMask[k], uLocale, uIdx, wsFile);
          }
        }
        if (wsName.GetLength() != 0 && uLocale < rec.m_awsName.size()) rec.m_awsName[uLocale] = wsName;
        OnLocalize(*pLocale, awsGfx.get(), rec);
      }
    }

    if (m_uFlags & SYRUPDB_FLAVCOMBO) {
      const widestr wsUse = Text(*pIt, L"flavcombo[1]/use");
      const wchar_t* pszList = nullptr;
      // Only the first flavcombo element counts. Anything other than "whitelist" allows by
      // default, and a list is read only if "blacklist" is named.
      if (wsUse == L"whitelist") {
        rec.m_bComboAllow = 0;
        pszList = L"flavcombo[1]/whitelist";
      } else {
        rec.m_bComboAllow = 1;
        if (wsUse == L"blacklist") pszList = L"flavcombo[1]/blacklist";
      }
      if (pszList) {
        std::unique_ptr<xpathitt> pCombo(pIt->Select(xpathstr(pszList)));
        for (; pCombo && pCombo->IsValid(); pCombo->Next()) rec.m_awsCombo.push_back(Text(*pCombo, L"."));
      }
    }

    if (uIdx >= m_uBuiltin) CountInCategory(rec.m_wsGroup);
    // The array takes over the record, so a new one is allocated for the next round.
    m_vSyrups.Replace(uIdx, vpBrand.release());
    vpBrand.reset(new (std::nothrow) cfgsyrup);
    DBG_ASSERT(vpBrand);
  }
  // The iterator is released before the document it was selected from.
  pIt.reset();
  pDoc.reset();
  // Done for every file, so the categories match the records whenever this method returns true.
  RebuildCategories();
  return true;
}

// A missing folder loads nothing, subfolders are not entered, and a file that fails does not stop
// the others. Among records of equal date the order of the directory decides.
void cfgsyrupdb::LoadDirectory(uint8_t uDirKind, cfgsyrupdb* pDb) {
  std::unique_ptr<filesysdiritt> pDir(filesys::OpenDir(filesys::GetPath(uDirKind, nullptr, nullptr, false)));
  if (!pDir) return;
  widestr name;
  bool bIsDir = false;
  while (pDir->Next(name, bIsDir))
    if (!bIsDir) pDb->LoadPackage(uDirKind, name, false);
}

// ---- brands ----

cfgbranddb::cfgbranddb() {
  m_apszGfx = GFX_NAMES;
  m_uGfxCount = SYRUPDB_GFX_COUNT;
  m_pszList = L"/brandlist/brand";
  m_uFlags = SYRUPDB_GROUPS | SYRUPDB_FLAVCOMBO;
  m_auGfxMask = BRAND_GFX_MASK;
  // Must be set before the SetBuiltin calls below, which ignore any index not under this count.
  m_uBuiltin = 2;
  m_pfnCompare = CompareBrands;
  SetBuiltin(0, L"builtin-water");
  SetBuiltin(1, L"builtin-soda");
}

// The base method deletes the built-in records too. Putting them back at once keeps indices 0 and
// 1 reserved for water and soda.
void cfgbranddb::Reset() {
  cfgsyrupdb::Reset();
  SetBuiltin(0, L"builtin-water");
  SetBuiltin(1, L"builtin-soda");
}

bool cfgbranddb::Validate(const xpathcontext&, const widestr* awsGfx, cfgsyrup& rec) {
  if (rec.m_afRatio[0] <= 0) {
    syslog(LOG_ERR, "E: Ratio invalid or missing for brand %ls\n", rec.m_wsId.c_str());
    return false;
  }
  // Entry 0 is "gfx", the only graphic a record must have; the other four may be missing.
  if (awsGfx[0].GetLength() == 0) {
    syslog(LOG_ERR, "E: No default graphic for brand %ls\n", rec.m_wsId.c_str());
    return false;
  }
  return true;
}

// Adds to what is loaded without a reset. The water file goes first and undated, so a dated record
// with the same id in the brands folder can replace it.
void cfgbranddb::LoadAll() {
  vBrandDb.LoadPackage(FSDIR_IMAGES, L"water.brand", true);
  LoadDirectory(FSDIR_BRANDS, &vBrandDb);
}

// The -1 entry is negative once cast and sorts before every record. Others compare by their name
// in the current locale, which is why a language change calls for a new sort.
int cfgbranddb::CompareBrands(const uint32_t* puA, const uint32_t* puB) {
  if (static_cast<int32_t>(*puA) < 0) return -1;
  if (static_cast<int32_t>(*puB) < 0) return 1;
  return wcscmp(vBrandDb.GetName(static_cast<int32_t>(*puA)).c_str(),
                vBrandDb.GetName(static_cast<int32_t>(*puB)).c_str());
}

// ---- flavours ----

cfgflavordb::cfgflavordb() {
  // Sets no flags and no built-in count, so the defaults of the base class apply to both.
  m_apszGfx = GFX_NAMES;
  m_uGfxCount = SYRUPDB_GFX_COUNT;
  m_pszList = L"/flavorlist/flavor";
  m_auGfxMask = FLAVOR_GFX_MASK;
  m_pfnCompare = CompareFlavors;
}

// Same conditions as for brands: a positive ratio and a default graphic, given as a file name or
// an item number.
bool cfgflavordb::Validate(const xpathcontext&, const widestr* awsGfx, cfgsyrup& rec) {
  if (rec.m_afRatio[0] <= 0) {
    syslog(LOG_ERR, "E: Ratio invalid or missing for flavor %ls\n", rec.m_wsId.c_str());
    return false;
  }
  if (awsGfx[0].GetLength() == 0) {
    syslog(LOG_ERR, "E: No default graphic for flavor %ls\n", rec.m_wsId.c_str());
    return false;
  }
  return true;
}

// Works on the global database whichever object it is called on, and keeps the records already
// loaded.
void cfgflavordb::LoadAll() { LoadDirectory(FSDIR_FLAVORS, &vFlavorDb); }

int cfgflavordb::CompareFlavors(const uint32_t* puA, const uint32_t* puB) {
  if (static_cast<int32_t>(*puA) < 0) return -1;
  if (static_cast<int32_t>(*puB) < 0) return 1;
  return wcscmp(vFlavorDb.GetName(static_cast<int32_t>(*puA)).c_str(),
                vFlavorDb.GetName(static_cast<int32_t>(*puB)).c_str());
}
