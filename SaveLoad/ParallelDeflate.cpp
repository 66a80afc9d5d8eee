#include "SaveLoad/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/cpu_count.h"

namespace hdx {
namespace {

// Deflate's window: what a block may refer back to.
constexpr size_t kWindow = size_t{32} << 10;

// The two bytes RFC 1950 puts before the data: 32 KiB window, no preset
// dictionary, the level's class as deflate itself writes it.
void ZlibHeader(int level, uint8_t out[2]) {
  if (level == Z_DEFAULT_COMPRESSION) level = 6;
  const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelClass << 6);
  header += 31 - header % 31;
  out[0] = static_cast<uint8_t>(header >> 8);
  out[1] = static_cast<uint8_t>(header);
}

}  // namespace

struct ParallelDeflate::Job {
  std::unique_ptr<uint8_t[]> input;  // the dictionary, then the block's bytes
  size_t dictionary = 0;
  size_t size = 0;
  bool last = false;
  std::vector<uint8_t> output;
  uint32_t adler = 1;
  Result result = Result::kOk;
  bool done = false;  // guarded by m_lock while helpers run
};

// A raw deflate stream (no zlib header or checksum of its own), reset for
// every block.
struct ParallelDeflate::Stream {
  explicit Stream(int level) : init(deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY)) {}
  ~Stream() {
    if (init == Z_OK) deflateEnd(&z);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  z_stream z{};
  int init;
};

ParallelDeflate::ParallelDeflate(int level, unsigned threads, Sink sink, size_t blockSize)
    : m_level(level),
      m_threads(threads ? threads : platform::UsableCores()),
      m_sink(std::move(sink)),
      m_blockSize(std::max(blockSize, size_t{64} << 10)) {
  const size_t slots = std::max<size_t>(2, size_t{m_threads} * 2);
  for (size_t i = 0; i < slots; ++i) {
    m_jobs.push_back(std::make_unique<Job>());
    m_jobs.back()->input = std::make_unique_for_overwrite<uint8_t[]>(kWindow + m_blockSize);
  }
  if (m_threads > 1) {
    // Room first: a vector that failed to grow with threads running in it
    // would end the process.
    m_helpers.reserve(m_threads);
    try {
      for (unsigned i = 0; i < m_threads; ++i) m_helpers.emplace_back(&ParallelDeflate::Helper, this);
    } catch (...) {
      // No thread, or no memory for one: fewer helpers only make it
      // slower; none, and the caller deflates.
    }
  }
  if (m_helpers.empty()) {
    m_threads = 1;
    m_own = std::make_unique<Stream>(m_level);
  } else {
    m_threads = static_cast<unsigned>(m_helpers.size());
  }
}

ParallelDeflate::~ParallelDeflate() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
  }
  m_queued.notify_all();
  for (std::thread& helper : m_helpers) helper.join();
}

void ParallelDeflate::Helper() {
  Stream stream(m_level);
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      m_queued.wait(hold, [&] { return m_stop || !m_queue.empty(); });
      if (m_stop) return;
      job = m_queue.front();
      m_queue.pop_front();
    }
    Deflate(*job, stream);
    {
      std::lock_guard<std::mutex> hold(m_lock);
      job->done = true;
    }
    m_done.notify_all();
  }
}

namespace {

ParallelDeflate::Result ZlibFailure(int rc) {
  return rc == Z_MEM_ERROR ? ParallelDeflate::Result::kNoMemory : ParallelDeflate::Result::kDeflateFailed;
}

}  // namespace

// Never throws: whatever fails becomes the block's result, which reaches
// the caller in its turn, whichever thread deflated the block.
void ParallelDeflate::Deflate(Job& job, Stream& stream) {
  try {
    job.result = DeflateBlock(job, stream);
  } catch (const std::bad_alloc&) {
    job.result = Result::kNoMemory;
  } catch (...) {
    job.result = Result::kDeflateFailed;
  }
  if (job.result != Result::kOk) job.output = std::vector<uint8_t>();
}

