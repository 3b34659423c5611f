#include "base/xpathitt.h"

xpathitt::xpathitt(xmlDocPtr pDoc, xmlXPathObjectPtr pResult) : xpathcontext(nullptr), m_pResult(pResult), m_iIndex(0) {
  // An empty set has no XPath context at all.
  if (GetCount() > 0) m_pContext = NewContext(pDoc, m_pResult->nodesetval->nodeTab[0]);
}

xpathitt::~xpathitt() { xmlXPathFreeObject(m_pResult); }

bool xpathitt::IsValid() const { return m_iIndex >= 0 && m_iIndex < GetCount(); }

void xpathitt::Next() {
  ++m_iIndex;
  if (m_iIndex < GetCount()) m_pContext->node = m_pResult->nodesetval->nodeTab[m_iIndex];
}

void xpathitt::Rewind() {
  m_iIndex = 0;
  if (GetCount() > 0) m_pContext->node = m_pResult->nodesetval->nodeTab[0];
}

int xpathitt::GetCount() const { return m_pResult->nodesetval == nullptr ? 0 : m_pResult->nodesetval->nodeNr; }
