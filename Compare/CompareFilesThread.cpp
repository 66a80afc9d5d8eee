/*
 * Runs the comparison on a worker thread. Run lists the work's files, builds an index of the
 * document's catalog items and starts a digest read-ahead over the files in the order the walk
 * will visit them. It then walks the work's tree and tests each file against its candidate items,
 * sending caption, path and percent to the dialog and ending with one posted final message. A
 * cancel sets an atomic flag that the walk, the index build and the read-ahead all poll. An
 * exception ends the run through OnRunFailed instead.
 */
#include "Compare/CompareFilesThread.h"

#include <algorithm>
#include <new>
#include <thread>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/LongPath.h"
#include "Catalog/Task/ReadFileItem.h"
#include "Catalog/Task/ReadFileModule.h"
#include "Compare/CompareResultModel.h"
#include "Main/LogQueue.h"
#include "libfqx/digest/fqx_digest.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "platform/win_time.h"

using fqx::ProgressMessage;
using hdx::CompareFileNode;

namespace hdx {
namespace {

class GetFileDigestsSource : public CompareDigestSource {
 public:
  // `folder` is declared before the call and lives until GetFileDigests returns, so whatever
  // ShortFilePath leaves in it stays in place during the read; the name goes to the OS encoding
  // for the path work and back to wide text for the read.
  bool Read(const std::wstring& path, unsigned which, fqx::FqxFileDigests* out,
            const std::atomic<bool>* cancel) const override {
    // Paths have no length limit: a long one is opened from its folder.
    platform::PosixFile folder;
    const std::string shortPath = MakeCatalog::ShortFilePath(platform::EncodeOsName(path), &folder);
    return fqx::GetFileDigests(platform::DecodeOsName(shortPath).c_str(), which, out, cancel);
  }
};

// Only digits and lower-case a to f count, so 'c' gives 12; upper-case or any other character
// gives -1, which equals no nibble and makes SameDigest fail.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// Whether the item's digest, held as bytes, is the lower-case text `hex`:
// the item's digest text compared exactly, without making that text.
bool SameDigest(const CatalogItem& item, DigestKind kind, const std::wstring& hex) {
  const uint8_t* bytes = item.DigestData(kind);
  const size_t n = DigestBytes(kind);
  // A missing digest or a text of any other length never matches; for n bytes the text must be
  // exactly 2n characters, high nibble first, so byte 0x3a matches "3a".
  if (!bytes || hex.size() != 2 * n) return false;
  for (size_t i = 0; i < n; ++i)
    if (HexValue(hex[2 * i]) != (bytes[i] >> 4) || HexValue(hex[2 * i + 1]) != (bytes[i] & 0xF)) return false;
  return true;
}

// Ties an item's presence bit to the match level it gives, the stored digest kind and the node's
// getter for the same digest as text.
struct DigestTest {
  uint32_t property;
  CompareMatchLevel level;
  DigestKind kind;
  const std::wstring& (CompareFileNode::*get)();
};

// Strongest first; the first that holds decides.
const DigestTest kDigestTests[] = {
    {ITEM_PROP_SHA512, COMPARE_MATCH_SHA512, DigestKind::Sha512, &CompareFileNode::GetSha512},
    {ITEM_PROP_SHA256, COMPARE_MATCH_SHA256, DigestKind::Sha256, &CompareFileNode::GetSha256},
    {ITEM_PROP_SHA1, COMPARE_MATCH_SHA1, DigestKind::Sha1, &CompareFileNode::GetSha1},
    {ITEM_PROP_MD5, COMPARE_MATCH_MD5, DigestKind::Md5, &CompareFileNode::GetMd5},
    {ITEM_PROP_CRC32, COMPARE_MATCH_CRC32, DigestKind::Crc32, &CompareFileNode::GetCrc32},
};

// Minimum gap between path messages; SendPath sends the first one of a run at once.
constexpr uint64_t kPathIntervalMs = 1000;

}  // namespace

// Built on first use and shared by every worker, and by the read-ahead threads through the
// reference.
const CompareDigestSource& FileDigestSource() {
  static const GetFileDigestsSource source;
  return source;
}

}  // namespace hdx

CCompareFilesThread::CCompareFilesThread(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog,
                                         hdx::CompareFileWorkPtr work, fqx::MessageTargetId mainWindow)
    : m_bridge(bridge), m_dialog(dialog), m_mainWindow(mainWindow), m_work(std::move(work)) {}

