#include "libfqx/log/fqx_logging.h"

#include <cstdarg>
#include <cwchar>
#include <new>
#include <string>

#include "libfqx/text/fqx_format.h"

namespace fqx {
namespace {

// The positions the debug allocator is told for the six channels.
constexpr int kFirstChannelLine = 299;

}  // namespace

FqxLogObject::~FqxLogObject() {
  if (m_handler) m_handler->Release();
  FqxPolicy::Free(m_buffer);
}

void FqxLogObject::SetHandler(FqxXLogHandler* handler) {
  if (handler) handler->AddRef();
  FqxXLogHandler* old;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    old = m_handler;
    m_handler = handler;
  }
  // The last reference may close a file: not under the channel's lock.
  if (old) old->Release();
}

void FqxLogObject::Emit(const wchar_t* text, size_t length) {
  Lock();
  if (!m_buffer)
    m_buffer = static_cast<wchar_t*>(FqxPolicy::Alloc(kLogLineChars * sizeof(wchar_t)));
  if (m_buffer) {
    int level = m_indentLevel;
    // An indentation wider than the buffer is cut like any other text.
    size_t spaces = level > 0 ? 2 * static_cast<size_t>(level) : 0;
    if (spaces > kLogLineChars - 1) spaces = kLogLineChars - 1;
    wmemset(m_buffer, L' ', spaces);
    size_t room = kLogLineChars - 1 - spaces;
    size_t n = length < room ? length : room;
    wmemcpy(m_buffer + spaces, text, n);
    m_buffer[spaces + n] = L'\0';
    m_handler->Write(m_buffer);
  }
  Unlock();
}

void FqxLogObject::Write(const wchar_t* text) {
  if (!text) return;
  std::lock_guard<std::mutex> guard(m_mutex);
  if (!m_handler) return;
  // Never more than fits: the text may be far longer than the buffer.
  Emit(text, wcsnlen(text, kLogLineChars));
}

void FqxLogObject::Printf(const wchar_t* format, ...) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (!m_handler) return;
  std::wstring text;
  va_list args;
  va_start(args, format);
  try {
    text = FormatStringV(format, args);
  } catch (const std::bad_alloc&) {
    // Left empty: the line still shows where it was written.
  }
  va_end(args);
  Emit(text.c_str(), text.size());
}

FqxLog::FqxLog() {
  for (int i = 0; i < kLogChannelCount; ++i) {
    m_channels[i] = CreateFqxLogObject(kFirstChannelLine + i, __FILE__);
    if (!m_channels[i]) {
      ReleaseChannels();
      throw std::bad_alloc();
    }
  }
}

FqxLog::~FqxLog() { ReleaseChannels(); }

void FqxLog::ReleaseChannels() {
  for (int i = kLogChannelCount - 1; i >= 0; --i) {
    if (m_channels[i]) m_channels[i]->Release();
    m_channels[i] = nullptr;
  }
}

void FqxLog::SetHandler(FqxXLogHandler* handler) {
  for (FqxLogObject* channel : m_channels) channel->SetHandler(handler);
}

FqxLogObject* FqxLog::GetChannel(int channel) const {
  if (channel < 0 || channel >= kLogChannelCount) return nullptr;
  return m_channels[channel];
}

FqxLog* CreateFqxLog(int line, const char* file) {
  try {
    return FqxCreate<FqxLog>(line, file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

FqxLogObject* CreateFqxLogObject(int line, const char* file) {
  return FqxCreate<FqxLogObject>(line, file);
}

}  // namespace fqx