ParallelDeflate::Result ParallelDeflate::DeflateBlock(Job& job, Stream& stream) {
  const uint8_t* data = job.input.get() + job.dictionary;
  job.adler = static_cast<uint32_t>(adler32(1, data, static_cast<uInt>(job.size)));
  z_stream& z = stream.z;
  if (stream.init != Z_OK) return ZlibFailure(stream.init);
  int rc = deflateReset(&z);
  if (rc == Z_OK && job.dictionary) rc = deflateSetDictionary(&z, job.input.get(), static_cast<uInt>(job.dictionary));
  if (rc != Z_OK) return ZlibFailure(rc);
  const int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
  job.output.resize(deflateBound(&z, job.size) + 16);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(job.size);
  size_t produced = 0;
  for (;;) {
    z.next_out = job.output.data() + produced;
    z.avail_out = static_cast<uInt>(job.output.size() - produced);
    rc = deflate(&z, flush);
    produced = job.output.size() - z.avail_out;
    // A sync flush is complete when deflate leaves room in the output.
    if (rc == Z_STREAM_END || (!job.last && z.avail_out > 0 && (rc == Z_OK || rc == Z_BUF_ERROR))) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return ZlibFailure(rc);
    job.output.resize(job.output.size() * 2);
  }
  job.output.resize(produced);
  return Result::kOk;
}

bool ParallelDeflate::Put(const uint8_t* data, size_t size) {
  if (m_error == Result::kOk && size && !m_sink(data, size)) m_error = Result::kSinkFailed;
  return m_error == Result::kOk;
}

void ParallelDeflate::WriteOldest() {
  Job& job = *m_jobs[m_written % m_jobs.size()];
  if (!m_helpers.empty()) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_done.wait(hold, [&] { return job.done; });
  }
  ++m_written;
  if (m_error != Result::kOk) return;
  if (job.result != Result::kOk) {
    m_error = job.result;
    return;
  }
  if (!m_headerWritten) {
    uint8_t header[2];
    ZlibHeader(m_level, header);
    if (!Put(header, sizeof header)) return;
    m_headerWritten = true;
  }
  m_adler = static_cast<uint32_t>(adler32_combine(m_adler, job.adler, static_cast<z_off_t>(job.size)));
  Put(job.output.data(), job.output.size());
}

ParallelDeflate::Job* ParallelDeflate::Current() {
  if (m_current) return m_current;
  while (m_filling - m_written >= m_jobs.size()) WriteOldest();
  if (m_error != Result::kOk) return nullptr;
  Job& job = *m_jobs[m_filling % m_jobs.size()];
  job.size = 0;
  job.dictionary = 0;
  job.last = false;
  job.result = Result::kOk;
  job.done = false;  // no helper holds it: it was written out
  if (m_filling > 0) {
    // Every block before the last is full, and a full block is longer
    // than the window.
    const Job& previous = *m_jobs[(m_filling - 1) % m_jobs.size()];
    job.dictionary = std::min(kWindow, previous.size);
    std::memcpy(job.input.get(), previous.input.get() + previous.dictionary + previous.size - job.dictionary,
                job.dictionary);
  }
  m_current = &job;
  return m_current;
}

void ParallelDeflate::Submit(bool last) {
  Job& job = *m_current;
  job.last = last;
  m_current = nullptr;
  ++m_filling;
  if (m_helpers.empty()) {
    Deflate(job, *m_own);
    job.done = true;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_queue.push_back(&job);
  }
  m_queued.notify_one();
}

bool ParallelDeflate::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0 && !m_finished) {
    Job* job = Current();
    if (!job) break;
    const size_t n = std::min(size, m_blockSize - job->size);
    std::memcpy(job->input.get() + job->dictionary + job->size, bytes, n);
    job->size += n;
    bytes += n;
    size -= n;
    if (job->size == m_blockSize) Submit(false);
  }
  return m_error == Result::kOk && !m_finished;
}

bool ParallelDeflate::Finish() {
  if (m_finished) return m_error == Result::kOk;
  m_finished = true;
  if (Current()) Submit(true);
  while (m_written < m_filling) WriteOldest();
  uint8_t trailer[4] = {static_cast<uint8_t>(m_adler >> 24), static_cast<uint8_t>(m_adler >> 16),
                        static_cast<uint8_t>(m_adler >> 8), static_cast<uint8_t>(m_adler)};
  return Put(trailer, sizeof trailer);
}

}  // namespace hdx
