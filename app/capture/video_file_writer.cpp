// The FFmpeg side of the capture. The picture goes to the encoder in the pixel
// format it takes: BGR0 as painted for FFV1, converted by libswscale to RGB24
// for PNG and to 4:2:0 BT.709 YUV for H.264 and VP9.
#include "app/capture/video_file_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// Threads of the encoder and of the colour conversion: measured on 15 cores, more were no quicker for 1440x1080
// H.264 and took more memory.
constexpr int kEncoderThreads = 4;
constexpr int kConversionThreads = 4;

struct KindSettings {
  const char* encoder;    // FFmpeg's name of the encoder
  const char* container;  // FFmpeg's name of the muxer; nullptr: the packet is the file
  AVPixelFormat pixel_format;
};

KindSettings SettingsFor(OutputKind kind) {
  switch (kind) {
    case OutputKind::kH264:
      return {"libx264", "mp4", AV_PIX_FMT_YUV420P};
    case OutputKind::kVp9:
      return {"libvpx-vp9", "webm", AV_PIX_FMT_YUV420P};
    case OutputKind::kFfv1:
      return {"ffv1", "matroska", AV_PIX_FMT_BGR0};
    case OutputKind::kPicture:
      break;
  }
  return {"png", nullptr, AV_PIX_FMT_RGB24};
}

// The encoders' settings: quick enough to capture faster than the show plays, and good enough that single lights
// keep their colour. Each is set only where the encoder knows it.
void ChooseEncoderSettings(OutputKind kind, AVCodecContext* context, AVDictionary** settings) {
  switch (kind) {
    case OutputKind::kH264:
      av_dict_set(settings, "preset", "veryfast", 0);
      av_dict_set(settings, "crf", "18", 0);
      break;
    case OutputKind::kVp9:
      av_dict_set(settings, "deadline", "realtime", 0);
      av_dict_set(settings, "cpu-used", "8", 0);
      av_dict_set(settings, "row-mt", "1", 0);
      av_dict_set(settings, "crf", "24", 0);
      context->bit_rate = 0;
      break;
    case OutputKind::kFfv1:
      av_dict_set(settings, "level", "3", 0);
      av_dict_set(settings, "slicecrc", "1", 0);
      break;
    case OutputKind::kPicture:
      break;
  }
  context->thread_count = kEncoderThreads;
}

// The painted pixels belong to the painter.
void KeepPainted(void* /*opaque*/, uint8_t* /*data*/) {}

}  // namespace

struct VideoFileWriter::Codec {
  AVFormatContext* format = nullptr;  // videos only
  AVIOContext* file = nullptr;        // a picture's file; a video's is format->pb
  AVStream* stream = nullptr;
  AVCodecContext* encoder = nullptr;
  SwsContext* converter = nullptr;  // nullptr when the encoder takes the painted pixels
  AVFrame* frame = nullptr;         // what the encoder takes
  AVFrame* source = nullptr;        // the painted pixels, lent to the converter
  AVPacket* packet = nullptr;
  int width = 0;
  int height = 0;

  ~Codec() {
    sws_freeContext(converter);
    av_frame_free(&frame);
    av_frame_free(&source);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (format != nullptr) {
      avio_closep(&format->pb);
      avformat_free_context(format);
    }
    avio_closep(&file);
  }
};

VideoFileWriter::VideoFileWriter() = default;
VideoFileWriter::~VideoFileWriter() = default;

bool VideoFileWriter::Fail(const std::string& what, int error_code) {
  failure_ = what;
  if (error_code < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error_code, text, sizeof text);
    failure_ += std::string(": ") + text;
  }
  return false;
}

