#include "Framepick/FrameSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <time.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>

#include "Framepick/ExitCodes.h"
#include "Framepick/FrameBufferPool.h"
#include "Framepick/FrameGrabber.h"
#include "Framepick/FramePositions.h"
#include "Framepick/InputFile.h"
#include "Framepick/UnreferencedPictures.h"

namespace framepick {
namespace {

constexpr AVRational kTickBase{1, static_cast<int>(kTicksPerSecond)};

// A seek that lands past the position is undone by seeking this much
// earlier, doubled each time, at most this many times.
constexpr int64_t kBackOffTicks = kTicksPerSecond;
constexpr int kMaxBackOffs = 8;

// No frame of the codecs NonReferenceMeansUnused names comes later in
// decoding order than this many frames that are shown after it (the most a
// picture buffer holds).
constexpr int kMaxReorder = 16;
// Packets read ahead at most, those before the target among them: a
// stream that interleaves more is decoded without looking ahead.
constexpr size_t kMaxAhead = 4 * kMaxReorder;

std::string ErrorText(int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return text;
}

bool IsQuickTime(const AVInputFormat* format) { return std::strcmp(format->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0; }

// Formats whose packets carry their presentation times, read from the file
// itself: a second reader of them needs nothing that probing learns.
bool PacketsCarryTimes(const AVInputFormat* format) {
  return IsQuickTime(format) || std::strcmp(format->name, "matroska,webm") == 0;
}

// Probing decodes a few frames to learn what the header may not say. A
// QuickTime header says it all: sizes, times, and the frames' reordering
// depth from their time offsets.
bool HeaderSuffices(const AVFormatContext* f) {
  if ((f->ctx_flags & AVFMTCTX_NOHEADER) || !IsQuickTime(f->iformat)) return false;
  for (unsigned i = 0; i < f->nb_streams; ++i) {
    const AVStream* st = f->streams[i];
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        (par->codec_id == AV_CODEC_ID_NONE || par->width <= 0 || par->height <= 0 ||
         st->start_time == AV_NOPTS_VALUE || st->duration <= 0))
      return false;
  }
  return true;
}

// Codecs whose frames marked unreferenced are never used to predict any
// other. Not so in HEVC, where a higher temporal layer may refer to them.
bool NonReferenceMeansUnused(AVCodecID id) {
  return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_MPEG2VIDEO ||
         id == AV_CODEC_ID_MPEG1VIDEO;
}

struct CodecFreer {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ParametersFreer {
  void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

}  // namespace

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

struct FrameSource::Impl {
  std::string path;
  const InputFile* input = nullptr;
  LogLines* lines = nullptr;  // where the current call logs
  int64_t deadlineMs = -1;
  const std::atomic<bool>* cancel = nullptr;

  AVIOContext* reader = nullptr;
  AVFormatContext* format = nullptr;  // closed before the reader is freed
  FrameBufferPool buffers;            // outlives the codec context
  std::unique_ptr<AVCodecContext, CodecFreer> codec;
  std::unique_ptr<AVFrame, FrameFreer> frame;
  std::unique_ptr<AVPacket, PacketFreer> packet;
  AVStream* stream = nullptr;
  // Left as opening found them, for other sources to read while this one
  // is in use.
  std::unique_ptr<AVCodecParameters, ParametersFreer> opened;
  const AVInputFormat* openedFormat = nullptr;
  unsigned openedStreams = 0;
  int streamIndex = -1;
  int64_t start = 0;     // the stream's first time stamp, in its time base
  int64_t duration = 0;  // ticks
  // Of H.264 packets with sized NAL units, the size's length; else 0.
  int avcLengthSize = 0;
  // Until a stream is found to mark no key frames at all.
  bool keyFlagsKnown = true;
  // Packets of the stream read but not yet decoded, and what reading
  // after them gave when it failed (0: nothing yet).
  std::deque<std::unique_ptr<AVPacket, PacketFreer>> ahead;
  int aheadError = 0;

  ~Impl() {
    avformat_close_input(&format);
    FreeFileReader(reader);
  }

  bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  bool Stopped() const { return Cancelled() || (deadlineMs >= 0 && MonotonicMs() >= deadlineMs); }
  TakeOutcome StopOutcome() const { return Cancelled() ? TakeOutcome::kCancelled : TakeOutcome::kTimeout; }
  static int Interrupt(void* self) { return static_cast<Impl*>(self)->Stopped() ? 1 : 0; }

  // The input path, then what went wrong.
  void LogError(const std::string& text) {
    lines->push_back(path);
    lines->push_back(text);
  }
  int Unrenderable(int err) {
    if (Stopped()) return kOpenTimedOut;
    lines->push_back("Could not render grabber output pin");
    LogError(ErrorText(err));
    return ToInt(ExitCode::kCannotRenderOutput);
  }
  int BadAlloc() {
    lines->push_back("Error: Bad alloc");
    return ToInt(ExitCode::ERROR_BAD_ALLOC);
  }

  int OpenDemuxer(const AVInputFormat* knownFormat, const GrabHooks* hooks);
  int Open(const GrabHooks* hooks);
  int OpenLike(const Impl& first, int decoderThreads);
  int OpenDecoder(const AVCodecParameters* par, int decoderThreads, const GrabHooks* hooks);

  // The time stamp of `position`, rounded up: the frame taken is never
  // before the position.
  int64_t Target(int64_t position) const {
    return start + av_rescale_q_rnd(position, kTickBase, stream->time_base, AV_ROUND_UP);
  }

