// HDXDoc's file members over a recording handler: what they pass on, and
// how the header's outcome becomes the documented result or exception.
#include "Catalog/DocumentFile.h"

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"

namespace {

using hdx::CatalogHeader;
using hdx::CatalogHeaderCode;

// Logs every call as a line of text and keeps the document pointers it was handed. It answers with
// fixed values: answer for the bool calls and header for the header read.
class RecordingHandler : public hdx::DocumentFileHandler {
 public:
  bool OpenDocument(HDXDoc& doc, const std::wstring& path) override {
    calls.push_back(L"open " + path);
    opened = &doc;
    return answer;
  }
  bool SaveDocument(HDXDoc& doc, const std::wstring& path) override {
    calls.push_back(L"save " + path);
    saved = &doc;
    return answer;
  }
  CatalogHeader ReadCatalogHeader(const std::wstring& path, HDXDoc* doc, const std::wstring& tempPath) override {
    calls.push_back(L"header " + path + L" " + tempPath);
    headerDoc = doc;
    return header;
  }
  bool DecompressCatalogContent(const std::wstring& tempPath, const std::wstring& catalogPath,
                                uint64_t offset) override {
    calls.push_back(L"inflate " + tempPath + L" " + catalogPath + L" " + std::to_wstring(offset));
    return answer;
  }

  bool answer = true;
  CatalogHeader header;
  std::vector<std::wstring> calls;
  HDXDoc* opened = nullptr;
  HDXDoc* saved = nullptr;
  HDXDoc* headerDoc = nullptr;
};

// Installs the recording handler for each test and puts the previous one back afterwards, so no
// test leaves its handler in place for the next.
class DocumentFileMembers : public testing::Test {
 protected:
  void SetUp() override { m_previous = hdx::SetDocumentFileHandler(&m_handler); }
  void TearDown() override { hdx::SetDocumentFileHandler(m_previous); }

  RecordingHandler m_handler;
  hdx::DocumentFileHandler* m_previous = nullptr;
  HDXDoc m_doc;
};

TEST_F(DocumentFileMembers, OpenSaveAndInflateArePassedOn) {
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    m_handler.answer = answer;
    m_handler.calls.clear();
    EXPECT_EQ(m_doc.OnOpenDocument(L"/d/a.hdxc"), answer);
    EXPECT_EQ(m_doc.OnSaveDocument(L"/d/b.hdxc"), answer);
    // DecompressCatalogContent is static, so no document reaches the handler; the offset passes
    // through as a plain number.
    EXPECT_EQ(HDXDoc::DecompressCatalogContent(L"/t/x", L"/d/a.hdxc", 48), answer);
    EXPECT_EQ(m_handler.calls,
              (std::vector<std::wstring>{L"open /d/a.hdxc", L"save /d/b.hdxc", L"inflate /t/x /d/a.hdxc 48"}));
    EXPECT_EQ(m_handler.opened, &m_doc);
    EXPECT_EQ(m_handler.saved, &m_doc);
  }
}

// The header's body offset is returned, and its thumbnail area is copied into the caller's
// ThumbArea when one is given. A null document and a null area are both accepted.
TEST_F(DocumentFileMembers, HeaderReadGivesTheOffsetAndTheStore) {
  m_handler.header.bodyOffset = 112;
  m_handler.header.thumbs = {32, 80};
  hdx::ThumbArea area;
  EXPECT_EQ(HDXDoc::ReadCatalogHeader(L"/d/a.hdxc", &m_doc, L"/t/x", &area), 112u);
  EXPECT_EQ(area.offset, 32u);
  EXPECT_EQ(area.length, 80u);
  EXPECT_EQ(m_handler.headerDoc, &m_doc);
  EXPECT_EQ(HDXDoc::ReadCatalogHeader(L"/d/a.hdxc", nullptr, L"/t/x", nullptr), 112u);
  EXPECT_EQ(m_handler.calls, (std::vector<std::wstring>(2, L"header /d/a.hdxc /t/x")));
}

// Every failure code but the password refusal becomes a std::runtime_error carrying
// CatalogHeaderText's text. The password refusal has empty text and throws password_error instead.
TEST_F(DocumentFileMembers, FailedHeaderReadThrowsItsText) {
  struct Case {
    CatalogHeaderCode code;
    const char* text;
  };
  const Case cases[] = {
      {CatalogHeaderCode::kOpenFailed, "could not open file"},
      {CatalogHeaderCode::kOldVersion, "catalog data is old version. not supported."},
      {CatalogHeaderCode::kNotDocument, "Illegal catalog data format."},
      {CatalogHeaderCode::kBroken, "catalog data is broken"},
      {CatalogHeaderCode::kContentUnreadable, "could not read content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string(hdx::CatalogHeaderText(c.code)), c.text);
    m_handler.header.code = c.code;
    hdx::ThumbArea area{7, 9};
    try {
      HDXDoc::ReadCatalogHeader(L"/d/a.hdxc", &m_doc, L"/t/x", &area);
      ADD_FAILURE() << "no exception";
    } catch (const hdx::password_error&) {
      ADD_FAILURE() << "password_error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(area.offset, 7u);  // left alone
  }
  m_handler.header.code = CatalogHeaderCode::kPasswordRefused;
  EXPECT_STREQ(hdx::CatalogHeaderText(CatalogHeaderCode::kPasswordRefused), "");
  EXPECT_THROW(HDXDoc::ReadCatalogHeader(L"/d/a.hdxc", &m_doc, L"/t/x", nullptr), hdx::password_error);
}

// With no handler set, the bool members give false, the header read throws std::runtime_error, and
// the recording handler hears nothing.
TEST_F(DocumentFileMembers, WithoutAHandlerNothingIsOpenedOrSaved) {
  hdx::SetDocumentFileHandler(nullptr);
  EXPECT_FALSE(m_doc.OnOpenDocument(L"/d/a.hdxc"));
  EXPECT_FALSE(m_doc.OnSaveDocument(L"/d/a.hdxc"));
  EXPECT_FALSE(HDXDoc::DecompressCatalogContent(L"/t/x", L"/d/a.hdxc", 16));
  EXPECT_THROW(HDXDoc::ReadCatalogHeader(L"/d/a.hdxc", &m_doc, L"/t/x", nullptr), std::runtime_error);
  EXPECT_TRUE(m_handler.calls.empty());
}

}  // namespace
