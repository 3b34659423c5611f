#include "cfglocale.h"

#include "base/dbg.h"
#include "pages.h"
#include "winman/notifycode.h"

cfglocale vCfgLocale;

namespace {
std::vector<std::pair<uint32_t, bool>> vCalls;
}

cfglocale::cfglocale() : m_vIds(1), m_uCurrent(0) {}

uint32_t cfglocale::GetLocaleCount() const { return static_cast<uint32_t>(m_vIds.size()); }
uint32_t cfglocale::GetCurrentLocale() const { return m_uCurrent; }
uint32_t cfglocale::GetCurrentLanguage() const { return m_uLanguage; }

uint32_t cfglocale::FindLocale(const wchar_t* pszId) const {
  for (uint32_t i = 0; i < m_vIds.size(); ++i)
    if (m_vIds[i] == pszId) return i;
  return 0;
}

widestr cfglocale::GetLocaleId(uint32_t uLocale) const {
  DBG_ASSERT(uLocale<m_vIds.size());
  return m_vIds[uLocale];
}

void cfglocale::SetLocale(uint32_t uLocale, bool bQuiet) {
  vCalls.emplace_back(uLocale, bQuiet);
  if (uLocale >= m_vIds.size()) uLocale = 0;
  if (uLocale == m_uCurrent) return;
  m_uCurrent = uLocale;
  pages::PostEvent(-1, notifycode::LANGUAGE, 0, 0);
}

void cfglocaleseam::SetIds(const std::vector<widestr>& vIds) {
  vCfgLocale.m_vIds.assign(1, widestr());
  vCfgLocale.m_vIds.insert(vCfgLocale.m_vIds.end(), vIds.begin(), vIds.end());
  vCfgLocale.m_uCurrent = 0;
}

std::vector<std::pair<uint32_t, bool>>& cfglocaleseam::Calls() { return vCalls; }

void cfglocaleseam::SetLanguage(uint32_t uLanguage) { vCfgLocale.m_uLanguage = uLanguage; }
