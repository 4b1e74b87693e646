#pragma once

#include "player/FilmIndex.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace strobilo {

// One frame of a Matroska track as the demuxer hands it out, before
// libavformat fills in what the container leaves open.
struct MatroskaFrame {
    // The first byte of the block after its element header, where the
    // demuxer says the packet lies.
    int64_t pos = 0;
    // The frame's bytes: the block less its own header.
    int size = 0;
    // Cluster timestamp plus the block's offset, in the segment's ticks.
    int64_t pts = 0;
    // BlockDuration, else the track's DefaultDuration in ticks; 0 when the
    // file states neither.
    int64_t duration = 0;
    // A SimpleBlock's keyframe flag, or a BlockGroup without ReferenceBlock.
    bool key = false;
    // Where the cluster holding the block starts: the place the demuxer
    // seeks to for a keyframe.
    int64_t clusterPos = 0;
};

struct MatroskaTrackFrames {
    // Nanoseconds per tick of the segment's timestamps.
    int64_t timestampScale = 1000000;
    std::vector<MatroskaFrame> frames;
};

// Reads the frames of the track the demuxer made its stream streamIndex of,
// from element headers and block headers alone, a few bytes at each: the
// payloads between them are not read, so only a small part of the file is.
// Adds the bytes it reads to bytesRead. Nothing when the file holds
// anything the frames cannot be told from exactly this way (laced,
// compressed or encrypted blocks, a damaged or cut structure, a track whose
// frames the demuxer reshapes).
//
// A walk that takes longer than a moment (a slow disk, a network share)
// tells progress how far through the file it is; when that answers false
// it raises FilmError with FilmProblem::OpeningCancelled.
std::optional<MatroskaTrackFrames> readMatroskaFrames(const char *fileName, int streamIndex, int64_t &bytesRead,
                                                      const OpeningProgress &progress = {});

}  // namespace strobilo
