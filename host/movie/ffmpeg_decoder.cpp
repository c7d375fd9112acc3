// The movie decoder on FFmpeg: the "smk" demuxer forced, bytes read through
// the player's input, the picture decoder and the sound tracks' decoders with
// their conversion to 16-bit samples.
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include "host/movie/movie_decoder.h"

namespace {

// Sound tracks outside these rates stay silent: converting between rates
// thousands of times apart takes the resampler seconds to set up.
constexpr int kLowestSoundRate = 1000;
constexpr int kHighestSoundRate = 192000;
// Sound of one frame beyond this many seconds is dropped.
constexpr uint64_t kLongestFrameSoundSeconds = 10;
constexpr int kIoBufferSize = 32768;

// FFmpeg's log level is one setting for the whole process, so setting it once covers every movie
// opened later.
void QuietenFfmpeg() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// av_packet_free wants the address of a pointer so that it can null it; here that is the
// parameter's own copy, since unique_ptr forgets its pointer itself. The three deleters below work
// the same way.
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
struct CodecDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
struct ResamplerDeleter {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;

CodecPtr OpenCodec(const AVCodecParameters* parameters) {
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) return nullptr;
  CodecPtr context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0) return nullptr;
  // Must be set before avcodec_open2. With several threads FFmpeg may hold frames back, while
  // DecodePicture expects the picture right after sending its packet.
  context->thread_count = 1;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

// A sound track's decoder and its conversion to the common sample format.
struct SoundTrackDecoder {
  // Index into format->streams, matched against each packet's stream_index.
  int stream = -1;
  CodecPtr codec;
  ResamplerPtr resampler;
};

}  // namespace

// A picture as read: the packet that holds it.
struct TamselMoviePicture {
  PacketPtr packet;
};

// One open movie. FFmpeg's I/O context keeps the address of this object for Read and Seek, so it
// must stay where it was created and cannot be copied.
struct TamselMovieStreams {
  explicit TamselMovieStreams(const TamselMovieInput& movie_input) : input(movie_input) {}
  // Also cleans up after an Open that failed halfway, so each member may still be null. The format
  // goes before the I/O context it reads through. With custom I/O avformat_close_input leaves that
  // context to us, and the buffer is freed through io because FFmpeg may have replaced the one
  // allocated in Open.
  ~TamselMovieStreams() {
    tracks.clear();
    picture_codec.reset();
    if (format) avformat_close_input(&format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
  TamselMovieStreams(const TamselMovieStreams&) = delete;
  TamselMovieStreams& operator=(const TamselMovieStreams&) = delete;

  bool Open();
  static int Read(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  TamselMoviePicture* ReadFrame();
  void DecodeSound(SoundTrackDecoder& track, const AVPacket* packet);
  bool DecodePicture(const AVPacket* packet, uint8_t* pixels, uint32_t width, uint32_t height, uint8_t* palette);

  TamselMovieInput input;
  // Where the next Read starts. FFmpeg reads in sequence while read_at takes an offset, so Read
  // and Seek keep the place here.
  int64_t position = 0;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  int picture_stream = -1;
  CodecPtr picture_codec;
  std::vector<SoundTrackDecoder> tracks;
  PacketPtr packet;
  // Scratch frame shared by the sound and picture decoders; each use ends by unreferencing it.
  FramePtr decoded;
  uint32_t sound_rate = 0;
  int sound_channels = 0;
  std::vector<int16_t> sound;  // the sound of the frame read last, mixed
};

// On false the object is left partly built and can only be destroyed. The streams are gone through
// twice: first to open the decoders and settle the common rate and channel count, then to set up
// the conversions.
bool TamselMovieStreams::Open() {
  const AVInputFormat* smacker = av_find_input_format("smk");
  if (!smacker) return false;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return false;
  io =
      avio_alloc_context(buffer, kIoBufferSize, 0, this, &TamselMovieStreams::Read, nullptr, &TamselMovieStreams::Seek);
  // Until the context exists nothing else owns the buffer, so it is freed by hand here.
  if (!io) {
    av_free(buffer);
    return false;
  }
  format = avformat_alloc_context();
  if (!format) return false;
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_open_input(&format, nullptr, smacker, nullptr) < 0) return false;  // frees format on failure

  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* parameters = format->streams[i]->codecpar;
    // The first video stream is the picture; later ones are ignored. A picture that cannot be
    // decoded fails the whole movie, unlike a sound track.
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && picture_stream < 0) {
      picture_codec = OpenCodec(parameters);
      if (!picture_codec) return false;
      picture_stream = static_cast<int>(i);
    } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
      SoundTrackDecoder track;
      track.stream = static_cast<int>(i);
      track.codec = OpenCodec(parameters);
      if (!track.codec || track.codec->sample_rate < kLowestSoundRate || track.codec->sample_rate > kHighestSoundRate) {
        continue;  // a track we cannot decode or convert stays silent
      }
      // Every track is played: all are converted to the first one's rate, in 16 bits, and mixed.
      if (sound_rate == 0) sound_rate = static_cast<uint32_t>(track.codec->sample_rate);
      // The widest track decides, up to stereo: a mono and a stereo track give 2, and a track with
      // 6 channels also counts as 2.
      sound_channels = std::max(sound_channels, std::min(2, track.codec->ch_layout.nb_channels));
      tracks.push_back(std::move(track));
    }
  }
  if (picture_stream < 0) return false;
  // Done in a second pass because sound_channels is final only now: a mono track listed before a
  // stereo one must be converted to 2 channels as well, or their samples would not line up in the
  // mix.
  for (SoundTrackDecoder& track : tracks) {
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, sound_channels);
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &out_layout, AV_SAMPLE_FMT_S16, static_cast<int>(sound_rate),
                            &track.codec->ch_layout, track.codec->sample_fmt, track.codec->sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(resampler) < 0) {
      // A track whose conversion cannot be set up keeps a null resampler, by which the erase below
      // finds it.
      swr_free(&resampler);
      track.codec.reset();
      continue;
    }
    track.resampler.reset(resampler);
  }
  std::erase_if(tracks, [](const SoundTrackDecoder& track) { return !track.resampler; });
  // The rate may come from a track that was just erased; 0 is how callers learn that there is no
  // sound.
  if (tracks.empty()) sound_rate = 0;
  packet.reset(av_packet_alloc());
  decoded.reset(av_frame_alloc());
  return packet && decoded;
}

