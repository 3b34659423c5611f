// A full 1024 x 768 screen of wrapped text in the default font: layout alone
// (measuring) and layout with drawing, for English and for Korean.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"

namespace {

constexpr int32_t SCREEN_W = 1024;
constexpr int32_t SCREEN_H = 768;

// Repeats a paragraph until the wrapped text fills the screen.
std::wstring Screenful(const wchar_t* pszParagraph) {
  std::wstring s;
  while (bmpfont::DrawTextWrapped(nullptr, 0, 0, SCREEN_W, 0, s.c_str(), vFontDefault).h < SCREEN_H) {
    s += pszParagraph;
  }
  return s;
}

const wchar_t* const ENGLISH =
    L"Choose a drink, then a flavour and a size. Press and hold the pour button, or touch a size "
    L"to pour a measured portion. Service users log in with their passcode to calibrate valves. ";
const wchar_t* const KOREAN =
    L"음료를 선택한 다음 맛과 크기를 고르십시오. 따르기 버튼을 누르고 있거나 크기를 눌러 정해진 "
    L"양을 따르십시오. 서비스 사용자는 암호로 로그인하여 밸브를 보정합니다. ";

void Measure(benchmark::State& state, const wchar_t* pszParagraph) {
  const std::wstring s = Screenful(pszParagraph);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bmpfont::DrawTextWrapped(nullptr, 0, 0, SCREEN_W, 0, s.c_str(), vFontDefault));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}

void Draw(benchmark::State& state, const wchar_t* pszParagraph) {
  const std::wstring s = Screenful(pszParagraph);
  std::vector<uint32_t> vPixels(SCREEN_W * SCREEN_H, 0xFF000000);
  gfxdc dc(vPixels.data(), SCREEN_W, SCREEN_H, SCREEN_W);
  dc.SetFgColor(0xFFFFFFFF);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bmpfont::DrawTextWrapped(&dc, 0, 0, SCREEN_W, 0, s.c_str(), vFontDefault));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}

BENCHMARK_CAPTURE(Measure, english, ENGLISH)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Measure, korean, KOREAN)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Draw, english, ENGLISH)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Draw, korean, KOREAN)->Unit(benchmark::kMicrosecond);

}  // namespace
