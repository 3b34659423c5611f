// The settings: settings.xml in the data directory, kept parsed for the whole
// run and mirrored in typed fields. Load fills every field with defaults and
// range checks and repairs the document in memory; every setter changes its
// field and writes its node at once; only Save writes the file.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/rgbcolor.h"
#include "base/widestr.h"
#include "cfgmodel.h"
#include "cfgvalve.h"
#include "price.h"

class xpathdoc;

constexpr uint32_t CFG_BRANDBTN_CNT = 24;
constexpr uint32_t CFG_FLAVOR_CNT = 8;
constexpr uint32_t CFG_WATERBTN_CNT = 2;
constexpr uint32_t CFG_UNIT_VOL_CNT = 2;
constexpr uint32_t CFG_PORTION_CNT = 4;   // sizes "s", "m", "l", "x"
constexpr uint32_t CFG_TECH_CLASS_CNT = 4;
constexpr uint32_t CFG_WATER_KIND_CNT = 4;  // ncarb, carb, midcarb, premix
constexpr uint32_t SO_COUNT = 10;
constexpr uint32_t SO_EXTRA_TARGETS = 1;    // the CO2 supply, target -1
constexpr int LIGHT_COUNT = 4;              // "screen", "nozzle", "ribbon", "accscreen"
constexpr int LIGHT_RIBBON = 2;
constexpr int UI_IDLE = 0;

// Longest time-out or delay a setter or the loader accepts: one day.
constexpr uint32_t CFG_MAX_DELAY_MS = 86400000;

struct cfgunitvol {
  uint32_t m_uShortText;  // text id of the short unit
  uint32_t m_uNameText;   // text id of the unit's name
  float m_fPerMl;         // units per millilitre
  float m_fMlPer;         // millilitres per unit
  uint32_t m_uUs;         // 0 metric, 1 US
};
// Volume units and flow-rate units, indexed by the volume unit.
extern const cfgunitvol vCfgUnitVol[CFG_UNIT_VOL_CNT];
extern const cfgunitvol vCfgUnitFlow[CFG_UNIT_VOL_CNT];

struct cfgportion {
  float m_fPour;    // ml
  float m_fSettle;  // s
  float m_fTopoff;  // ml
};

// The RGB ribbon's idle settings below their base path.
class cfgrgbribbon {
 public:
  cfgrgbribbon();

  void Load(xpathdoc* pDoc, const wchar_t* pszBase);

  uint32_t GetBrightness() const { return m_uBrightness; }
  void SetBrightness(uint32_t uValue);
  uint32_t GetSpeed() const { return m_uSpeed; }
  void SetSpeed(uint32_t uValue);
  uint32_t GetType() const { return m_uType; }  // 0 "spectrum", 1 "sequence"
  void SetType(uint32_t uType);
  uint32_t GetActive() const { return m_uActive; }
  bool SetActive(uint32_t uCount);
  rgbcolor GetColor(uint32_t uIdx) const;
  bool SetColor(uint32_t uIdx, const rgbcolor& color);
  uint32_t GetColorCount() const { return static_cast<uint32_t>(m_vColors.size()); }

 private:
  void Write(const wchar_t* pszChild, const widestr& value);

  xpathdoc* m_pDoc;  // not owned
  widestr m_wsBase;
  uint32_t m_uBrightness;
  uint32_t m_uSpeed;
  uint32_t m_uType;
  uint32_t m_uActive;
  std::vector<rgbcolor> m_vColors;
};

struct cfgssdp {
  widestr m_wsFile;  // playlist file name
  uint8_t m_bActive;
  uint32_t m_uFrom;  // seconds of the day
  uint32_t m_uTo;
};

class cfgsetting {
 public:
  cfgsetting();
  ~cfgsetting();
  cfgsetting(const cfgsetting&) = delete;
  cfgsetting& operator=(const cfgsetting&) = delete;

  // (Re)reads settings.xml; false only when neither the file nor a new
  // document is available (the old document and fields are kept then).
  bool Load();
  // The file parsed, when it is a settings document; null otherwise. The
  // caller owns the result.
  static xpathdoc* OpenDoc(const char* pszPath);
  // Writes settings.xml (atomically), syncs and re-sends the configuration.
  bool Save();
  // The live document (null before the first load).
  xpathdoc* GetDoc() const { return m_pDoc.get(); }

