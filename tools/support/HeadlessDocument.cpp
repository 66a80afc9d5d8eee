/*
 * Loads and saves catalog documents by running the program's load, write and compress workers one
 * at a time, each pumped on the calling thread through a bridge until it ends. The object installs
 * itself as the document's file dialogs when constructed and puts the earlier ones back when
 * destroyed. A save is two workers in sequence, write then compress, and the caller's status ends
 * up holding the last step that ran. The free functions give tools the program's open, lock and
 * save steps, printing any failure on standard error and returning false.
 */
#include "support/HeadlessDocument.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstdio>

#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CatalogFileWorker.h"
#include "SaveLoad/CompressCatalog.h"
#include "SaveLoad/ReadCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"

namespace hdxtool {

namespace {

// A worker that got no thread ran out of memory for it (its stack, or the
// thread's own allocations), as the window's dialogs take it.
hdx::CatalogFileStatus StatusOf(const fqx::FqxMfcThread& worker, const hdx::CatalogFileStatus& status) {
  // With a thread, the status comes from EndedStatus; without one, it is a default status whose
  // code is NoMemory.
  if (worker.GetThread()) return hdx::EndedStatus(worker, status);
  hdx::CatalogFileStatus none;
  none.code = hdx::CatalogFileCode::NoMemory;
  return none;
}

// Runs the worker to its end. Its outcome is its status, not its final
// message, which may have found no memory.
void RunToEnd(fqx::HeadlessBridge& bridge, fqx::FqxMfcThread& worker) {
  // The wake is set before Start, so the pump already has it whenever the worker ends.
  worker.WakeAtEnd(&bridge);
  // A worker that does not start is not pumped, and StatusOf then finds it without a thread.
  if (worker.Start()) bridge.PumpUntilEnded(worker);
}

}  // namespace

// m_ownBridge is declared before m_bridge, so it exists by the time m_bridge is bound to it.
HeadlessDocumentFile::HeadlessDocumentFile()
    : m_ownBridge(std::make_unique<fqx::HeadlessBridge>(fqx::HeadlessBridge::Recording::kNone)),
      m_bridge(*m_ownBridge),
      m_previous(hdx::SetDocumentFileDialogs(this)) {}

HeadlessDocumentFile::HeadlessDocumentFile(fqx::HeadlessBridge& bridge)
    : m_bridge(bridge), m_previous(hdx::SetDocumentFileDialogs(this)) {}

// The previous dialogs come back first; only a bridge this object made is closed, never one it
// borrowed.
HeadlessDocumentFile::~HeadlessDocumentFile() {
  hdx::SetDocumentFileDialogs(m_previous);
  if (m_ownBridge) m_ownBridge->Close();
}

// Every message is ignored; the outcome of each run is read from the worker's status.
fqx::MsgResult HeadlessDocumentFile::OnAppMessage(uint32_t, fqx::MsgWParam, fqx::MsgLParam) { return 0; }

hdx::FileJobEnd HeadlessDocumentFile::RunLoading(HDXDoc& doc, const std::wstring& path, uint64_t bodyOffset,
                                                 hdx::CatalogFileStatus* status) {
  // Counts every call, including runs that fail.
  ++loads;
  hdx::CatalogLoadJob job;
  job.document = &doc;
  job.path = path;
  job.bodyOffset = bodyOffset;
  job.bridge = &m_bridge;
  job.target = TargetId();
  CLoadCatalogThread reader(job);
  RunToEnd(m_bridge, reader);
  const hdx::CatalogFileStatus ended = StatusOf(reader, reader.Status());
  if (status) *status = ended;
  return ended.ok() ? hdx::FileJobEnd::kDone : hdx::FileJobEnd::kFailed;
}

hdx::FileJobEnd HeadlessDocumentFile::RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                                     hdx::ThumbChunkSource* thumbs, hdx::CatalogFileStatus* status) {
  ++saves;
  hdx::CatalogSaveJob job;
  job.document = &doc;
  job.tempPath = tempPath;
  job.targetPath = targetPath;
  job.bridge = &m_bridge;
  job.target = TargetId();
  job.thumbs = thumbs;
  {
    CWriteCatalogThread writer(job);
    RunToEnd(m_bridge, writer);
    const hdx::CatalogFileStatus written = StatusOf(writer, writer.Status());
    if (status) *status = written;
    // A failed write returns here, so neither compression nor its hooks run.
    if (!written.ok()) return hdx::FileJobEnd::kFailed;
  }
  if (beforeCompression) beforeCompression();
  bool ok;
  {
    CCompressThread compress(job);
    RunToEnd(m_bridge, compress);
    const hdx::CatalogFileStatus compressed = StatusOf(compress, compress.Status());
    // Overwrites the write's status, so after a save that reaches compression the caller sees
    // compression's status.
    if (status) *status = compressed;
    ok = compressed.ok();
  }
  // Called whether or not compression succeeded.
  if (afterCompression) afterCompression();
  return ok ? hdx::FileJobEnd::kDone : hdx::FileJobEnd::kFailed;
}