// FFmpeg's read callback. The end of the data and a failed read both come back as AVERROR_EOF, so
// a read error looks like the movie ending early.
int TamselMovieStreams::Read(void* opaque, uint8_t* buffer, int size) {
  auto& self = *static_cast<TamselMovieStreams*>(opaque);
  const int64_t count =
      self.input.read_at(self.input.context, self.position, buffer, static_cast<size_t>(std::max(size, 0)));
  if (count <= 0) return AVERROR_EOF;
  self.position += count;
  return static_cast<int>(count);
}

// FFmpeg's seek callback. AVSEEK_SIZE only asks for the size and moves nothing. In a movie of 1000
// bytes, SEEK_END with -100 moves to 900; a target of 1001 is refused and the position stays.
int64_t TamselMovieStreams::Seek(void* opaque, int64_t offset, int whence) {
  auto& self = *static_cast<TamselMovieStreams*>(opaque);
  const int64_t size = self.input.size;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: break;
    case SEEK_CUR: offset += self.position; break;
    case SEEK_END: offset += size; break;
    default: return -1;
  }
  if (offset < 0 || offset > size) return -1;
  self.position = offset;
  return offset;
}

// Gathers the sound packets that come before the next picture packet and stops at that picture, so
// `sound` holds what belongs to one frame. The caller owns the returned picture.
TamselMoviePicture* TamselMovieStreams::ReadFrame() {
  sound.clear();
  std::unique_ptr<TamselMoviePicture> picture;
  // A frame that does not read ends the movie's data: the frames after it
  // would no longer match their places.
  while (av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == picture_stream) {
      picture = std::make_unique<TamselMoviePicture>();
      picture->packet.reset(av_packet_alloc());
      if (picture->packet) {
        // Moves the data over without copying it and leaves `packet` blank for the next read.
        av_packet_move_ref(picture->packet.get(), packet.get());
      } else {
        picture.reset();
      }
      break;
    }
    for (SoundTrackDecoder& track : tracks) {
      if (track.stream == packet->stream_index) DecodeSound(track, packet.get());
    }
    av_packet_unref(packet.get());
  }
  // Needed when the picture's own packet could not be allocated and `packet` still holds data; on
  // a blank packet it does nothing.
  av_packet_unref(packet.get());
  return picture.release();
}

