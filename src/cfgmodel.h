// The machine model: the hardware of one dispenser type read once from
// conf.xml in the configuration directory. Its valves, with their solenoid
// and flow-meter wiring and the configurations each position accepts, are
// what every other part of the configuration refers to by index or by
// physical name.
#pragma once

#include <stdint.h>

#include "base/widestr.h"

class xpathcontext;

constexpr uint32_t MAX_VALVES = 32;
constexpr uint32_t CFG_VALVE_CONF_CNT = 12;
constexpr uint32_t CFG_CAL_CNT = 3;
constexpr uint32_t CFG_DELAY_CNT = 12;

// Valve functions and technologies as stored numbers.
constexpr int32_t CFG_TYPE_NONE = 0;
constexpr int32_t CFG_TYPE_WATER = 1;
constexpr int32_t CFG_TYPE_BRAND = 2;
constexpr int32_t CFG_TYPE_FLAVOR = 3;
constexpr int32_t CFG_TECH_NONE = 0;
constexpr int32_t CFG_TECH_FCV = 1;
constexpr int32_t CFG_TECH_QZK = 2;
constexpr int32_t CFG_TECH_QZR = 3;
// Water kinds; premix exists for brand valves only.
constexpr int32_t CFG_WATER_NCARB = 0;
constexpr int32_t CFG_WATER_CARB = 1;
constexpr int32_t CFG_WATER_MIDCARB = 2;
constexpr int32_t CFG_WATER_PREMIX = 3;

// Words of the documents, indexed by the stored number.
extern const wchar_t* const CFG_TYPE_WORDS[4];  // "none" "water" "brand" "flavor"
extern const wchar_t* const CFG_TECH_WORDS[4];  // "" "FCV" "QZK" "QZR"

struct cfgvalveconf {
  int32_t m_iType;
  int32_t m_iTech;
  int32_t m_iWater;
  float m_afCal[CFG_CAL_CNT];
  float m_fFmCal;
  uint8_t m_bHasFm;
};

struct cfgmodelvalve {
  cfgmodelvalve();

  // First accepted configuration of that type and tech; null when none.
  const cfgvalveconf* FindConfig(int32_t iType, int32_t iTech) const;

  int32_t m_iLogical;   // logical solenoid 0 to 255, -1 none
  int32_t m_iLogical2;  // second logical solenoid, -1 none
  int32_t m_iFlowMeter;  // flow-meter index, -1 none
  widestr m_wsPhysical;  // the name documents use for this valve
  int32_t m_iCurType;   // the valve's own configuration when accepted, else 0
  int32_t m_iCurTech;
  cfgvalveconf m_aConf[CFG_VALVE_CONF_CNT];  // ends at the first type 0
};

class cfgmodel {
 public:
  cfgmodel();

  // Reads conf.xml; false when it cannot be opened or parsed.
  bool Load();

  const widestr& GetName() const { return m_wsName; }
  uint32_t GetValveCtlCount() const { return m_uValveCtlCount; }
  uint32_t GetValveCount() const { return m_uValveCount; }
  // Any index below MAX_VALVES; entries beyond the count are unused.
  const cfgmodelvalve& GetValve(uint32_t uIdx) const;
  // First valve read with that (non-empty) physical name; -1 when none.
  int32_t FindValveByName(const wchar_t* pszName) const;

  // Parses a configuration element (an accept element or a valve element);
  // true when the result is a valid configuration.
  static bool ParseValveConfig(const xpathcontext& ctx, cfgvalveconf& conf);
  static bool IsConfigValid(const cfgvalveconf& conf);
  static uint32_t GetSolenoidCount(int32_t iType, int32_t iTech);
  static bool IsCalibrationValid(uint32_t uIdx, int32_t iType, int32_t iTech, float fValue);
  static bool IsFlowMeterCalValid(int32_t iType, int32_t iTech, float fValue);
  // Default calibration value uIdx of a configuration.
  static float GetDefaultCalibration(uint32_t uIdx, int32_t iType, int32_t iTech);

  // Limits of the mixing ratios, read by the valve records.
  float m_fRatioMin;
  float m_fRatioMax;
  float m_fFlavRatioMin;
  float m_fFlavRatioMax;

 private:
  bool AreSolenoidsWired(const cfgmodelvalve& valve, const cfgvalveconf& conf) const;

  widestr m_wsName;
  uint32_t m_uValveCtlCount;
  uint32_t m_uValveCount;
  cfgmodelvalve m_aValves[MAX_VALVES];
  uint16_t m_auDelay[CFG_DELAY_CNT];
};

extern cfgmodel vCfgModel;
