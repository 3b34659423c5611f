/*
 * Keeps an array of locale records, fills it from locale.xml behind a default entry 0 and makes
 * one entry current. Load, SetLocale and Reset all make their choice through Select, which passes
 * it on to the phrase table, data logger, pages and images. The data logger holds raw pointers
 * into the current record, so Load and Reset detach it before they clear or free the records.
 */
#include "cfglocale.h"

#include <stdio.h>
#include <syslog.h>

#include <new>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "cfgsyrup.h"
#include "datalog.h"
#include "images.h"
#include "pages.h"
#include "winman/notifycode.h"

cfglocale vCfgLocale;

namespace {

// Every category but the flag, custom and background images.
constexpr uint32_t LOCALE_RELOAD_MASK = 0x7FD3;

// The pointers hold only while m_vCodes is unchanged, so Select rebuilds them on the stored record
// just before handing them out.
void Pointers(cfglocalerec& rec) {
  rec.m_vpszCodes.clear();
  for (const widestr& s : rec.m_vCodes) rec.m_vpszCodes.push_back(s.c_str());
}

}  // namespace

cfglocale::cfglocale() { Restart(); }

void cfglocale::Restart() {
  m_vpLocales.reset(new (std::nothrow) cfglocalerec[INITIAL_CAPACITY]);
  DBG_ASSERT(m_vpLocales);
  m_uCapacity = INITIAL_CAPACITY;
  m_uLocaleCount = 1;
}

// Entry 0 counts towards the capacity: with room for 10, the tenth appended locale doubles the
// array to 20. The argument must not be an entry of this list, because growing frees the old array
// before the record is copied.
void cfglocale::Append(const cfglocalerec& rec) {
  if (m_uLocaleCount == m_uCapacity) {
    std::unique_ptr<cfglocalerec[]> vpTemp(new (std::nothrow) cfglocalerec[m_uCapacity * 2]);
    DBG_ASSERT(vpTemp);
    for (uint32_t i = 0; i < m_uLocaleCount; ++i) vpTemp[i] = m_vpLocales[i];
    m_vpLocales = std::move(vpTemp);
    m_uCapacity *= 2;
  }
  m_vpLocales[m_uLocaleCount++] = rec;
}

uint32_t cfglocale::GetLocaleCount() const { return m_uLocaleCount; }
uint32_t cfglocale::GetCurrentLocale() const { return m_uCurrent; }
uint32_t cfglocale::GetCurrentLanguage() const { return m_uLanguage; }

// Null is looked up as the empty text. A result of 0 can mean entry 0 or no match.
uint32_t cfglocale::FindLocale(const wchar_t* pszId) const {
  for (uint32_t i = 0; i < m_uLocaleCount; ++i)
    if (m_vpLocales[i].m_wsId == (pszId ? pszId : L"")) return i;
  return 0;
}

widestr cfglocale::GetLocaleId(uint32_t uLocale) const {
  DBG_ASSERT(uLocale<m_uLocaleCount);
  return m_vpLocales[uLocale].m_wsId;
}

const std::vector<widestr>& cfglocale::GetLanguages(uint32_t uLocale) const {
  DBG_ASSERT(uLocale<m_uLocaleCount);
  return m_vpLocales[uLocale].m_vCodes;
}

uint32_t cfglocale::FindLanguage(uint32_t uLocale, const phrasetable& table) const {
  DBG_ASSERT(uLocale<m_uLocaleCount);
  for (const widestr& s : m_vpLocales[uLocale].m_vCodes) {
    uint32_t u = table.FindLanguage(s.c_str());
    if (u != 0) return u;
  }
  return 0;
}

uint32_t cfglocale::FindLanguageCode(const wchar_t* pszCode) const { return vPhraseTable.FindLanguage(pszCode); }

const wchar_t* cfglocale::GetLanguageCode(uint32_t uLanguage) const { return vPhraseTable.GetLanguageCode(uLanguage); }

