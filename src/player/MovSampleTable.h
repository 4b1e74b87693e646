#pragma once

#include "player/FfmpegHandles.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace strobilo {

// What an MP4 or QuickTime file's sample table says of one track beyond
// what the demuxer's index keeps: each sample's composition offset (its
// presentation time less its decode time) and the last sample's duration.
struct MovSampleTiming {
    std::vector<int64_t> compositionOffsets;  // empty when all are 0
    int64_t lastDuration = 0;
};

// Reads the track's sample table from the file's movie box; nothing when
// the file has none the demuxer's index of sampleCount samples can be
// completed from (fragmented files, a damaged box, no such track, composition
// offsets for more samples than that).
std::optional<MovSampleTiming> readMovSampleTiming(AVIOContext *io, int trackId, int64_t sampleCount);

}  // namespace strobilo
