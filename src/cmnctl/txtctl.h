// The text model shared by every text-bearing control: a direct text, or a
// phrase of the language table with up to four parameters (texts or phrases
// themselves) filling "{1}" to "{4}". The display text is resolved again on
// every change and on a language change, and a change is told to the
// parents as notifycode::TEXT_CHANGED. It draws nothing itself; DrawText
// places the display text in a rect for any rotation and alignment.
//
//   m_label.SetPhrase(14);                  // "UI Version: {1}"
//   m_label.SetParamText(0, L"v1.36.001");
//   m_label.SetParamPhrase(1, 34);          // a parameter in the language
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "winman/control.h"

class bmpfont;

namespace cmnctl {

// DrawText modes.
namespace txtmode {
enum : uint32_t {
  POINT = 0,    // at (r.x, r.y), flags unchanged
  ALIGNED = 1,  // one line aligned in r by the flags' alignment
  WRAPPED = 2,  // wrapped and aligned inside the width
  LINES = 3,    // aligned inside the width, one line per line feed
};
}  // namespace txtmode

// Text flags of an orientation word: the rotation, and whether the
// orientation mirrors the text's horizontal alignment.
uint32_t RotationFlags(uint32_t uOrient);
bool MirrorsText(uint32_t uOrient);
// Alignment 0 left, 1 centre, 2 right as the font's flags, left and right
// exchanged when the orientation mirrors horizontally.
uint32_t AlignFlags(uint32_t uOrient, int32_t iAlign);

class txtctl : public control {
 public:
  // A drawing control under the parent, empty, direct text.
  txtctl(control* pParent, const bmpfont* pFont);

  // Direct text. The same text in direct mode changes nothing.
  void SetText(const widestr& wsText);
  // Phrase mode with this text id.
  void SetPhrase(uint32_t uId);
  // Parameter uIdx (0-3) as a text / as a phrase id.
  void SetParamText(uint32_t uIdx, const widestr& wsText);
  void SetParamPhrase(uint32_t uIdx, uint32_t uId);
  void SetFont(const bmpfont* pFont);
  const widestr& GetText() const { return m_wsDisplay; }
  const bmpfont* GetFont() const { return m_pFont; }
  bool IsPhrase() const { return (m_uMode & 1) != 0; }
  uint32_t GetPhrase() const { return m_uPhrase; }

  // LANGUAGE resolves the text again.
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  // Draws (null canvas: measures) the display text in r; returns the rect
  // drawn or measured, in the canvas's coordinates.
  rect DrawText(gfxdc* pCanvas, const rect& r, uint32_t uMode, uint32_t uFlags) const;

 protected:
  void Resolve();

  widestr m_wsText;
  widestr m_awsParam[4];
  uint32_t m_uPhrase;
  uint32_t m_auParamPhrase[4];
  widestr m_wsDisplay;
  const bmpfont* m_pFont;
  uint8_t m_uMode;  // bit 0 phrase mode; bit 1 + i parameter i is a phrase
  uint32_t m_uUpper;
};

}  // namespace cmnctl
