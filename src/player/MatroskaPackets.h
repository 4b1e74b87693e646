#pragma once

#include "player/FilmIndex.h"

#include <vector>

namespace strobilo {

// The packet table of a Matroska film's video stream, as a pass with
// av_read_frame gives it, from the file's element and block headers
// (readMatroskaFrames) with what libavformat adds to each packet; checked
// against the packets the demuxer reads at the film's start and from its
// last keyframe to its end. Adds the bytes it reads beside the demuxer to
// bytesRead. Empty when the walk meets anything it does not understand,
// when the check disagrees, or for another container; the demuxer is then
// at the film's start.
// A walk that lasts tells progress, which may cancel it (FilmError).
std::vector<IndexedPacket> packetsFromMatroska(AVFormatContext *format, int streamIndex, int64_t &bytesRead,
                                               const OpeningProgress &progress = {});

}  // namespace strobilo