bool VideoFileWriter::Open(const std::string& path, OutputKind kind, int width, int height, int frames_per_second) {
  av_log_set_level(AV_LOG_ERROR);
  codec_ = std::make_unique<Codec>();
  Codec& codec = *codec_;
  codec.width = width;
  codec.height = height;
  const KindSettings settings = SettingsFor(kind);
  const AVCodec* encoder = avcodec_find_encoder_by_name(settings.encoder);
  if (encoder == nullptr) return Fail(std::string("this FFmpeg has no ") + settings.encoder + " encoder", 0);

  int result = 0;
  if (settings.container != nullptr) {
    result = avformat_alloc_output_context2(&codec.format, nullptr, settings.container, path.c_str());
    if (result < 0) return Fail(std::string("cannot start a ") + settings.container + " file", result);
    codec.stream = avformat_new_stream(codec.format, nullptr);
    if (codec.stream == nullptr) return Fail("cannot add a video stream", AVERROR(ENOMEM));
  }
  codec.encoder = avcodec_alloc_context3(encoder);
  if (codec.encoder == nullptr) return Fail("cannot start the encoder", AVERROR(ENOMEM));
  AVCodecContext* context = codec.encoder;
  context->width = width;
  context->height = height;
  context->pix_fmt = settings.pixel_format;
  context->time_base = AVRational{1, frames_per_second};
  context->framerate = AVRational{frames_per_second, 1};
  context->sample_aspect_ratio = AVRational{1, 1};
  if (settings.pixel_format == AV_PIX_FMT_YUV420P) {
    context->color_range = AVCOL_RANGE_MPEG;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
  }
  if (codec.format != nullptr && (codec.format->oformat->flags & AVFMT_GLOBALHEADER)) {
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* encoder_settings = nullptr;
  ChooseEncoderSettings(kind, context, &encoder_settings);
  result = avcodec_open2(context, encoder, &encoder_settings);
  av_dict_free(&encoder_settings);
  if (result < 0) return Fail(std::string("cannot open the ") + settings.encoder + " encoder", result);

  codec.frame = av_frame_alloc();
  codec.source = av_frame_alloc();
  codec.packet = av_packet_alloc();
  if (codec.frame == nullptr || codec.source == nullptr || codec.packet == nullptr)
    return Fail("out of memory", AVERROR(ENOMEM));
  codec.frame->format = settings.pixel_format;
  codec.frame->width = width;
  codec.frame->height = height;
  if (settings.pixel_format != AV_PIX_FMT_BGR0) {
    result = av_frame_get_buffer(codec.frame, 0);
    if (result < 0) return Fail("cannot hold a frame", result);
    codec.converter = sws_alloc_context();
    if (codec.converter == nullptr) return Fail("cannot convert the picture's colours", AVERROR(ENOMEM));
    av_opt_set_int(codec.converter, "srcw", width, 0);
    av_opt_set_int(codec.converter, "srch", height, 0);
    av_opt_set_int(codec.converter, "src_format", AV_PIX_FMT_BGR0, 0);
    av_opt_set_int(codec.converter, "dstw", width, 0);
    av_opt_set_int(codec.converter, "dsth", height, 0);
    av_opt_set_int(codec.converter, "dst_format", settings.pixel_format, 0);
    av_opt_set_int(codec.converter, "sws_flags", SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, 0);
    // The conversion of a large frame takes longer than the painting; in slices side by side it keeps up with the
    // encoder.
    av_opt_set_int(codec.converter, "threads", kConversionThreads, 0);
    result = sws_init_context(codec.converter, nullptr, nullptr);
    if (result < 0) return Fail("cannot convert the picture's colours", result);
    if (settings.pixel_format == AV_PIX_FMT_YUV420P) {
      // From full-range RGB to BT.709's limited-range YUV, as the stream says it is.
      sws_setColorspaceDetails(codec.converter, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                               sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
  }

  if (codec.format != nullptr) {
    result = avcodec_parameters_from_context(codec.stream->codecpar, context);
    if (result < 0) return Fail("cannot describe the video stream", result);
    codec.stream->time_base = context->time_base;
    codec.stream->avg_frame_rate = context->framerate;
    result = avio_open(&codec.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return Fail("cannot write", result);
    AVDictionary* muxer_settings = nullptr;
    // An MP4 plays while it downloads when its index comes first.
    if (kind == OutputKind::kH264) av_dict_set(&muxer_settings, "movflags", "+faststart", 0);
    result = avformat_write_header(codec.format, &muxer_settings);
    av_dict_free(&muxer_settings);
    if (result < 0) return Fail("cannot write", result);
  } else {
    result = avio_open(&codec.file, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return Fail("cannot write", result);
  }
  return true;
}

bool VideoFileWriter::WriteFrame(const uint32_t* pixels) {
  Codec& codec = *codec_;
  AVFrame* frame = codec.frame;
  if (codec.converter == nullptr) {
    // The painted pixels are the frame; the encoder copies what it keeps.
    frame->data[0] = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pixels));
    frame->linesize[0] = codec.width * 4;
  } else {
    const int result = av_frame_make_writable(frame);
    if (result < 0) return Fail("cannot hold a frame", result);
    AVFrame* source = codec.source;
    source->format = AV_PIX_FMT_BGR0;
    source->width = codec.width;
    source->height = codec.height;
    // Lent as a buffer that is not freed, so that the converter takes a reference rather than a copy.
    uint8_t* painted = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pixels));
    source->buf[0] = av_buffer_create(painted, codec.width * codec.height * 4, KeepPainted, nullptr, 0);
    if (source->buf[0] == nullptr) return Fail("cannot hold a frame", AVERROR(ENOMEM));
    source->data[0] = painted;
    source->linesize[0] = codec.width * 4;
    const int converted = sws_scale_frame(codec.converter, frame, source);
    av_frame_unref(source);
    if (converted < 0) return Fail("cannot convert the picture's colours", converted);
  }
  frame->pts = frames_sent_++;
  const int result = avcodec_send_frame(codec.encoder, frame);
  if (codec.converter == nullptr) frame->data[0] = nullptr;
  if (result < 0) return Fail("the encoder refused a frame", result);
  return Drain();
}

bool VideoFileWriter::Drain() {
  Codec& codec = *codec_;
  for (;;) {
    int result = avcodec_receive_packet(codec.encoder, codec.packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return Fail("the encoder failed", result);
    if (codec.format == nullptr) {
      avio_write(codec.file, codec.packet->data, codec.packet->size);
      av_packet_unref(codec.packet);
      avio_flush(codec.file);
      if (codec.file->error < 0) return Fail("cannot write the picture", codec.file->error);
      continue;
    }
    av_packet_rescale_ts(codec.packet, codec.encoder->time_base, codec.stream->time_base);
    codec.packet->stream_index = codec.stream->index;
    result = av_interleaved_write_frame(codec.format, codec.packet);
    if (result < 0) return Fail("cannot write the video", result);
    if (codec.format->pb->error < 0) return Fail("cannot write the video", codec.format->pb->error);
  }
}

bool VideoFileWriter::Finish() {
  Codec& codec = *codec_;
  int result = avcodec_send_frame(codec.encoder, nullptr);
  if (result < 0) return Fail("the encoder failed at the end", result);
  if (!Drain()) return false;
  if (codec.format != nullptr) {
    result = av_write_trailer(codec.format);
    if (result < 0) return Fail("cannot end the video", result);
    result = avio_closep(&codec.format->pb);
    if (result < 0) return Fail("cannot end the video", result);
  } else {
    result = avio_closep(&codec.file);
    if (result < 0) return Fail("cannot write the picture", result);
  }
  return true;
}

void VideoFileWriter::Abandon() { codec_.reset(); }
