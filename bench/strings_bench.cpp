// Costs of the string classes and of one XPath text read, on the sizes the
// machine meets: UI texts of a few dozen characters and a settings document
// with 32 valve records.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/widestr.h"
#include "base/xpathdoc.h"

namespace {

const wchar_t TEXT[] = L"Select a brand, then choose your portion size";

void WidestrCopy(benchmark::State& state) {
  widestr s(TEXT);
  for (auto _ : state) {
    widestr sCopy(s);
    benchmark::DoNotOptimize(sCopy.c_str());
  }
}
BENCHMARK(WidestrCopy);

// Every append copies the whole text: a line built from n pieces costs n^2.
void WidestrAppend(benchmark::State& state) {
  for (auto _ : state) {
    widestr s;
    for (int i = 0; i < state.range(0); ++i) s += L"word ";
    benchmark::DoNotOptimize(s.c_str());
  }
}
BENCHMARK(WidestrAppend)->Arg(4)->Arg(16)->Arg(64);

void Utf8ToWide(benchmark::State& state) {
  std::string sText;
  while (sText.size() < static_cast<size_t>(state.range(0))) sText += "Caf\xC3\xA9 \xE2\x82\xAC 1,50 ";
  for (auto _ : state) {
    widestr s = widestr::FromUtf8(sText.c_str());
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sText.size()));
}
BENCHMARK(Utf8ToWide)->Arg(64)->Arg(4096);

std::string SettingsXml() {
  std::string s = "<?xml version=\"1.0\"?><settings><display><brightness>80</brightness></display><valves>";
  for (int i = 0; i < 32; ++i) {
    std::string sId = std::to_string(i);
    s += "<valve id=\"" + sId + "\"><function>2</function><brand>Brand " + sId +
         "</brand><ratio>5.25</ratio><calibration>1000</calibration><soldout/></valve>";
  }
  return s + "</valves></settings>";
}

void XpathGetText(benchmark::State& state) {
  std::string sXml = SettingsXml();
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::FromMemory(sXml.data(), static_cast<unsigned>(sXml.size())));
  widestr sText;
  for (auto _ : state) {
    bool bFound = pDoc->GetText(L"/settings/valves/valve[@id=\"17\"]/brand", sText);
    benchmark::DoNotOptimize(bFound);
  }
}
BENCHMARK(XpathGetText);

}  // namespace
