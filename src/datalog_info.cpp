// The documents the data logger sends: its information (version, loggers,
// phrase dictionary) and the status of its loggers, with the evaluation of
// their translatable texts in the current UI language.
#include <libxml/tree.h>

#include <memory>
#include <vector>

#include "base/dbg.h"
#include "base/phrasetable.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "datalog.h"

namespace {

struct dlogloggerentry {
  widestr m_wsId;
  std::shared_ptr<xpathdoc> m_pName;  // copy of the name element as its root
};

struct datalogclientinfo {
  std::vector<phrasecolumn> m_vDictionary;
  phrasetable m_table;
  std::vector<dlogloggerentry> m_vLoggers;
  widestr m_wsVersion;
  std::unique_ptr<xpathdoc> m_pStatus;
  // 2 after a new status, 1 once HasStatus has reported it, 0 once a status getter has run after
  // that. A getter called while it is 2 leaves it, so the news isn't lost.
  uint32_t m_uStatusNews = 0;
  const wchar_t* const* m_ppszLanguages = nullptr;
  uint32_t m_uLanguages = 0;
};

datalogclientinfo vDatalogInfo;

using ctxptr = std::unique_ptr<xpathcontext>;
using ittptr = std::unique_ptr<xpathitt>;

bool IsNamed(xmlNodePtr p, const char* pszName) {
  return p != nullptr && p->type == XML_ELEMENT_NODE && xmlStrEqual(p->name, BAD_CAST pszName);
}

widestr StringValue(xmlNodePtr p) {
  xmlChar* psz = xmlNodeGetContent(p);
  if (psz == nullptr) return widestr();
  widestr ws = widestr::FromUtf8(reinterpret_cast<const char*>(psz));
  xmlFree(psz);
  return ws;
}

widestr AttrValue(xmlNodePtr p, const char* pszName, bool& bPresent) {
  xmlChar* psz = xmlGetProp(p, BAD_CAST pszName);
  bPresent = psz != nullptr;
  if (psz == nullptr) return widestr();
  widestr ws = widestr::FromUtf8(reinterpret_cast<const char*>(psz));
  xmlFree(psz);
  return ws;
}

widestr EvalNode(xmlNodePtr p) {
  if (p == nullptr) return widestr();
  ctxptr pCtx(xpathcontext::FromNode(p));
  return pCtx ? datalog::EvalText(*pCtx) : widestr();
}

// Picks the translation in one pass. uBound is the rank of the best language so far, and only
// better ranks are searched. With the codes de, en, a trans in en sets it to 1 and a later one in
// de to 0; after that nothing can replace the result.
widestr EvalTextElement(xmlNodePtr pText) {
  datalogclientinfo& d = vDatalogInfo;
  uint32_t uBound = d.m_uLanguages;
  widestr wsResult;
  for (xmlNodePtr p = pText->children; p != nullptr; p = p->next) {
    if (!IsNamed(p, "trans")) continue;
    bool bHasLang = false;
    widestr wsLang = AttrValue(p, "lang", bHasLang);
    bool bMatched = false;
    for (uint32_t k = 0; bHasLang && k < uBound; ++k) {
      if (wsLang == d.m_ppszLanguages[k]) {
        wsResult = StringValue(p);
        uBound = k;
        bMatched = true;
        break;
      }
    }
    // The default text is considered only until some language has matched; a match found later
    // overwrites it.
    if (bMatched || uBound != d.m_uLanguages) continue;
    bool bHasDef = false;
    AttrValue(p, "def", bHasDef);
    if (bHasDef) wsResult = StringValue(p);
  }
  return wsResult;
}

// Reads the leading digits of the first text child that isn't blank, so argument elements before
// it don't matter. Text after the digits is ignored, and 0 results when there are none.
uint32_t PhraseNumber(xmlNodePtr pPhrase) {
  for (xmlNodePtr p = pPhrase->children; p != nullptr; p = p->next) {
    if (p->type != XML_TEXT_NODE && p->type != XML_CDATA_SECTION_NODE) continue;
    const xmlChar* psz = p->content;
    if (psz == nullptr) continue;
    while (*psz == ' ' || *psz == '\t' || *psz == '\r' || *psz == '\n') ++psz;
    if (*psz == 0) continue;  // a blank text node
    uint32_t uNum = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz) {
      uint32_t uDigit = static_cast<uint32_t>(*psz - '0');
      // Checked before multiplying: 4294967295 still fits, while a last digit of 6 returns the
      // maximum instead of wrapping round to 0.
      if (uNum > (0xFFFFFFFFu - uDigit) / 10) return 0xFFFFFFFFu;  // no such phrase
      uNum = uNum * 10 + uDigit;
    }
    return uNum;
  }
  return 0;
}

