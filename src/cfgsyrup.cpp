#include "cfgsyrup.h"

cfgbranddb vBrandDb;
cfgflavordb vFlavorDb;

namespace {
void AddBuiltins(std::vector<cfgsyrup>& v) {
  cfgsyrup s;
  s.m_wsId = L"builtin-water";
  v.push_back(s);
  s.m_wsId = L"builtin-soda";
  v.push_back(s);
}
}  // namespace

cfgbranddb::cfgbranddb() { AddBuiltins(m_vSyrups); }

const cfgsyrup* cfgsyrupdb::Get(int32_t iIdx) const {
  if (iIdx < 0 || static_cast<uint32_t>(iIdx) >= m_vSyrups.size()) return nullptr;
  return &m_vSyrups[iIdx];
}

widestr cfgsyrupdb::GetId(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? p->m_wsId : widestr();
}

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

uint8_t cfgsyrupdb::GetComboAllow(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? p->m_bComboAllow : 1;
}

uint32_t cfgsyrupdb::GetComboCount(int32_t iIdx) const {
  const cfgsyrup* p = Get(iIdx);
  return p ? static_cast<uint32_t>(p->m_vCombo.size()) : 0;
}

widestr cfgsyrupdb::GetComboId(int32_t iIdx, uint32_t uCombo) const {
  const cfgsyrup* p = Get(iIdx);
  return p && uCombo < p->m_vCombo.size() ? p->m_vCombo[uCombo] : widestr();
}

int32_t cfgsyrupdb::FindById(const widestr& id) const {
  for (uint32_t i = 0; i < m_vSyrups.size(); ++i)
    if (m_vSyrups[i].m_wsId == id) return static_cast<int32_t>(i);
  return -1;
}

int32_t cfgsyrupseam::Add(cfgsyrupdb& db, const cfgsyrup& syrup) {
  db.m_vSyrups.push_back(syrup);
  return static_cast<int32_t>(db.m_vSyrups.size() - 1);
}

void cfgsyrupseam::Reset() {
  vBrandDb.m_vSyrups.clear();
  AddBuiltins(vBrandDb.m_vSyrups);
  vFlavorDb.m_vSyrups.clear();
}