  // Valves, buttons and water.
  cfgvalve& GetValve(uint32_t uIdx);
  int32_t GetBrandValve(uint32_t uBtn) const;
  int32_t GetFlavorValve(uint32_t uBtn) const;
  int32_t GetWaterValve(uint32_t uBtn) const;
  uint32_t GetBrandCount() const { return m_uBrandCount; }
  uint32_t GetFlavorCount() const { return m_uFlavorCount; }
  uint32_t GetWaterCount() const { return m_uWaterCount; }
  bool IsSodaButton(uint32_t uBtn) const;
  int32_t GetWaterBtnValve(uint32_t uIdx) const;
  void SetWaterBtnValve(uint32_t uIdx, int32_t iValve);
  bool BrandHasFlavor(uint32_t uBrandBtn, uint32_t uFlavorBtn) const;
  bool WaterHasFlavor(uint32_t uWaterBtn, uint32_t uFlavorBtn) const;
  void RebuildButtonTables();
  void ReloadValves();
  int32_t FindWaterValve(int32_t iKind, int32_t iTech) const;
  int32_t GetWaterValveFor(uint32_t uBrandValve, int32_t iKind) const;
  uint32_t GetWaterKinds(uint32_t uBrandValve, int32_t* piKinds) const;
  uint32_t GetWaterKindCount(uint32_t uBrandValve) const;
  uint32_t GetWaterKindCountForTech(int32_t iTech) const;
  int32_t ResolveWaterKind(uint32_t uBrandValve, int32_t iWanted, uint32_t* puPos) const;

  // Sold-out sensor targets: -1 the CO2 supply, 0 to 31 a valve.
  uint64_t GetSOMask(uint32_t uSO) const;
  bool IsSOTarget(uint32_t uSO, int32_t iTarget) const;
  void SetSOTarget(uint32_t uSO, int32_t iTarget, bool bOn);
  void ClearSOTargets();
  uint32_t GetSOTargetCount() const;
  int32_t GetSOTarget(uint32_t uPos) const;
  static uint64_t GetSOTargetBit(int32_t iTarget);
  uint32_t GetSOExtraTargetCount() const { return SO_EXTRA_TARGETS; }
  int32_t GetSOExtraTarget(uint32_t uIdx) const;
  widestr GetSOTargetName(int32_t iTarget) const;

  // Modes.
  uint8_t GetRatioMode() const { return m_bRatioMode; }
  void SetRatioMode(uint8_t uMode);
  uint8_t GetInterfaceMode() const { return m_bInterfaceMode; }
  bool SetInterfaceMode(uint8_t uMode);
  bool CanSelectCrew() const { return m_uInterfaceLock != 1; }
  bool CanSelectSelf() const { return m_uInterfaceLock != 2; }
  void SetInterfaceLock(uint32_t uLock);
  uint32_t GetInterfaceLock() const { return m_uInterfaceLock; }
  bool GetCustBg() const { return m_bCustBg != 0; }
  bool SetCustBg(bool bOn);
  bool GetCustBgAvailable() const { return m_bCustBgAvailable != 0; }
  void SetCustBgAvailable(bool bAvailable);
  bool GetNutritionEnabled() const { return m_bNutrition != 0; }
  void SetNutritionEnabled(bool bOn);
  uint32_t GetUIMode() const { return m_uMainPage; }
  void SetUIMode(uint32_t uIdx);

  // Switches and delays (milliseconds).
  bool GetSSEnabled() const { return m_bSSEnabled != 0; }
  void SetSSEnabled(bool bOn);
  bool GetAutoSleepEnabled() const { return m_bAutoSleep != 0; }
  void SetAutoSleepEnabled(bool bOn);
  bool GetBrandToEnabled() const { return m_bBrandTo != 0; }
  void SetBrandToEnabled(bool bOn);
  bool GetDispenseToEnabled() const { return m_bDispenseTo != 0; }
  void SetDispenseToEnabled(bool bOn);
  uint32_t GetSSTime() const { return m_uSSTime; }
  void SetSSTime(uint32_t uMs);
  uint32_t GetAutoSleepTime() const { return m_uAutoSleepTime; }
  void SetAutoSleepTime(uint32_t uMs);
  uint32_t GetBrandToTime() const { return m_uBrandToTime; }
  void SetBrandToTime(uint32_t uMs);
  uint32_t GetDispenseToTime() const { return m_uDispenseToTime; }
  void SetDispenseToTime(uint32_t uMs);

  // Portions: size 0 to 3, step 0 pour, 1 settle, 2 topoff.
  bool IsPortionEnabled(uint32_t uSize) const;
  void SetPortionEnabled(uint32_t uSize, bool bOn);
  const cfgportion& GetPortion(uint32_t uSize) const;
  void SetPortionValue(uint32_t uSize, uint32_t uStep, float fValue);

  // Lights: 0 screen, 1 nozzle, 2 ribbon, 3 accscreen; state 0 idle, 1 dispense.
  uint32_t GetLightLevel(int iLight, int iState) const;
  void SetLightLevel(int iLight, int iState, int32_t iLevel);
  cfgrgbribbon& GetRibbon(int iLight, int iState);

