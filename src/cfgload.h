// The configuration load: the machine model, the locales, the brand and
// flavour databases and the settings, read once at start-up in this fixed
// order (the settings resolve valves by the model's names, the stored locale
// by the locale list and the valves' syrups in the databases). The unit also
// owns the XML parser's global state for the configuration.
#pragma once

namespace cfg {

// True when the machine model and the settings could be read; on false the
// XML parser has been released and the start-up ends.
bool LoadConfiguration();
// Releases the XML parser's global state; at shut-down.
void UnloadConfiguration();

// The steps of the load, in their order; the system's by default. Tests
// replace them to follow the sequence and its failures.
struct loadsteps {
  void (*pfnInitParser)();
  bool (*pfnLoadModel)();
  bool (*pfnLoadLocales)();
  void (*pfnResetLocales)();
  void (*pfnLoadBrands)();
  void (*pfnLoadFlavors)();
  bool (*pfnLoadSettings)();
  void (*pfnUpdateSoldOut)();
  void (*pfnSendConfiguration)();
  void (*pfnCleanupParser)();
};
void SetLoadSteps(const loadsteps& steps);
const loadsteps& GetSystemLoadSteps();

}  // namespace cfg
