/*
 * Fills the locale list and the syrup databases directly in memory, through their own members, so
 * that tests need no files.
 */
#include "support/cfgseam.h"

#include "cfglocale.h"
#include "cfgsyrup.h"
#include "datalog.h"

void cfglocaleseam::SetIds(const std::vector<widestr>& vIds) {
  datalog::SetLocaleLanguages(nullptr, 0);
  vCfgLocale.Restart();
  for (const widestr& id : vIds) {
    cfglocalerec rec;
    rec.m_wsId = id;
    vCfgLocale.Append(rec);
  }
  vCfgLocale.m_uCurrent = 0;
}

void cfglocaleseam::SetLanguage(uint32_t uLanguage) { vCfgLocale.m_uLanguage = uLanguage; }

int32_t cfgsyrupseam::Add(cfgsyrupdb& db, const cfgsyrup& syrup) {
  cfgsyrup* pRec = new cfgsyrup(syrup);
  // New records go after the built-in range: with 10 built-in, a count of 4 gives index 10 and a
  // count of 12 gives 12. Placeholders fill the gap before Replace.
  const uint32_t uIdx = db.m_vSyrups.Count() > db.m_uBuiltin ? db.m_vSyrups.Count() : db.m_uBuiltin;
  db.FillPlaceholders(uIdx);
  db.m_vSyrups.Replace(uIdx, pRec);
  db.CountInCategory(syrup.m_wsGroup);
  db.RebuildCategories();
  return static_cast<int32_t>(uIdx);
}

void cfgsyrupseam::Reset() {
  vBrandDb.Reset();
  vFlavorDb.Reset();
}
