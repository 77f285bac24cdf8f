// Demuxing, decoding and conversion to RGB with libavformat, libavcodec and
// libswscale, as a player would.
#include "tests/capture/video_reading.h"

#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace capture_testing {
namespace {

// Decodes one file's video stream into packed 32-bit pixels and passes each frame to a callback.
// ReadFrames opens the input, picks a stream, then alternates between feeding packets to the
// decoder and emptying it, with a final flush; ReadPicture runs the same path and insists on
// exactly one frame. Reader owns the FFmpeg objects, so when Check or the callback throws halfway,
// its destructor frees whatever was made so far, the null pointers included.
struct Reader {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* converter = nullptr;
  ~Reader() {
    sws_freeContext(converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
};

// FFmpeg reports failure as a negative number, so zero and positive results pass; this lets a
// stream index go through here as well as a status.
void Check(int result, const std::string& what) {
  if (result >= 0) return;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  throw std::runtime_error(what + ": " + text);
}

}  // namespace

VideoFacts ReadFrames(const std::string& path, const std::function<void(int64_t, const DecodedFrame&)>& take) {
  Reader reader;
  Check(avformat_open_input(&reader.format, path.c_str(), nullptr, nullptr), "cannot open " + path);
  Check(avformat_find_stream_info(reader.format, nullptr), "no stream information in " + path);
  const AVCodec* codec = nullptr;
  const int stream_index = av_find_best_stream(reader.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  Check(stream_index, "no video stream in " + path);
  const AVStream* stream = reader.format->streams[stream_index];
  reader.decoder = avcodec_alloc_context3(codec);
  Check(avcodec_parameters_to_context(reader.decoder, stream->codecpar), "cannot read the stream's parameters");
  Check(avcodec_open2(reader.decoder, codec, nullptr), "cannot open the decoder");

  VideoFacts facts;
  facts.container = reader.format->iformat->name;
  facts.codec = codec->name;
  facts.width = stream->codecpar->width;
  facts.height = stream->codecpar->height;
  facts.frame_rate_numerator = stream->avg_frame_rate.num;
  facts.frame_rate_denominator = stream->avg_frame_rate.den;
  // The container counts in units of 1/AV_TIME_BASE second, so 2500000 gives 2.5; an unknown
  // duration is negative and becomes 0.
  facts.duration_seconds =
      reader.format->duration > 0 ? static_cast<double>(reader.format->duration) / AV_TIME_BASE : 0;

  DecodedFrame decoded;
  // One packet may yield no frame or several, so this loops until the decoder wants more input
  // (EAGAIN) or is fully flushed (EOF).
  const auto take_frames = [&]() {
    for (;;) {
      const int result = avcodec_receive_frame(reader.decoder, reader.frame);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      Check(result, "cannot decode a frame");
      decoded.width = reader.frame->width;
      decoded.height = reader.frame->height;
      decoded.pixels.resize(static_cast<size_t>(decoded.width) * decoded.height);
      // Reuses the converter while size and format stay the same and replaces it when a frame
      // differs.
      reader.converter = sws_getCachedContext(
          reader.converter, decoded.width, decoded.height, static_cast<AVPixelFormat>(reader.frame->format),
          decoded.width, decoded.height, AV_PIX_FMT_BGR0, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
      if (reader.converter == nullptr) throw std::runtime_error("cannot convert the decoded frames to RGB");
      // As a player does: the matrix and range the stream says it has, to full-range RGB.
      if (reader.frame->colorspace != AVCOL_SPC_UNSPECIFIED && reader.frame->colorspace != AVCOL_SPC_RGB) {
        const int* coefficients = sws_getCoefficients(reader.frame->colorspace);
        sws_setColorspaceDetails(reader.converter, coefficients, reader.frame->color_range == AVCOL_RANGE_JPEG,
                                 coefficients, 1, 0, 1 << 16, 1 << 16);
      }
      // BGR0 puts blue in the lowest byte, so on a little-endian machine pure red, bytes 00 00 FF
      // 00, reads as 0x00FF0000.
      uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(decoded.pixels.data())};
      const int strides[1] = {decoded.width * 4};
      sws_scale(reader.converter, reader.frame->data, reader.frame->linesize, 0, decoded.height, planes, strides);
      // The converter fills the unused byte; plain pointers, for the sanitizer build reads millions of pixels.
      uint32_t* pixel = decoded.pixels.data();
      for (uint32_t* const end = pixel + decoded.pixels.size(); pixel != end; ++pixel) *pixel &= 0x00FFFFFF;
      // The same buffer serves the next frame, so a callback must copy what it wants to keep.
      take(facts.frame_count++, decoded);
      av_frame_unref(reader.frame);
    }
  };
  while (av_read_frame(reader.format, reader.packet) >= 0) {
    if (reader.packet->stream_index == stream_index) {
      Check(avcodec_send_packet(reader.decoder, reader.packet), "cannot decode a packet");
      take_frames();
    }
    av_packet_unref(reader.packet);
  }
  // A null packet starts the flush: frames the decoder held back, for reordering for example, come
  // out only now.
  avcodec_send_packet(reader.decoder, nullptr);
  take_frames();
  return facts;
}

DecodedFrame ReadPicture(const std::string& path) {
  DecodedFrame picture;
  // The assignment copies the pixels, which outlive the buffer inside ReadFrames.
  const VideoFacts facts = ReadFrames(path, [&](int64_t, const DecodedFrame& frame) { picture = frame; });
  if (facts.frame_count != 1)
    throw std::runtime_error(path + " holds " + std::to_string(facts.frame_count) + " pictures");
  return picture;
}

}  // namespace capture_testing
