// The brand and flavour databases: syrup records by index, the index being
// what valves store. Until the package loader exists the records are put in
// by cfgsyrupseam; the lookups answer as the real databases do, with the
// defaults for an index out of range.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/widestr.h"

struct cfgsyrup {
  widestr m_wsId;
  float m_afRatio[2] = {0, 0};  // "no ice", "ice"
  uint32_t m_uWater = 1;        // default water kind
  uint8_t m_bXcarb = 0;
  uint8_t m_bComboAllow = 0;    // 1: every flavour except those listed
  std::vector<widestr> m_vCombo;  // flavour ids of the combination list
};

class cfgsyrupdb {
 public:
  virtual ~cfgsyrupdb() {}

  widestr GetId(int32_t iIdx) const;
  float GetRatio(int32_t iIdx, uint32_t uMode) const;
  uint32_t GetWater(int32_t iIdx) const;
  uint8_t GetXcarb(int32_t iIdx) const;
  uint8_t GetComboAllow(int32_t iIdx) const;
  uint32_t GetComboCount(int32_t iIdx) const;
  widestr GetComboId(int32_t iIdx, uint32_t uCombo) const;
  // First record with exactly that id; -1 when none.
  int32_t FindById(const widestr& id) const;

 protected:
  friend struct cfgsyrupseam;
  const cfgsyrup* Get(int32_t iIdx) const;
  std::vector<cfgsyrup> m_vSyrups;
};

class cfgbranddb : public cfgsyrupdb {
 public:
  // Holds the built-in "builtin-water" (0) and "builtin-soda" (1).
  cfgbranddb();
};

class cfgflavordb : public cfgsyrupdb {};

extern cfgbranddb vBrandDb;
extern cfgflavordb vFlavorDb;

struct cfgsyrupseam {
  // Appends a record; returns its index.
  static int32_t Add(cfgsyrupdb& db, const cfgsyrup& syrup);
  // Back to the constructed records.
  static void Reset();
};