// Arguments are evaluated like any other text, so each may hold a text or a phrase of its own; a
// missing one is passed as empty.
widestr EvalPhraseElement(xmlNodePtr pPhrase) {
  ctxptr pCtx(xpathcontext::FromNode(pPhrase));
  if (!pCtx) return widestr();
  widestr aws[4] = {datalog::EvalChildText(*pCtx, L"arg1"), datalog::EvalChildText(*pCtx, L"arg2"),
                    datalog::EvalChildText(*pCtx, L"arg3"), datalog::EvalChildText(*pCtx, L"arg4")};
  return vDatalogInfo.m_table.Format(PhraseNumber(pPhrase), aws[0], aws[1], aws[2], aws[3]);
}

void TakeInformation(xpathdoc& doc) {
  datalogclientinfo& d = vDatalogInfo;
  // The table is cleared before the columns it was bound to, and bound again only once they are
  // filled.
  d.m_table.Clear();
  d.m_vDictionary.clear();

  // Selects each language code once, at its first appearance: neither an earlier trans of the same
  // phrase nor an earlier phrase may have it.
  ittptr pLangs(
      doc.Select(L"/dloginfo/dictionary[1]/phrase/trans/@lang[not(../preceding-sibling::trans/@lang=.) and "
                 L"not(../../preceding-sibling::phrase/trans/@lang=.)]"));
  DBG_ASSERT(pLangs);
  ittptr pPhrases(doc.Select(L"/dloginfo/dictionary[1]/phrase"));
  DBG_ASSERT(pPhrases);
  uint32_t uPhrases = static_cast<uint32_t>(pPhrases->GetCount());
  // One column more than there are languages: column 0 holds the default texts. Two languages and
  // three phrases give three columns of three texts.
  d.m_vDictionary.resize(static_cast<size_t>(pLangs->GetCount()) + 1);
  d.m_vDictionary[0].m_wsCode = L"Default";
  for (size_t c = 1; pLangs->IsValid(); pLangs->Next(), ++c) {
    d.m_vDictionary[c].m_wsCode = StringValue(pLangs->GetNode());
  }
  for (phrasecolumn& col : d.m_vDictionary) col.m_vTexts.assign(uPhrases, widestr());

  uint32_t j = 0;
  for (; pPhrases->IsValid(); pPhrases->Next(), ++j) {
    for (xmlNodePtr p = pPhrases->GetNode()->children; p != nullptr; p = p->next) {
      if (!IsNamed(p, "trans")) continue;
      widestr wsText = StringValue(p);
      bool bHas = false;
      // One trans can fill both the default column and that of its language. Among duplicates in a
      // phrase the last one wins.
      if (AttrValue(p, "def", bHas) == L"true" && bHas) d.m_vDictionary[0].m_vTexts[j] = wsText;
      widestr wsLang = AttrValue(p, "lang", bHas);
      if (!bHas) continue;
      for (size_t c = 1; c < d.m_vDictionary.size(); ++c) {
        if (d.m_vDictionary[c].m_wsCode == wsLang) {
          d.m_vDictionary[c].m_vTexts[j] = wsText;
          break;
        }
      }
    }
  }
  d.m_table.BindDictionary(&d.m_vDictionary);
  datalog::RefreshLanguage();

  d.m_vLoggers.clear();
  ittptr pLoggers(doc.Select(L"/dloginfo/loggers/logger"));
  for (; pLoggers && pLoggers->IsValid(); pLoggers->Next()) {
    dlogloggerentry e;
    pLoggers->GetText(L"id", e.m_wsId);
    for (xmlNodePtr p = pLoggers->GetNode()->children; p != nullptr; p = p->next) {
      if (!IsNamed(p, "name")) continue;
      // The received document is freed when OnDocument returns, so the name is copied into one of
      // its own with its markup kept, to be evaluated later in the language then current.
      xmlDocPtr pCopy = xmlNewDoc(BAD_CAST "1.0");
      if (pCopy == nullptr) break;
      xmlNodePtr pName = xmlDocCopyNode(p, pCopy, 1);
      if (pName != nullptr) xmlDocSetRootElement(pCopy, pName);
      e.m_pName.reset(xpathdoc::Adopt(pCopy));
      break;
    }
    d.m_vLoggers.push_back(e);
  }

  widestr wsVersion;
  // Information without a version leaves the earlier one in place.
  if (doc.GetText(L"/dloginfo/software/datalog/version", wsVersion)) d.m_wsVersion = wsVersion;
}