  // Locale, units and clock.
  uint32_t GetLocale() const { return m_uLocale; }
  void SetLocale(uint32_t uLocale, bool bQuiet);
  uint32_t GetVolumeUnit() const { return m_uVolumeUnit; }
  void SetVolumeUnit(uint32_t uIdx);
  uint32_t GetVolumeUnitText(uint32_t uIdx) const;
  bool GetUse12HourSetting() const { return m_bUse12Hour != 0; }
  bool Can12Hour() const;
  bool GetUse12Hour() const { return m_bUse12Hour && Can12Hour(); }
  void SetUse12Hour(bool bOn);

  // Pricing.
  price GetDrinkGlobalPrice() const { return m_DrinkGlobalPrice; }
  void SetDrinkGlobalPrice(const price& p);
  price GetTransFee() const { return m_TransFee; }
  void SetTransFee(const price& p);
  float GetDrinkUnit() const { return m_fDrinkUnit; }
  void SetDrinkUnit(float fValue);
  float GetPricingTick() const { return m_fPricingTick; }
  void SetPricingTick(float fValue);

  // Screen-saver dayparts.
  bool GetSSDPUseCustom() const { return m_bSSDPUseCustom != 0; }
  void SetSSDPUseCustom(bool bOn);
  uint32_t GetSSDPCount() const { return static_cast<uint32_t>(m_vSSDP.size()); }
  void GetSSDP(uint32_t uIdx, widestr& file, bool& bActive, uint32_t& uFrom, uint32_t& uTo) const;
  bool FindSSDP(const wchar_t* pszFile, bool& bActive, uint32_t& uFrom, uint32_t& uTo) const;
  void StoreSSDP(const wchar_t* pszFile, bool bActive, uint32_t uFrom, uint32_t uTo);
  void RemoveSSDP(const wchar_t* pszFile);
  void ClearSSDP();

 private:
  friend class cfgvalve;

  void LoadLights();
  void LoadTiming();
  void LoadPortions();
  void LoadSoldOut();
  void LoadPricing();
  void LoadDayparts();
  void BindValves();
  void ApplyCustBgImage();
  int32_t GetTechClass(uint32_t uBrandValve) const;
  void CheckBrandValve(uint32_t uBrandValve) const;

  // Node writing on the live document; nothing before the first load.
  bool Write(const widestr& path, const widestr& value);
  void Delete(const widestr& path);
  bool Exists(const widestr& path) const;

  int32_t m_aiBrandBtn[CFG_BRANDBTN_CNT];
  int32_t m_aiFlavorBtn[CFG_FLAVOR_CNT];
  int32_t m_aiWaterBtn[CFG_WATERBTN_CNT];
  uint32_t m_uBrandCount;
  uint32_t m_uFlavorCount;
  uint32_t m_uWaterCount;
  uint32_t m_uVolumeUnit;
  uint8_t m_bUse12Hour;
  std::unique_ptr<xpathdoc> m_pDoc;
  cfgvalve m_avValve[MAX_VALVES];
  cfgportion m_aPortion[CFG_PORTION_CNT];
  uint8_t m_abPortionDisabled[CFG_PORTION_CNT];
  uint64_t m_auSOMask[SO_COUNT];
  uint8_t m_bRatioMode;
  uint8_t m_bInterfaceMode;
  uint8_t m_bNutrition;
  uint8_t m_bCustBg;
  uint32_t m_uMainPage;
  uint8_t m_bSSEnabled;
  uint8_t m_bAutoSleep;
  uint8_t m_bBrandTo;
  uint8_t m_bDispenseTo;
  uint32_t m_uSSTime;
  uint32_t m_uAutoSleepTime;
  uint32_t m_uBrandToTime;
  uint32_t m_uDispenseToTime;
  uint32_t m_auLight[LIGHT_COUNT][2];
  uint32_t m_uLocale;
  uint32_t m_uInterfaceLock;
  uint8_t m_bCustBgAvailable;
  int32_t m_aaiWaterValve[CFG_TECH_CLASS_CNT][CFG_WATER_KIND_CNT];
  int32_t m_aiWaterBtnValve[CFG_WATERBTN_CNT];
  price m_DrinkGlobalPrice;
  float m_fDrinkUnit;
  float m_fPricingTick;
  price m_TransFee;
  cfgrgbribbon m_Ribbon;
  std::vector<cfgssdp> m_vSSDP;
  uint8_t m_bSSDPUseCustom;
};

extern cfgsetting vCfgSetting;

namespace util {

// Time of day in the form the settings put in effect (12- or 24-hour, from
// cfgsetting::GetUse12Hour); the conversion itself is util's.
widestr TimeOfDayToText(uint32_t uSeconds, bool bWithSeconds);

}  // namespace util
