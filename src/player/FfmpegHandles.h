/*
 * Gives FFmpeg objects unique_ptr handles whose deleters call the library's matching release
 * function, and allocates frames and packets directly into such handles.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace strobilo {

// Owning handles for the FFmpeg objects the player keeps, so every path out
// of an open or a decode releases them.
struct FormatContextCloser {
    // The library sets the pointer it is given to null, which here changes only the parameter's
    // copy. Closing also ends the input opened with avformat_open_input.
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    // Also drops the frame's references to its picture buffers.
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScaleContextFreer {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScaleContextPtr = std::unique_ptr<SwsContext, ScaleContextFreer>;

// FFmpeg returns null when memory runs out, so either handle can come back empty and must be
// tested before use.
inline FramePtr allocFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr allocPacket() { return PacketPtr(av_packet_alloc()); }

}  // namespace strobilo