// Decodes one packet, converts it to the common rate and channels, and adds it to what other
// tracks have left in `sound`.
void TamselMovieStreams::DecodeSound(SoundTrackDecoder& track, const AVPacket* sound_packet) {
  if (avcodec_send_packet(track.codec.get(), sound_packet) < 0) return;
  // Counted in single samples, not sample frames: 22050 Hz stereo gives 22050 * 10 * 2 = 441000.
  const size_t most = static_cast<size_t>(sound_rate * kLongestFrameSoundSeconds) * sound_channels;
  size_t offset = 0;  // each track is mixed from the frame's first sample
  std::vector<int16_t> converted;
  while (avcodec_receive_frame(track.codec.get(), decoded.get()) >= 0) {
    // An upper bound that includes samples the resampler still holds back; swr_convert returns how
    // many it really wrote, or a negative error that counts as none below.
    const int capacity = swr_get_out_samples(track.resampler.get(), decoded->nb_samples);
    if (capacity > 0) {
      converted.resize(static_cast<size_t>(capacity) * sound_channels);
      auto* out = reinterpret_cast<uint8_t*>(converted.data());
      const int count = swr_convert(track.resampler.get(), &out, capacity,
                                    const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
      const size_t samples = static_cast<size_t>(std::max(count, 0)) * sound_channels;
      const size_t end = std::min(most, offset + samples);
      // Grown with silence, so tracks of different length mix: if one left 1000 samples and this
      // one brings 1500, the last 500 are added to zeros.
      if (sound.size() < end) sound.resize(end, 0);
      for (size_t i = offset; i < end; ++i) {
        // The sum is formed as int and clamped: 30000 + 10000 becomes 32767 instead of wrapping to
        // a negative sample.
        sound[i] = static_cast<int16_t>(std::clamp(sound[i] + converted[i - offset], INT16_MIN, INT16_MAX));
      }
      offset = end;
    }
    av_frame_unref(decoded.get());
  }
}

// Writes to `pixels` and `palette` only when the decoder gives a paletted picture of exactly the
// expected size; otherwise both keep what they held.
bool TamselMovieStreams::DecodePicture(const AVPacket* picture_packet, uint8_t* pixels, uint32_t width, uint32_t height,
                                       uint8_t* palette) {
  const bool decoded_whole = picture_codec && avcodec_send_packet(picture_codec.get(), picture_packet) >= 0 &&
                             avcodec_receive_frame(picture_codec.get(), decoded.get()) >= 0 &&
                             decoded->format == AV_PIX_FMT_PAL8 && decoded->width == static_cast<int>(width) &&
                             decoded->height == static_cast<int>(height);
  if (decoded_whole) {
    // The decoder fills whole 4x4 blocks only; a ragged edge is left as it was.
    const uint32_t coded_width = width & ~3u, coded_height = height & ~3u;
    // Copied row by row because linesize may be larger than the width. At width 322 the first 320
    // columns are copied and the last 2 are not touched.
    for (uint32_t y = 0; y < coded_height; ++y) {
      std::copy_n(decoded->data[0] + static_cast<ptrdiff_t>(y) * decoded->linesize[0], coded_width,
                  pixels + static_cast<size_t>(y) * width);
    }
    // For PAL8 the second plane holds 256 entries of 32 bits, alpha in the top byte: 0xFF204060
    // becomes the bytes 0x20, 0x40, 0x60.
    const auto* entries = reinterpret_cast<const uint32_t*>(decoded->data[1]);
    for (int i = 0; i < 256; ++i) {
      palette[i * 3] = static_cast<uint8_t>(entries[i] >> 16);
      palette[i * 3 + 1] = static_cast<uint8_t>(entries[i] >> 8);
      palette[i * 3 + 2] = static_cast<uint8_t>(entries[i]);
    }
  }
  // Let go of the decoder's picture at once, so that it decodes the next one in place.
  av_frame_unref(decoded.get());
  return decoded_whole;
}

namespace {

// The input struct is copied, but its context pointer is used until Close, so what it points to
// must live that long.
TamselMovieStreams* Open(const TamselMovieInput* input) {
  QuietenFfmpeg();
  auto streams = std::make_unique<TamselMovieStreams>(*input);
  if (!streams->Open()) return nullptr;
  return streams.release();
}

void Close(TamselMovieStreams* streams) { delete streams; }

void SoundFormat(const TamselMovieStreams* streams, uint32_t* rate, int* channels) {
  *rate = streams->sound_rate;
  *channels = streams->sound_channels;
}

// `sound` points into the streams' own buffer, which the next call clears. When the data ends
// after some sound packets, the picture is null while their samples are still handed out.
TamselMoviePicture* ReadFrame(TamselMovieStreams* streams, const int16_t** sound, size_t* sound_samples) {
  TamselMoviePicture* picture = streams->ReadFrame();
  *sound = streams->sound.data();
  *sound_samples = streams->sound.size();
  return picture;
}

int DecodePicture(TamselMovieStreams* streams, const TamselMoviePicture* picture, uint8_t* pixels, uint32_t width,
                  uint32_t height, uint8_t* palette) {
  return picture && streams->DecodePicture(picture->packet.get(), pixels, width, height, palette) ? 1 : 0;
}

void FreePicture(TamselMoviePicture* picture) { delete picture; }

// The initializers go by position, so their order must match the fields of TamselMovieDecoder.
constexpr TamselMovieDecoder kFfmpegDecoder{
    host::kMovieDecoderVersion, Open, Close, SoundFormat, ReadFrame, DecodePicture, FreePicture};

}  // namespace

// Exported under its plain C name so that it can be looked up in a loaded module. Any other
// version gets null, since the caller would read the table by a different layout.
extern "C" __attribute__((visibility("default"))) const TamselMovieDecoder* tamsel_movie_decoder(uint32_t version) {
  return version == host::kMovieDecoderVersion ? &kFfmpegDecoder : nullptr;
}
