// An XML document held as a libxml2 tree. Its current node is the document
// node, so absolute and relative expressions both start at the document.
// Documents are parsed without blank text nodes, without DTD loading, entity
// substitution or network access, and saved indented in UTF-8. Contexts and
// iterators made from a document must be deleted before it.
#pragma once

#include <stdio.h>

#include <libxml/tree.h>

#include "base/xpathcontext.h"
#include "base/xpathstr.h"

class xpathdoc : public xpathcontext {
 public:
  ~xpathdoc() override;

  // Parses the file at a narrow path; null when it cannot be read or parsed.
  static xpathdoc* Open(const char* pszPath);
  // The wide path is converted to UTF-8; the file is read no further than
  // its size at opening.
  static xpathdoc* Open(const wchar_t* pszPath);
  static xpathdoc* FromMemory(const void* pData, unsigned uSize);
  // Parses what is left of an open file.
  static xpathdoc* Read(FILE* pFile);
  // New document, version "1.0", with a root element of that name.
  static xpathdoc* Create(const xpathstr& rootName);
  // Wraps an already parsed document (ownership passes); null gives null.
  static xpathdoc* Adopt(xmlDocPtr pDoc);
  static xpathdoc* FromXmlDoc(xmlDocPtr pDoc);

  // Writes the document indented, encoding "utf-8" unless it names its own.
  // The file is replaced only once the new text is complete on disk: a
  // failed save leaves the old file as it was.
  bool Save(const char* pszPath);
  bool Save(const wchar_t* pszPath);
  bool Save(FILE* pFile);

  xmlDocPtr GetDoc() const;

 private:
  xpathdoc(xmlXPathContextPtr pContext, xmlDocPtr pDoc);

  xmlDocPtr m_pDoc;
};