bool OpenDocumentOrSay(HDXDoc& doc, const std::string& path, const char* tool) {
  std::wstring why;
  if (hdx::OpenDocumentFile(doc, platform::DecodeOsName(path), &why)) return true;
  // An empty reason gets the generic "cannot open" line; otherwise only the open's own message is
  // printed.
  if (why.empty())
    std::fprintf(stderr, "%s: cannot open %s\n", tool, path.c_str());
  else
    std::fprintf(stderr, "%s\n", platform::EncodeOsName(why).c_str());
  return false;
}

bool DocumentNameIsTaken(const std::string& path) {
  struct stat st;
  // Only ENOENT means free: if stat fails with ELOOP, the name counts as taken and the open gets
  // to refuse it.
  return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool LockDocumentOrSay(platform::FileLock& lock, const std::string& path, const char* tool) {
  // Flushing makes the waiting line appear before the lock call blocks.
  const auto waiting = [&] {
    std::fprintf(stderr, "%s: waiting for another program to finish with %s\n", tool, path.c_str());
    std::fflush(stderr);
  };
  const platform::FileLock::Result result = lock.Lock(path, true, waiting);
  // Nothing to lock: the open or the save tells why, in its words.
  if (result == platform::FileLock::Result::kLocked || result == platform::FileLock::Result::kNothingToLock)
    return true;
  // Told as the save would tell it where the document cannot be saved.
  std::wstring why;
  // Once the lock has failed, a document that could not be saved anyway is reported with the
  // save's reason instead of the lock error.
  if (!hdx::DocumentCanBeSaved(platform::DecodeOsName(path), &why)) {
    std::fprintf(stderr, "%s: cannot save %s\n%s\n", tool, path.c_str(), platform::EncodeOsName(why).c_str());
    return false;
  }
  const std::wstring reason = fqx::FormatSystemMessage(static_cast<unsigned>(lock.LastError()));
  // No lock file when its place could not be looked up.
  std::string lockFile;
  if (!lock.LockFile().empty()) lockFile = ": lock file " + lock.LockFile();
  // Example: "hdx: cannot lock a.hdx: lock file L (owner U)", followed on the next line by the
  // system's reason.
  if (!lockFile.empty() && lock.LockFileOwner() != platform::FileLock::kNoOwner)
    lockFile += " (owner " + platform::UserName(lock.LockFileOwner()) + ")";
  std::fprintf(stderr, "%s: cannot lock %s%s\n%s\n", tool, path.c_str(), lockFile.c_str(),
               platform::EncodeOsName(reason).c_str());
  return false;
}

bool OpenDocumentToChangeOrSay(hdx::DocumentController& controller, const std::string& path, const char* tool) {
  // Held to the save: another writer's work would be lost between.
  if (!LockDocumentOrSay(controller.WritersLock(), path, tool)) return false;
  // The lock is taken before this check, so the name is looked at while the lock is held.
  if (!DocumentNameIsTaken(path)) {
    if (controller.NewDocumentFor(platform::DecodeOsName(path))) return true;
    std::fprintf(stderr, "%s: cannot open %s\n", tool, path.c_str());
    return false;
  }
  std::wstring why;
  if (controller.OpenDocument(platform::DecodeOsName(path), &why)) return true;
  if (why.empty())
    std::fprintf(stderr, "%s: cannot open %s\n", tool, path.c_str());
  else
    std::fprintf(stderr, "%s\n", platform::EncodeOsName(why).c_str());
  return false;
}

bool SaveDocumentOrSay(hdx::DocumentController& controller, const std::string& path, const char* tool) {
  // The reason the save dialog gives, in its words.
  std::wstring why;
  if (controller.SaveDocumentTo(platform::DecodeOsName(path), &why)) return true;
  std::fprintf(stderr, "%s: cannot save %s\n%s\n", tool, path.c_str(), platform::EncodeOsName(why).c_str());
  return false;
}

}  // namespace hdxtool