dlogstatusitt FindLogger(const widestr& wsExpr) {
  datalogclientinfo& d = vDatalogInfo;
  if (d.m_uStatusNews == 1) d.m_uStatusNews = 0;
  if (!d.m_pStatus) return dlogstatusitt();
  ittptr pItt(d.m_pStatus->Select(wsExpr));
  if (!pItt || !pItt->IsValid()) return dlogstatusitt();
  return dlogstatusitt(pItt->GetNode());
}

bool IsWalked(xmlNodePtr p) { return IsNamed(p, "section") || IsNamed(p, "info"); }

}  // namespace

// Starts on the first section or info child, skipping whitespace and other nodes. Without one, or
// with a null root, the iterator is invalid from the start.
dlogstatusitt::dlogstatusitt(xmlNodePtr pRoot) : m_pRoot(pRoot), m_pCurrent(nullptr), m_uPendingEnds(0) {
  for (xmlNodePtr p = pRoot != nullptr ? pRoot->children : nullptr; p != nullptr; p = p->next) {
    if (IsWalked(p)) {
      m_pCurrent = p;
      break;
    }
  }
}

bool dlogstatusitt::IsValid() const { return m_uPendingEnds > 0 || m_pCurrent != nullptr; }

// Pending ends are reported before the node, which Next has already moved ahead to. Call it only
// while IsValid, since without a node it returns INFO.
uint32_t dlogstatusitt::GetKind() const {
  if (m_uPendingEnds > 0) return END;
  return IsNamed(m_pCurrent, "section") ? SECTION : INFO;
}

// Moves to the next node in document order and counts the sections left on the way, which are then
// reported one END per call. For a section holding info x, followed by info y, the kinds are
// SECTION, INFO, END, INFO: leaving x moves to y at once with one end pending.
void dlogstatusitt::Next() {
  if (m_uPendingEnds > 0) {
    --m_uPendingEnds;
    return;
  }
  if (m_pCurrent == nullptr) return;
  xmlNodePtr pFrom;
  xmlNodePtr pParent;
  if (IsNamed(m_pCurrent, "section") && m_pCurrent->children != nullptr) {
    pParent = m_pCurrent;
    pFrom = m_pCurrent->children;
  } else {
    // A section without children has nothing to descend into, so its end is due right away.
    if (IsNamed(m_pCurrent, "section")) ++m_uPendingEnds;
    pParent = m_pCurrent->parent;
    pFrom = m_pCurrent->next;
  }
  for (;;) {
    for (xmlNodePtr p = pFrom; p != nullptr; p = p->next) {
      if (IsWalked(p)) {
        m_pCurrent = p;
        return;
      }
    }
    // The walk stays inside the logger element. Ends already counted remain to be reported, so
    // IsValid can still be true after the last node.
    if (pParent == nullptr || pParent == m_pRoot) {
      m_pCurrent = nullptr;
      return;
    }
    ++m_uPendingEnds;  // the enclosing section closes
    pFrom = pParent->next;
    pParent = pParent->parent;
  }
}

widestr dlogstatusitt::EvalChild(const wchar_t* pszName) const {
  // While an end is pending the current node lies beyond it, so its texts must not show yet.
  if (m_uPendingEnds > 0 || m_pCurrent == nullptr) return widestr();
  ctxptr pCtx(xpathcontext::FromNode(m_pCurrent));
  return pCtx ? datalog::EvalChildText(*pCtx, pszName) : widestr();
}

widestr dlogstatusitt::PlainChild(const wchar_t* pszName) const {
  if (m_uPendingEnds > 0 || !IsNamed(m_pCurrent, "info")) return widestr();
  utf8str sName(pszName);
  for (xmlNodePtr p = m_pCurrent->children; p != nullptr; p = p->next) {
    if (IsNamed(p, sName.c_str())) return StringValue(p);
  }
  return widestr();
}

widestr dlogstatusitt::GetHeading() const {
  if (m_uPendingEnds > 0 || m_pCurrent == nullptr) return widestr();
  return EvalChild(IsNamed(m_pCurrent, "section") ? L"heading" : L"name");
}

widestr dlogstatusitt::GetPValue() const {
  if (!IsNamed(m_pCurrent, "info")) return widestr();
  return EvalChild(L"pvalue");
}

