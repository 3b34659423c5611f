// Test data for the units that read the locale list and the brand and
// flavour databases without writing their files.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/widestr.h"

class cfgsyrupdb;
struct cfgsyrup;

struct cfglocaleseam {
  // Replaces the list by the default locale and these ids; locale 0 current.
  static void SetIds(const std::vector<widestr>& vIds);
  // The text-table language the current locale stands for.
  static void SetLanguage(uint32_t uLanguage);
};

struct cfgsyrupseam {
  // Appends a record (sorted into its category); returns its index.
  static int32_t Add(cfgsyrupdb& db, const cfgsyrup& syrup);
  // Both databases back to their constructed records.
  static void Reset();
};
