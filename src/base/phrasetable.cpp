/*
 * Resolves text ids to strings from one of two bound sources and expands placeholders in them.
 * Both bind calls clear the table first, so at most one source pointer is set and the language
 * restarts at 0. SetLanguage keeps the current index below the count taken at binding, which
 * GetText relies on when it indexes the compiled records. Format and FormatInto fetch their
 * pattern through GetText and share ExpandArgs.
 */
#include "base/phrasetable.h"

// The constexpr constructor gives constant initialisation, so initialisers in other files can
// already use the table and get the empty text.
phrasetable vPhraseTable;

namespace {

const wchar_t* const EMPTY_TEXT = L"";

// Argument index 0..3 when p starts a placeholder "{1}".."{4}", else -1.
// Reads past p[0] only while the characters still match, so a text ending in
// "{" or "{1" is safe.
int PlaceholderAt(const wchar_t* p) {
  if (p[0] != L'{' || p[1] < L'1' || p[1] > L'4' || p[2] != L'}') return -1;
  return static_cast<int>(p[1] - L'1');
}

// A compiled record's text of an id; null when the record has none.
const wchar_t* RecordText(const phraselang& lang, uint32_t uId) {
  // The last id is inclusive: it has a text of its own.
  if (lang.m_ppszTexts == nullptr || uId > lang.m_uLastId) return nullptr;
  return lang.m_ppszTexts[uId];
}

}  // namespace

void phrasetable::Clear() {
  m_pStatic = nullptr;
  m_pDict = nullptr;
  m_uCount = 0;
  m_uLang = 0;
}

void phrasetable::BindStatic(const phraselang* pLangs) {
  Clear();
  if (pLangs == nullptr) return;
  m_pStatic = pLangs;
  while (pLangs[m_uCount].m_pszCode != nullptr) ++m_uCount;
}

void phrasetable::BindDictionary(const std::vector<phrasecolumn>* pDict) {
  Clear();
  if (pDict == nullptr) return;
  m_pDict = pDict;
  m_uCount = static_cast<uint32_t>(pDict->size());
}

const wchar_t* phrasetable::GetLanguageCode(uint32_t uIdx) const {
  if (uIdx >= m_uCount) return nullptr;
  if (m_pStatic != nullptr) return m_pStatic[uIdx].m_pszCode;
  if (m_pDict != nullptr && uIdx < m_pDict->size()) return (*m_pDict)[uIdx].m_wsCode.c_str();
  return nullptr;
}

uint32_t phrasetable::FindLanguage(const wchar_t* pszCode) const {
  // A result of 0 does not tell a match at index 0 from no match.
  if (pszCode == nullptr) return 0;
  for (uint32_t u = 0; u < m_uCount; ++u) {
    const wchar_t* psz = GetLanguageCode(u);
    if (psz != nullptr && wcscmp(psz, pszCode) == 0) return u;
  }
  return 0;
}

uint32_t phrasetable::SetLanguage(uint32_t uIdx) {
  uint32_t uPrev = m_uLang;
  m_uLang = uIdx < m_uCount ? uIdx : 0;
  return uPrev;
}

const wchar_t* phrasetable::GetText(uint32_t uId) const {
  // With a count of 0 there may be no record at index 0, so this test must precede the lookups.
  if (m_uCount == 0) return EMPTY_TEXT;
  if (m_pStatic != nullptr) {
    const wchar_t* psz = RecordText(m_pStatic[m_uLang], uId);
    // An empty compiled text counts as untranslated and falls back just like a missing one.
    if (psz != nullptr && psz[0] != 0) return psz;
    psz = RecordText(m_pStatic[0], uId);
    return psz != nullptr ? psz : EMPTY_TEXT;
  }
  // A dictionary is indexed by its real size, not the count taken at binding,
  // so columns shrunk behind the table's back read as empty instead of past
  // their end.
  if (m_pDict == nullptr || m_uLang >= m_pDict->size()) return EMPTY_TEXT;
  const std::vector<widestr>& vCur = (*m_pDict)[m_uLang].m_vTexts;
  if (uId >= vCur.size()) return EMPTY_TEXT;
  if (vCur[uId].GetLength() != 0) return vCur[uId].c_str();
  // Column 0 exists here, because m_uLang was found to be below the dictionary's size.
  const std::vector<widestr>& vDef = (*m_pDict)[0].m_vTexts;
  return uId < vDef.size() ? vDef[uId].c_str() : EMPTY_TEXT;
}

widestr phrasetable::GetTextCopy(uint32_t uId) const { return widestr(GetText(uId)); }

widestr phrasetable::Format(uint32_t uId, const wchar_t* psz1, const wchar_t* psz2, const wchar_t* psz3,
                            const wchar_t* psz4) const {
  const wchar_t* const apszArgs[4] = {psz1, psz2, psz3, psz4};
  const wchar_t* pszText = GetText(uId);
  // Exact result length first, so the string's block is allocated once.
  unsigned uLen = 0;
  // This walk must count exactly what ExpandArgs writes. "{1} of {2}" with "3" and "10" gives 1 +
  // 4 + 2 = 7.
  for (const wchar_t* p = pszText; *p != 0;) {
    int iArg = PlaceholderAt(p);
    if (iArg < 0) {
      ++uLen;
      ++p;
    } else {
      if (apszArgs[iArg] != nullptr) uLen += static_cast<unsigned>(wcslen(apszArgs[iArg]));
      p += 3;
    }
  }
  widestr ws;
  if (uLen == 0) return ws;
  wchar_t* pBuf = ws.GetBuffer(uLen);
  // The extra 1 is the terminator, so the expansion's limit equals uLen and nothing is cut.
  ExpandArgs(pBuf, uLen + 1, pszText, psz1, psz2, psz3, psz4);
  ws.ReleaseBuffer(uLen);
  return ws;
}

const wchar_t* phrasetable::FormatInto(wchar_t* pOut, unsigned uSize, uint32_t uId, const wchar_t* psz1,
                                       const wchar_t* psz2, const wchar_t* psz3, const wchar_t* psz4) const {
  if (pOut == nullptr || uSize == 0) return EMPTY_TEXT;
  ExpandArgs(pOut, uSize, GetText(uId), psz1, psz2, psz3, psz4);
  return pOut;
}

unsigned phrasetable::ExpandArgs(wchar_t* pOut, unsigned uSize, const wchar_t* pszText, const wchar_t* psz1,
                                 const wchar_t* psz2, const wchar_t* psz3, const wchar_t* psz4) {
  if (pOut == nullptr || uSize == 0) return 0;
  const wchar_t* const apszArgs[4] = {psz1, psz2, psz3, psz4};
  // One place is kept for the terminator; a size of 1 yields just that.
  const unsigned uMax = uSize - 1;
  unsigned n = 0;
  for (const wchar_t* p = pszText; p != nullptr && *p != 0 && n < uMax;) {
    int iArg = PlaceholderAt(p);
    // Anything but an exact placeholder, "{5}" for instance, is copied character by character.
    if (iArg < 0) {
      pOut[n++] = *p++;
      continue;
    }
    // Arguments are not scanned again, so a "{2}" inside one stays as it is. The limit may cut one
    // short: size 4, "{1}" and "hello" give "hel".
    for (const wchar_t* pArg = apszArgs[iArg]; pArg != nullptr && *pArg != 0 && n < uMax;) pOut[n++] = *pArg++;
    p += 3;
  }
  pOut[n] = 0;
  return n;
}