  // kNoKey: the stream ended before a packet marked as key frame came.
  // kShort: drained before the frame came, so looking ahead misled.
  enum class Decoded { kFrame, kPast, kEnd, kNoKey, kRetry, kStopped, kShort };
  Decoded DecodeTo(int64_t target, bool mayBePast, bool mayDrain, int64_t& pastAt, int64_t& lastBefore);
  int ReadPacket(AVPacket* p);
  int64_t LookAhead(const AVPacket& current, int64_t target);
  int64_t KeyFramePosition(int64_t target) const;
  TakeOutcome Take(int64_t position, AVFrame& taken);
};

namespace {

bool Fails(const GrabHooks* hooks, GrabAllocation what) {
  return hooks && hooks->failAllocation && hooks->failAllocation(what);
}

}  // namespace

int FrameSource::Impl::OpenDemuxer(const AVInputFormat* knownFormat, const GrabHooks* hooks) {
  AVFormatContext* f = Fails(hooks, GrabAllocation::kDemuxer) ? nullptr : avformat_alloc_context();
  if (f) reader = NewFileReader(*input, &Impl::Interrupt, this);
  if (!f || !reader) {
    avformat_free_context(f);
    LogError(ErrorText(AVERROR(ENOMEM)));
    return ToInt(ExitCode::ERROR_CREATE_FILTER_GRAPH);
  }
  f->pb = reader;
  f->interrupt_callback.callback = &Impl::Interrupt;
  f->interrupt_callback.opaque = this;
  // The path still names the file: its extension helps tell the format.
  const int err = avformat_open_input(&f, path.c_str(), knownFormat, nullptr);
  if (err < 0) return Unrenderable(err);  // the context is freed already
  format = f;
  return 0;
}

int FrameSource::Impl::Open(const GrabHooks* hooks) {
  if (const int code = OpenDemuxer(nullptr, hooks)) return code;
  AVFormatContext* f = format;
  if (!HeaderSuffices(f)) {
    const int err = avformat_find_stream_info(f, nullptr);
    if (err < 0) return Unrenderable(err);
  }

  bool hasAudio = false;
  for (unsigned i = 0; i < f->nb_streams; ++i) {
    AVStream* st = f->streams[i];
    st->discard = AVDISCARD_ALL;
    const AVMediaType type = st->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO) hasAudio = true;
    // Cover art is a picture, not a video.
    if (type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
    if (!stream ||
        ((st->disposition & AV_DISPOSITION_DEFAULT) && !(stream->disposition & AV_DISPOSITION_DEFAULT)))
      stream = st;
  }
  if (!stream || stream->codecpar->width <= 0 || stream->codecpar->height <= 0) {
    lines->push_back(!stream && hasAudio ? "FORMAT_WaveFormatEx" : "FORMAT_None");
    return ToInt(ExitCode::kNoVideoFormat);
  }
  stream->discard = AVDISCARD_DEFAULT;
  lines->push_back("FORMAT_VideoInfo");

  if (stream->start_time != AV_NOPTS_VALUE) start = stream->start_time;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    duration = av_rescale_q(stream->duration, stream->time_base, kTickBase);
  else if (f->duration != AV_NOPTS_VALUE && f->duration > 0)
    duration = av_rescale_q(f->duration, AV_TIME_BASE_Q, kTickBase);

  opened.reset(avcodec_parameters_alloc());
  if (!opened || avcodec_parameters_copy(opened.get(), stream->codecpar) < 0) return BadAlloc();
  openedFormat = f->iformat;
  openedStreams = f->nb_streams;
  streamIndex = stream->index;
  return 0;
}

int FrameSource::Impl::OpenLike(const Impl& first, int decoderThreads) {
  if (const int code = OpenDemuxer(first.openedFormat, nullptr)) return code;
  AVFormatContext* f = format;
  const int index = first.streamIndex;
  const auto sameStream = [&] {
    return static_cast<int>(f->nb_streams) > index && f->streams[index]->codecpar->codec_id == first.opened->codec_id;
  };
  if (!(f->ctx_flags & AVFMTCTX_NOHEADER) && PacketsCarryTimes(f->iformat) && f->nb_streams == first.openedStreams &&
      sameStream()) {
    // The streams are all known from the header: no probing needed.
  } else if (avformat_find_stream_info(f, nullptr) < 0 || !sameStream()) {
    return ToInt(ExitCode::kCannotRenderOutput);
  }
  for (unsigned i = 0; i < f->nb_streams; ++i) f->streams[i]->discard = AVDISCARD_ALL;
  stream = f->streams[index];
  stream->discard = AVDISCARD_DEFAULT;
  start = first.start;
  duration = first.duration;
  // The first source's parameters include what its probing found out.
  return OpenDecoder(first.opened.get(), decoderThreads, nullptr);
}

int FrameSource::Impl::OpenDecoder(const AVCodecParameters* par, int decoderThreads, const GrabHooks* hooks) {
  const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
  if (!decoder) return Unrenderable(AVERROR_DECODER_NOT_FOUND);
  codec.reset(Fails(hooks, GrabAllocation::kDecoder) ? nullptr : avcodec_alloc_context3(decoder));
  if (!codec) {
    LogError(ErrorText(AVERROR(ENOMEM)));
    return ToInt(ExitCode::ERROR_CREATE_BASE_FILTER);
  }
  int err = avcodec_parameters_to_context(codec.get(), par);
  if (err < 0) return Unrenderable(err);
  codec->pkt_timebase = stream->time_base;
  codec->thread_count = decoderThreads;
  codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  buffers.Install(codec.get());
  if (par->codec_id == AV_CODEC_ID_H264)
    avcLengthSize = AvcLengthSize(par->extradata, static_cast<size_t>(std::max(par->extradata_size, 0)));
  err = avcodec_open2(codec.get(), decoder, nullptr);
  if (err < 0) return Unrenderable(err);

  if (Fails(hooks, GrabAllocation::kFrameBuffers)) return BadAlloc();
  frame.reset(av_frame_alloc());
  packet.reset(av_packet_alloc());
  if (!frame || !packet) return BadAlloc();
  return 0;
}

// Where in the file the last key frame at or before `target` begins, as far
// as the index tells; -1 when it does not.
int64_t FrameSource::Impl::KeyFramePosition(int64_t target) const {
  const AVIndexEntry* e = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
  return e && (e->flags & AVINDEX_KEYFRAME) ? e->pos : -1;
}

// The next packet, of those read ahead first.
int FrameSource::Impl::ReadPacket(AVPacket* p) {
  if (ahead.empty()) {
    if (const int err = aheadError) {
      aheadError = 0;
      return err;
    }
    return av_read_frame(format, p);
  }
  av_packet_move_ref(p, ahead.front().get());
  ahead.pop_front();
  return 0;
}

// Reads on past `current`, the first packet at or after `target`, keeping
// what it reads for ReadPacket, until kMaxReorder more packets of the
// stream at or after the target are known, or the stream ends. The frame
// to take is the first of those in time: those before it in decoding order
// are all shown after it, and there are no more of them than kMaxReorder.
// Returns its time, or AV_NOPTS_VALUE when a time is missing or reading
// fails.
int64_t FrameSource::Impl::LookAhead(const AVPacket& current, int64_t target) {
  int64_t first = current.pts;
  for (int atOrAfter = 1; atOrAfter <= kMaxReorder;) {
    std::unique_ptr<AVPacket, PacketFreer> p(av_packet_alloc());
    if (!p) throw std::bad_alloc();
    const int err = av_read_frame(format, p.get());
    if (err < 0) {
      aheadError = err;
      return err == AVERROR_EOF ? first : AV_NOPTS_VALUE;
    }
    if (p->stream_index != stream->index) continue;
    const int64_t pts = p->pts;
    ahead.push_back(std::move(p));
    if (pts == AV_NOPTS_VALUE || ahead.size() >= kMaxAhead) return AV_NOPTS_VALUE;
    if (pts >= target) {
      first = std::min(first, pts);
      ++atOrAfter;
    }
  }
  return first;
}

// Decodes from where the demuxer stands until a frame at or after `target`
// is in `frame` (kFrame), or the stream ends (kEnd). Decoding begins at the
// first key frame: a seek by time may land between key frames, and what
// comes before the next one cannot be decoded right. Where `mayBePast`,
// returns kPast when that key frame, or the first frame to come, is already
// past the target, with its time in `pastAt`. `lastBefore` gets the time of
// the last frame passed over, decoded or left out. Where `mayDrain`, looks
// ahead for the packet of the frame to take and drains the decoder after
// it, rather than decoding on until the decoder lets the frame out.
FrameSource::Impl::Decoded FrameSource::Impl::DecodeTo(int64_t target, bool mayBePast, bool mayDrain,
                                                       int64_t& pastAt, int64_t& lastBefore) {
  AVFormatContext* f = format;
  AVCodecContext* c = codec.get();
  const int64_t keyPos = KeyFramePosition(target);
  const bool skipAllEarly = PacketsCarryTimes(f->iformat) && NonReferenceMeansUnused(c->codec_id);
  ahead.clear();
  aheadError = 0;
  bool lookedAhead = !(mayDrain && skipAllEarly);
  int64_t drainAfter = AV_NOPTS_VALUE;
  bool first = true;
  bool draining = false;
  bool drainedEarly = false;
  bool beforeKey = keyFlagsKnown;
  for (;;) {
    for (;;) {
      if (Stopped()) return Decoded::kStopped;
      int err = avcodec_receive_frame(c, frame.get());
      if (err == AVERROR(EAGAIN)) break;
      if (err == AVERROR_EOF) return drainedEarly ? Decoded::kShort : Decoded::kEnd;
      if (err < 0) continue;  // a broken frame; the next may do
      const int64_t ts = frame->best_effort_timestamp;
      if (ts == AV_NOPTS_VALUE) return Decoded::kFrame;  // nothing tells it is early
      if (ts >= target) {
        if (!first || ts == target || !mayBePast) return Decoded::kFrame;
        pastAt = ts;
        av_frame_unref(frame.get());
        return Decoded::kPast;
      }
      first = false;
      lastBefore = std::max(lastBefore, ts);
      av_frame_unref(frame.get());
    }
    if (draining) return beforeKey ? Decoded::kNoKey : Decoded::kEnd;

    int err = ReadPacket(packet.get());
    if (err < 0) {
      if (Stopped()) return Decoded::kStopped;
      if (err == AVERROR_EOF || (f->pb && avio_feof(f->pb))) {
        if (beforeKey) return Decoded::kNoKey;
        avcodec_send_packet(c, nullptr);
        draining = true;
        continue;
      }
      LogError(ErrorText(err));
      return Decoded::kRetry;
    }
    if (packet->stream_index != stream->index || (beforeKey && !(packet->flags & AV_PKT_FLAG_KEY))) {
      av_packet_unref(packet.get());
      continue;
    }
    if (beforeKey) {
      beforeKey = false;
      if (mayBePast && packet->pts != AV_NOPTS_VALUE && packet->pts > target) {
        pastAt = packet->pts;
        av_packet_unref(packet.get());
        return Decoded::kPast;
      }
    }
    if (!lookedAhead && packet->pts != AV_NOPTS_VALUE && packet->pts >= target) {
      lookedAhead = true;
      drainAfter = LookAhead(*packet, target);
    }
    // A frame shown before the target that nothing refers to is of no use:
    // the decoder may leave it out. Before the key frame that decoding of
    // the target starts from, that holds in any format; after it only where
    // each packet's time is the time its frame is shown, and the codec's
    // unreferenced frames are never referred to by any other.
    const bool early = packet->pts != AV_NOPTS_VALUE && packet->pts < target &&
                       (skipAllEarly || (keyPos >= 0 && packet->pos >= 0 && packet->pos < keyPos));
    c->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (early) {
      // Left out, it still is a frame before the target.
      first = false;
      lastBefore = std::max(lastBefore, packet->pts);
      // One the decoder would drop whole is not sent: it would hold a frame
      // thread that a picture to decode could use.
      if (avcLengthSize > 0 && packet->side_data_elems == 0 &&
          IsUnreferencedPicture(packet->data, static_cast<size_t>(packet->size), avcLengthSize)) {
        av_packet_unref(packet.get());
        continue;
      }
    }
    avcodec_send_packet(c, packet.get());  // a broken packet is passed over
    const bool last = drainAfter != AV_NOPTS_VALUE && packet->pts == drainAfter;
    av_packet_unref(packet.get());
    if (last) {
      // Nothing after it is needed: the decoder lets out what it holds.
      ahead.clear();
      aheadError = 0;
      avcodec_send_packet(c, nullptr);
      draining = drainedEarly = true;
    }
  }
}

TakeOutcome FrameSource::Impl::Take(int64_t position, AVFrame& taken) {
  int64_t target = Target(position);
  int64_t seekTo = target;
  int backOffs = 0;
  bool lastFrameTaken = false;
  bool mayDrain = true;
  for (;;) {
    int err = av_seek_frame(format, stream->index, seekTo, AVSEEK_FLAG_BACKWARD);
    if (err < 0 && seekTo < start) {
      // Some formats cannot seek before the first frame.
      seekTo = start;
      err = av_seek_frame(format, stream->index, seekTo, AVSEEK_FLAG_BACKWARD);
    }
    if (err < 0) {
      if (Stopped()) return StopOutcome();
      LogError(ErrorText(err));
      return TakeOutcome::kRetry;
    }
    avcodec_flush_buffers(codec.get());
    int64_t lastBefore = AV_NOPTS_VALUE;
    int64_t pastAt = AV_NOPTS_VALUE;
    // Once more from the first time stamp: seeks by decoding time may land
    // after the first key frame even there.
    const bool mayBePast = seekTo >= start && backOffs < kMaxBackOffs;
    switch (DecodeTo(target, mayBePast, mayDrain, pastAt, lastBefore)) {
      case Decoded::kPast:
      case Decoded::kNoKey:
        // The seek landed beyond the target (a format that seeks by
        // guessing, or an index of decoding times), or past the last key
        // frame: go back further.
        if (mayBePast) {
          const int64_t step = av_rescale_q(kBackOffTicks << backOffs++, kTickBase, stream->time_base);
          if (pastAt != AV_NOPTS_VALUE) seekTo = std::min(seekTo, pastAt);
          seekTo -= std::max<int64_t>(step, 1);
          continue;
        }
        // From the start no key frame came: the stream marks none, so
        // decode what comes.
        keyFlagsKnown = false;
        continue;
      case Decoded::kFrame:
        av_frame_unref(&taken);
        av_frame_move_ref(&taken, frame.get());
        return TakeOutcome::kTaken;
      case Decoded::kEnd:
        // Past the last frame, the last one stays on screen: take that.
        if (lastBefore != AV_NOPTS_VALUE && !lastFrameTaken) {
          lastFrameTaken = true;
          target = seekTo = lastBefore;
          backOffs = 0;
          continue;
        }
        return TakeOutcome::kTimeout;  // no frame at all
      case Decoded::kShort:
        // The stream holds frames back longer than its codec allows: again,
        // letting the decoder tell when the frame is there.
        mayDrain = false;
        continue;
      case Decoded::kRetry:
        return TakeOutcome::kRetry;
      case Decoded::kStopped:
        return StopOutcome();
    }
  }
}

FrameSource::FrameSource() : m_impl(std::make_unique<Impl>()) {}
FrameSource::~FrameSource() = default;

int FrameSource::Open(const InputFile& input, const std::string& path, int64_t deadlineMs, const GrabHooks* hooks,
                      LogLines& lines) {
  m_impl->path = path;
  m_impl->input = &input;
  m_impl->lines = &lines;
  m_impl->deadlineMs = deadlineMs;
  m_impl->cancel = nullptr;
  const int code = m_impl->Open(hooks);
  m_impl->lines = nullptr;
  m_impl->deadlineMs = -1;
  return code;
}

int FrameSource::OpenDecoder(int decoderThreads, const GrabHooks* hooks, LogLines& lines) {
  m_impl->lines = &lines;
  const int code = m_impl->OpenDecoder(m_impl->stream->codecpar, decoderThreads, hooks);
  m_impl->lines = nullptr;
  return code;
}

int FrameSource::OpenLike(const FrameSource& first, int decoderThreads, int64_t deadlineMs) {
  LogLines ignored;  // the first source has logged how the file opens
  m_impl->path = first.m_impl->path;
  m_impl->input = first.m_impl->input;
  m_impl->lines = &ignored;
  m_impl->deadlineMs = deadlineMs;
  m_impl->cancel = nullptr;
  const int code = m_impl->OpenLike(*first.m_impl, decoderThreads);
  m_impl->lines = nullptr;
  m_impl->deadlineMs = -1;
  return code;
}

int64_t FrameSource::duration() const { return m_impl->duration; }
int FrameSource::width() const { return m_impl->stream->codecpar->width; }
int FrameSource::height() const { return m_impl->stream->codecpar->height; }

int64_t FrameSource::DecodeCost(int64_t position) const {
  const AVStream* st = m_impl->stream;
  // An index of one entry is no index: some formats read theirs at the first seek.
  if (avformat_index_get_entries_count(st) < 2) return -1;
  const int64_t target = m_impl->Target(position);
  const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(const_cast<AVStream*>(st), target,
                                                                    AVSEEK_FLAG_BACKWARD);
  if (!key) return -1;
  return std::max<int64_t>(0, av_rescale_q(target - key->timestamp, st->time_base, kTickBase));
}

TakeOutcome FrameSource::Take(int64_t position, int64_t deadlineMs, const std::atomic<bool>& cancel,
                              AVFrame& frame, LogLines& lines) {
  m_impl->lines = &lines;
  m_impl->deadlineMs = deadlineMs;
  m_impl->cancel = &cancel;
  TakeOutcome outcome;
  try {
    outcome = m_impl->Take(position, frame);
  } catch (const std::bad_alloc&) {
    outcome = TakeOutcome::kNoMemory;
  }
  m_impl->lines = nullptr;
  m_impl->deadlineMs = -1;
  m_impl->cancel = nullptr;
  return outcome;
}

}  // namespace framepick
