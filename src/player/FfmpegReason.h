#pragma once

#include <QString>

extern "C" {
#include <libavutil/error.h>
}

namespace strobilo {

// FFmpeg's own text for one of its error codes.
inline QString ffmpegReason(int errorCode)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorCode, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

}  // namespace strobilo