CCompareFilesThread::~CCompareFilesThread() { StopAndWait(); }

// The flag is the one the read-ahead was given, so its helpers see the cancel as well as the walk.
void CCompareFilesThread::Cancel() {
  m_cancelled.store(true, std::memory_order_relaxed);
  RequestCancel();
}

// A differing size rules the item out at once. Otherwise digests are tried strongest first, and a
// carried digest that differs only moves on to weaker ones. For example, an item with SHA-256 and
// MD5 whose SHA-256 equals the file's matches at the SHA-256 level, and MD5 is never looked at.
// Name is tried only after every digest failed, even when the item carried digests that differed.
bool CCompareFilesThread::MatchCatalogItem(CompareFileNode& node, uint32_t catalogId, const hdx::CatalogItem& item) {
  if ((item.m_properties & hdx::ITEM_PROP_SIZE) && item.m_size != node.m_findData.size) return false;
  for (const hdx::DigestTest& test : hdx::kDigestTests) {
    if (!(item.m_properties & test.property)) continue;
    if (hdx::SameDigest(item, test.kind, (node.*test.get)())) {
      node.AddCompareMatch(catalogId, item.m_id, test.level);
      return true;
    }
  }
  if ((item.m_properties & hdx::ITEM_PROP_NAME) && item.m_name == node.m_findData.name) {
    node.AddCompareMatch(catalogId, item.m_id, hdx::COMPARE_MATCH_NAME);
    return true;
  }
  return false;
}

uint32_t CCompareFilesThread::Run() {
  // A test may have set its own source before Start.
  if (!m_digests) m_digests = &hdx::FileDigestSource();
  SendCaption(L"準備中...");
  // Cleared so the first path after the caption goes out without waiting for the interval.
  m_pathSent = false;
  // With no work nothing is listed or compared, but the final message is still posted.
  if (m_work) CollectCompareFiles();
  if (m_work && !IsCancelled()) {
    SendCaption(L"比較しています...");
    m_bridge.Send(m_dialog, ProgressMessage::WM_APP_COMPARE_PERCENT, 0);
    // Below any real percent, so the first compared file always sends one.
    m_lastPercent = -1;
    m_index = std::make_unique<hdx::CompareItemIndex>(m_work->m_document, [this] { return IsCancelled(); });
    // Must be the order CompareFileWithCatalogs visits files, since CompareOneFile takes each read
    // by its position m_nextFile.
    for (const hdx::CompareFileNodePtr& file : hdx::CompareFileList(*m_work)) m_files.push_back(file.get());
    unsigned threads = m_readThreads;
    // hardware_concurrency may return 0; the clamp keeps 1 to 4 threads, so 8 cores give 4 and 0
    // gives 1.
    if (!threads) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    m_prefetch = std::make_unique<hdx::CompareDigestPrefetch>(m_files, *m_index, *m_digests, &m_cancelled, threads);
    m_nextFile = 0;
    for (const hdx::CompareFileNodePtr& child : m_work->m_root->m_children) {
      if (IsCancelled()) break;
      CompareFileWithCatalogs(child.get());
    }
    // The read-ahead was given the index, so it is released first.
    m_prefetch.reset();
    m_index.reset();
  }
  if (m_logged && m_mainWindow) m_bridge.Post(m_mainWindow, fqx::FrameMessage::WM_APP_FLUSH_LOG);
  // Posted, so the worker does not wait for the dialog. The flag is read at the very end, so a
  // cancel after the last file still reports cancelled.
  m_bridge.Post(m_dialog, IsCancelled() ? ProgressMessage::WM_APP_WORKER_CANCELLED : ProgressMessage::WM_APP_WORKER_DONE);
  return 0;
}

// Cancel comes first so the read-ahead's helpers, which poll the same flag, stop before it is
// released. Copying the text can itself throw std::bad_alloc, which leaves m_failure as it was.
uint32_t CCompareFilesThread::OnRunFailed(const fqx::FqxRunFailure& failure) {
  // The read-ahead's helpers stop now, not when the thread object goes.
  Cancel();
  m_prefetch.reset();
  // Memory gone is told by the thread itself; the text would need some.
  if (!failure.outOfMemory) {
    try {
      m_failure = failure.what;
    } catch (const std::bad_alloc&) {
    }
  }
  m_bridge.Post(m_dialog, ProgressMessage::WM_APP_WORKER_FAILED);
  return kRunFailed;
}

