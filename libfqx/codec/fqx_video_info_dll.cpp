/*
 * Treats a helper program in the program folder as the info library. Load records the helper's
 * absolute path once it is found to be an executable regular file. GetFileInfo runs it on one file
 * under the deadline and output cap, parses its reply and fits the texts into the fixed CP932 byte
 * budgets of the result. The path and deadline are process-wide: the path behind a mutex, the
 * deadline atomic.
 */
#include "libfqx/codec/fqx_video_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "libfqx/codec/fqx_child_process.h"
#include "libfqx/codec/fqx_codec_info_protocol.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace fqx {
namespace {

struct Binding {
  std::mutex lock;     // guards helper
  std::string helper;  // absolute path; empty while not loaded
  // Atomic, so SetQueryDeadline needs no lock and a change applies to later queries.
  std::atomic<int> deadlineMs{kVideoInfoDeadlineMs};
};

Binding& State() {
  // Built on first use and shared by every call.
  static Binding binding;
  return binding;
}

std::string LoadedHelper() {
  Binding& b = State();
  std::lock_guard<std::mutex> hold(b.lock);
  // A copy, so the child runs without the lock held and a concurrent Unload does not touch a query
  // already under way.
  return b.helper;
}

// What fits into a NUL-terminated CP932 field of `fieldBytes` bytes, cut
// between characters.
std::wstring FitField(const std::string& utf8, size_t fieldBytes) {
  std::wstring text = platform::Utf8ToWideLossy(utf8);
  // One byte is kept for the NUL. With 8 bytes the room is 7, so characters of 2 bytes each stop
  // after 3, since a fourth would need 8.
  const size_t room = fieldBytes - 1;
  if (platform::WideToCp932(text).size() <= room) return text;
  size_t used = 0;
  size_t keep = 0;
  for (; keep < text.size(); ++keep) {
    const size_t bytes = platform::WideToCp932(std::wstring_view(&text[keep], 1)).size();
    if (used + bytes > room) break;
    used += bytes;
  }
  text.resize(keep);
  return text;
}

template <size_t N>
int32_t CopyTexts(const std::vector<std::string>& from, std::array<std::wstring, N>& to) {
  // At most N entries are kept and the rest dropped. Slots past the returned count keep their
  // earlier contents.
  const size_t count = std::min(from.size(), N);
  for (size_t i = 0; i < count; ++i) to[i] = FitField(from[i], kVideoInfoTextBytes);
  return static_cast<int32_t>(count);
}

}  // namespace

bool VideoInfoDll::Load(const std::wstring& programFolder) {
  Binding& b = State();
  std::lock_guard<std::mutex> hold(b.lock);
  // Once a helper is loaded, later calls succeed without looking at the folder.
  if (!b.helper.empty()) return true;
  std::string folder = platform::EncodeOsName(programFolder);
  if (folder.empty() || folder[0] != '/') return false;
  if (folder.back() != '/') folder += '/';
  const std::string helper = folder + kVideoInfoHelperName;
  struct stat st;
  // stat follows links, so a link to an executable regular file is accepted; access checks execute
  // permission for this process.
  if (stat(helper.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(helper.c_str(), X_OK) != 0) return false;
  b.helper = helper;
  return true;
}

void VideoInfoDll::Unload() {
  Binding& b = State();
  std::lock_guard<std::mutex> hold(b.lock);
  // After this, the next Load searches again.
  b.helper.clear();
}

bool VideoInfoDll::IsLoaded() { return !LoadedHelper().empty(); }

void VideoInfoDll::SetQueryDeadline(int milliseconds) { State().deadlineMs = milliseconds; }

int VideoInfoDll::QueryDeadline() { return State().deadlineMs; }

int VideoInfoDll::GetFileInfo(const std::wstring& path, VideoCodecInfo* info) {
  const std::string helper = LoadedHelper();
  if (helper.empty() || !info) return kVideoInfoFailed;
  const std::string native = platform::EncodeOsName(path);
  // The helper is not handed a link, FIFO or device to find out what it is.
  if (native.empty() || !platform::IsRegularFile(path)) return kVideoInfoNoFile;

  // The helper gets the file's path as its only argument.
  const ChildRun run = RunChild(helper, {native}, QueryDeadline(), kCodecOutputMaxBytes);
  if (run.outcome == ChildRun::Outcome::kTimedOut) return kVideoInfoTimedOut;
  CodecInfoAnswer answer;
  if (run.outcome != ChildRun::Outcome::kExited || run.exitCode != 0 ||
      !ParseCodecInfoOutput(run.output, &answer))
    return kVideoInfoFailed;

  // Fields are filled only after a parsed reply. Name, text2 and summary keep their earlier values
  // when the reply leaves them empty.
  info->m_formatCode = answer.formatCode;
  info->m_value = answer.value;
  // The summary exists only for a format code above 3.
  if (answer.formatCode > 3 && !answer.summary.empty())
    info->m_summary = platform::Utf8ToWideLossy(answer.summary);
  if (!answer.name.empty()) info->m_name = FitField(answer.name, kVideoInfoNameBytes);
  if (!answer.text2.empty()) info->m_text2 = FitField(answer.text2, kVideoInfoTextBytes);
  info->m_videoCount = CopyTexts(answer.video, info->m_video);
  info->m_audioCount = CopyTexts(answer.audio, info->m_audio);
  info->m_otherCount = CopyTexts(answer.other, info->m_other);
  const int code = answer.formatCode;
  // Codes 0, 1 and 2 report failure even though the fields above were already filled.
  return (code == 0 || code == 1 || code == 2) ? kVideoInfoFailed : kVideoInfoOk;
}

}  // namespace fqx
