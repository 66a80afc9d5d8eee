/*
 * Checks PresizedCatalogOutput, the output for a second write pass after a SizingCatalogOutput
 * pass has measured the document. WrittenInTwoRuns writes the measured document into a
 * SizingCatalogOutput and takes the resulting CatalogSizes. It then writes the second document
 * through PresizedCatalogOutput into a callback that gathers the bytes. The first test requires
 * the result to equal a one-pass WriteToBytes with the same total size. The second requires
 * WriteFailed when the document changed between the runs.
 */
#include "SaveLoad/PresizedCatalogOutput.h"

#include <gtest/gtest.h>

#include "CatalogFixtures.h"
#include "SaveLoad/WriteCatalog.h"
#include "support/log_capture.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// The document written by the measuring run, then by the run that passes
// each byte on once; `status` gets the second run's outcome.
std::string WrittenInTwoRuns(const HDXDoc& measured, const HDXDoc& written, FakeThumbs* thumbs,
                             CatalogFileStatus* status, uint64_t* size) {
  SizingCatalogOutput sizing;
  // During measuring, the thumbnail source is StoreLengthOnly wrapping thumbs, and it is set only
  // when thumbs is not null. The second run gets thumbs directly.
  StoreLengthOnly store(thumbs);
  CatalogWriter first(measured, sizing);
  first.SetThumbSource(thumbs ? &store : nullptr);
  EXPECT_TRUE(first.Write().ok());
  // The measured total is passed out through size, so callers can compare it with a one-pass
  // write.
  const CatalogSizes sizes = sizing.Take();
  *size = sizes.size;
  std::string bytes;
  // The sink appends every piece and always accepts, so any failure comes from
  // PresizedCatalogOutput or the writer itself.
  PresizedCatalogOutput out(sizes, [&](const void* data, size_t count) {
    bytes.append(static_cast<const char*>(data), count);
    return true;
  });
  CatalogWriter second(written, out);
  second.SetThumbSource(thumbs);
  *status = second.Write();
  return bytes;
}

TEST(PresizedCatalogOutput, TwoRunsGiveTheBytesOfOneRunWithHeadersWrittenBack) {
  GoldenDocument golden = MakeGoldenDocument();
  const std::unique_ptr<HDXDoc> many = ManyItemsDocument(3000);
  HDXDoc empty;
  FakeThumbs store(std::string("\x05\0\0\0abcde", 9));
  const struct {
    const char* what;
    const HDXDoc* doc;
    FakeThumbs* thumbs;
  } cases[] = {
      {"golden", golden.doc.get(), &golden.thumbs},
      {"many items", many.get(), &store},
      {"many items without a store", many.get(), nullptr},
      {"empty", &empty, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CatalogFileStatus status;
    uint64_t size = 0;
    const std::string bytes = WrittenInTwoRuns(*c.doc, *c.doc, c.thumbs, &status, &size);
    ASSERT_TRUE(status.ok());
    const std::string once = WriteToBytes(*c.doc, c.thumbs);
    EXPECT_TRUE(bytes == once) << HexDiff(once, bytes);
    EXPECT_EQ(size, once.size());
  }
}

TEST(PresizedCatalogOutput, ADocumentThatChangedBetweenTheRunsFails) {
  LogCapture log;
  const std::unique_ptr<HDXDoc> measured = ManyItemsDocument(200);
  for (int change = 0; change < 2; ++change) {
    SCOPED_TRACE(change);
    std::unique_ptr<HDXDoc> written = ManyItemsDocument(200);
    // Takes the second child of the first catalog's root as a folder and changes that folder's
    // fourth item.
    CatalogFolder& folder = dynamic_cast<CatalogFolder&>(*written->m_catalogs[0]->m_root->Children()[1]);
    if (change == 0) {
      // A longer name changes the item's written length. In the other case, a comment is added and
      // the comment bit is set so the writer includes it.
      folder.Children()[3]->SetName(L"a much longer name than before.jpg");
    } else {
      folder.Children()[3]->SetComment(L"a comment");
      folder.Children()[3]->m_properties |= ITEM_PROP_COMMENT;
    }
    CatalogFileStatus status;
    uint64_t size = 0;
    WrittenInTwoRuns(*measured, *written, nullptr, &status, &size);
    // Both changes must make the second run end with WriteFailed.
    EXPECT_EQ(status.code, CatalogFileCode::WriteFailed);
  }
}

}  // namespace