// `next` is advanced before any push, because push_back may move the stack's elements and the
// bound names are not used after it. Cancel is checked once per node.
void CCompareFilesThread::CompareFileWithCatalogs(CompareFileNode* start) {
  // Depth first in listing order, without recursion.
  std::vector<std::pair<CompareFileNode*, size_t>> stack;
  SendPath(start->m_path);
  if (!start->IsFolder()) {
    CompareOneFile(*start);
    return;
  }
  stack.push_back({start, 0});
  while (!stack.empty() && !IsCancelled()) {
    auto& [folder, next] = stack.back();
    if (next == folder->m_children.size()) {
      stack.pop_back();
      continue;
    }
    CompareFileNode* node = folder->m_children[next++].get();
    SendPath(node->m_path);
    if (node->IsFolder())
      stack.push_back({node, 0});
    else
      CompareOneFile(*node);
  }
}

// m_nextFile advances on every call, even one that returns early, so positions stay in step with
// m_files. Take failing or a cancel returns before the file is counted. SetDigests runs whether or
// not the read succeeded; only a read with an error code logs a line.
void CCompareFilesThread::CompareOneFile(CompareFileNode& node) {
  // The digests the candidates carry, read ahead in one read; none when
  // no candidate carries one.
  hdx::CompareDigestPrefetch::Read read;
  if (!m_prefetch->Take(m_nextFile++, &read) || IsCancelled()) return;
  if (read.which) {
    if (!read.ok && read.digests.error)
      LogLine(hdx::MakeCatalog::FileNotReadLine(node.m_path, hdx::MakeCatalog::ReadErrorReason(read.digests.error)));
    node.SetDigests(read.which, read.digests);
  }
  // m_candidates is reused from file to file and is cleared by Candidates.
  m_index->Candidates(node.m_findData.size, node.m_findData.name, &m_candidates);
  // Every candidate is tested, so one file can gain a match from each item that matches.
  for (const hdx::CompareCandidate& candidate : m_candidates) {
    if (IsCancelled()) return;
    MatchCatalogItem(node, candidate.catalogId, *candidate.item);
  }
  if (IsCancelled()) return;
  ++m_compared;
  const uint64_t files = m_work->m_fileCount;
  // Integer division: 1 of 3 files gives 33, 3 of 3 gives 100; with no files counted it reports
  // 100.
  const int percent = files ? static_cast<int>(m_compared * 100 / files) : 100;
  // Only changes are sent, so 1000 files send at most about a hundred percent messages.
  if (percent != m_lastPercent) {
    m_lastPercent = percent;
    m_bridge.Send(m_dialog, ProgressMessage::WM_APP_COMPARE_PERCENT, static_cast<fqx::MsgWParam>(percent));
  }
  // The file counts as found unless its status is still not-found after the matching.
  if (node.m_status != hdx::COMPARE_STATUS_NOT_FOUND) ++m_work->m_foundCount;
}

void CCompareFilesThread::SendCaption(const wchar_t* caption) {
  // The caption is always a string literal, so the pointer stays valid whatever the handler does
  // with it.
  m_bridge.Send(m_dialog, ProgressMessage::WM_APP_COMPARE_CAPTION, 0, reinterpret_cast<fqx::MsgLParam>(caption));
}

void CCompareFilesThread::SendPath(const std::wstring& path) {
  // A test clock, when set, replaces the system tick.
  const uint64_t now = m_clock ? m_clock->NowMs() : platform::GetTickCount64();
  // Paths at 0, 400 and 1100 ms: the first is sent, the second dropped, the third sent.
  if (m_pathSent && now - m_lastPathMs < hdx::kPathIntervalMs) return;
  m_pathSent = true;
  m_lastPathMs = now;
  // The member copy is what lParam points to; the next path message overwrites it.
  m_pathMessage = path;
  m_bridge.Send(m_dialog, ProgressMessage::WM_APP_COMPARE_PATH, 0,
                reinterpret_cast<fqx::MsgLParam>(m_pathMessage.c_str()));
}

// m_logged makes Run post WM_APP_FLUSH_LOG to the main window at the end.
void CCompareFilesThread::LogLine(std::wstring line) {
  hdx::QueueLogLine(std::move(line));
  m_logged = true;
  ++m_work->m_unreadCount;
}