widestr dlogstatusitt::GetId() const { return PlainChild(L"id"); }

widestr dlogstatusitt::GetValue() const { return PlainChild(L"value"); }

namespace datalog {

void OnDocument(xpathdoc* pDoc) {
  std::unique_ptr<xpathdoc> pOwned(pDoc);
  if (!pOwned) return;
  xmlNodePtr pRoot = xmlDocGetRootElement(pOwned->GetDoc());
  if (IsNamed(pRoot, "dlogstatus")) {
    vDatalogInfo.m_pStatus = std::move(pOwned);
    vDatalogInfo.m_uStatusNews = 2;
  } else if (IsNamed(pRoot, "dloginfo")) {
    TakeInformation(*pOwned);
  }
}

widestr EvalText(const xpathcontext& ctx) {
  xmlNodePtr pElem = ctx.GetNode();
  if (pElem == nullptr) return widestr();
  for (xmlNodePtr p = pElem->children; p != nullptr; p = p->next) {
    if (IsNamed(p, "text")) return EvalTextElement(p);
    if (IsNamed(p, "phrase")) return EvalPhraseElement(p);
  }
  return StringValue(pElem);
}

widestr EvalChildText(const xpathcontext& ctx, const wchar_t* pszChild) {
  xmlNodePtr pElem = ctx.GetNode();
  if (pElem == nullptr) return widestr();
  utf8str sName(pszChild);
  for (xmlNodePtr p = pElem->children; p != nullptr; p = p->next) {
    if (IsNamed(p, sName.c_str())) return EvalNode(p);
  }
  return widestr();
}

// Takes the first preferred code the dictionary has. Column 0, the default, is selected when none
// is found or the list is empty.
uint32_t RefreshLanguage() {
  datalogclientinfo& d = vDatalogInfo;
  uint32_t uLang = 0;
  for (uint32_t k = 0; k < d.m_uLanguages && uLang == 0; ++k) uLang = d.m_table.FindLanguage(d.m_ppszLanguages[k]);
  return d.m_table.SetLanguage(uLang);
}

// Only stores the list. Text elements follow it from the next evaluation, but phrases keep their
// language until RefreshLanguage runs.
void SetLocaleLanguages(const wchar_t* const* ppszCodes, uint32_t uCount) {
  vDatalogInfo.m_ppszLanguages = ppszCodes;
  vDatalogInfo.m_uLanguages = ppszCodes != nullptr ? uCount : 0;
}

widestr GetVersion() { return vDatalogInfo.m_wsVersion; }

uint32_t GetLoggerCount() { return static_cast<uint32_t>(vDatalogInfo.m_vLoggers.size()); }

widestr GetLoggerId(uint32_t n) { return n < GetLoggerCount() ? vDatalogInfo.m_vLoggers[n].m_wsId : widestr(); }

// Evaluated at each call, so the name follows a change of language.
widestr GetLoggerName(uint32_t n) {
  if (n >= GetLoggerCount() || !vDatalogInfo.m_vLoggers[n].m_pName) return widestr();
  return EvalNode(xmlDocGetRootElement(vDatalogInfo.m_vLoggers[n].m_pName->GetDoc()));
}

bool IsLoggerActive(uint32_t n) {
  datalogclientinfo& d = vDatalogInfo;
  if (n >= GetLoggerCount() || !d.m_pStatus) return false;
  widestr wsExpr = widestr(L"/*/logger[@active and @id=") + xpath::QuoteLiteral(d.m_vLoggers[n].m_wsId) + L"]";
  ittptr pItt(d.m_pStatus->Select(wsExpr));
  return pItt && pItt->IsValid();
}

bool HasStatus() {
  if (vDatalogInfo.m_uStatusNews == 0) return false;
  vDatalogInfo.m_uStatusNews = 1;
  return true;
}

// The general status is the first active logger element without an id.
dlogstatusitt GetGeneralStatus() { return FindLogger(L"/*/logger[@active and not(@id)][1]"); }

dlogstatusitt GetLoggerStatus(uint32_t n) {
  if (n >= GetLoggerCount()) {
    if (vDatalogInfo.m_uStatusNews == 1) vDatalogInfo.m_uStatusNews = 0;
    return dlogstatusitt();
  }
  return FindLogger(widestr(L"/*/logger[@id=") + xpath::QuoteLiteral(vDatalogInfo.m_vLoggers[n].m_wsId) + L"][1]");
}

}  // namespace datalog