// Makes the locale and its language current and tells everyone.
void cfglocale::Select(uint32_t uLocale, uint32_t uReloadMask) {
  // The index is not checked here; each caller passes one below the count.
  m_uCurrent = uLocale;
  cfglocalerec& rec = m_vpLocales[uLocale];
  m_uLanguage = rec.m_uLanguage;
  // The phrase table switches first, so that whoever is notified below finds the new language.
  vPhraseTable.SetLanguage(m_uLanguage);
  Pointers(rec);
  datalog::SetLocaleLanguages(rec.m_vpszCodes.empty() ? nullptr : rec.m_vpszCodes.data(),
                              static_cast<uint32_t>(rec.m_vpszCodes.size()));
  datalog::RefreshLanguage();
  pages::PostEvent(-1, notifycode::LANGUAGE, 0, 0);
  images::Reload(uReloadMask);
}

// The index is corrected before the comparison: 25 in a list of 10 becomes 0, and nothing happens
// if 0 is already current.
void cfglocale::SetLocale(uint32_t uLocale, bool bQuiet) {
  if (uLocale >= m_uLocaleCount) uLocale = 0;
  if (uLocale == m_uCurrent) return;
  Select(uLocale, bQuiet ? IMGCAT_MENU : LOCALE_RELOAD_MASK);
}

bool cfglocale::Load() {
  m_uLangCount = vPhraseTable.GetLanguageCount();
  datalog::SetLocaleLanguages(nullptr, 0);  // the codes it pointed at go now
  // Records are cleared in place and the capacity is kept. Until the end of the load m_uCurrent
  // may lie beyond the shortened list.
  for (uint32_t i = 1; i < m_uLocaleCount; ++i) m_vpLocales[i] = cfglocalerec();
  m_vpLocales[0] = cfglocalerec();
  m_uLocaleCount = 1;
  images::ResetCategories(IMGCAT_FLAGS);
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Open(filesys::GetPath(FSDIR_INSTALL, nullptr, L"locale.xml", false)));
  if (!pDoc) {
    syslog(LOG_NOTICE, "Could not open locale.xml\n");
    // An empty document stands in for a file that cannot be read or parsed, so the loop finds
    // nothing and entry 0 is selected in the normal way.
    pDoc.reset(xpathdoc::Create(xpathstr(L"locales")));
    if (!pDoc) {
      // The current locale keeps pointing at a valid entry.
      if (m_uCurrent >= m_uLocaleCount) m_uCurrent = 0;
      return false;
    }
  }
  std::unique_ptr<xpathitt> pIt(pDoc->Select(xpathstr(L"/locales/locale")));
  for (; pIt && pIt->IsValid(); pIt->Next()) {
    cfglocalerec rec;
    widestr id;
    if (!pIt->GetText(xpathstr(L"id"), id) || id.GetLength() == 0) continue;
    // The id names the flag file: only a bare name, whose file exists.
    if (!images::IsBareName(id.c_str())) continue;
    const widestr flag = id + L".tga";
    FILE* pFlag = fopen(filesys::GetPath(FSDIR_FLAGS, nullptr, flag.c_str(), false), "rb");
    if (!pFlag) continue;
    fclose(pFlag);
    // The flag is stored under the index Append is about to assign, so skipped locales leave no
    // gap between the two.
    images::SetImage(IMGCAT_FLAGS, m_uLocaleCount, flag);
    rec.m_wsId = id;
    std::unique_ptr<xpathitt> pLang(pIt->Select(xpathstr(L"lang")));
    for (; pLang && pLang->IsValid(); pLang->Next()) {
      widestr code;
      pLang->GetText(xpathstr(L"."), code);
      rec.m_vCodes.push_back(code);
    }
    for (const widestr& s : rec.m_vCodes) {
      rec.m_uLanguage = vPhraseTable.FindLanguage(s.c_str());
      if (rec.m_uLanguage != 0) break;
    }
    Append(rec);
  }
  pIt.reset();
  pDoc.reset();
  // The first accepted locale becomes current, whatever was current before. SetLocale would return
  // early on an unchanged index, although the records behind it are new.
  Select(m_uLocaleCount > 1 ? 1 : 0, LOCALE_RELOAD_MASK);
  return images::CreateSets(m_uLocaleCount);
}

// The data logger lets go before Restart frees the codes. Restart leaves m_uCurrent alone, so a
// non-zero index has to be brought back to 0 here.
void cfglocale::Reset() {
  vBrandDb.Reset();
  datalog::SetLocaleLanguages(nullptr, 0);
  Restart();
  if (m_uCurrent != 0) Select(0, LOCALE_RELOAD_MASK);
  images::ResetCategories(IMGCAT_FLAGS);
}
