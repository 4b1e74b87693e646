#pragma once

#include "player/FfmpegHandles.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace strobilo {

// Told how far a pass over the film has come (0..1); answers false to
// cancel the opening (FilmError with FilmProblem::OpeningCancelled).
using OpeningProgress = std::function<bool(double fraction)>;

// One compressed picture of the video stream, in decode order.
struct IndexedPacket {
    int64_t pos = -1;
    int64_t dts = AV_NOPTS_VALUE;
    int64_t pts = AV_NOPTS_VALUE;
    int64_t duration = 0;
    // Where the picture stands on the film's time line: its presentation
    // time, or for films placed by decode times its repaired decode time.
    int64_t time = AV_NOPTS_VALUE;
    // Added to the packet's own timestamps to bring them onto the time
    // line; not 0 behind a jump of the stream's clock.
    int64_t shift = 0;
    int size = 0;
    bool key = false;
};

// The film's pictures and its frames.
//
// Pictures are counted in presentation order. Where every packet carries a
// presentation time, each picture is one frame, at its own time: that
// time less the first picture's. Where the intervals between the pictures
// are steady (within 1 % and a tick of the clock, leaving out the last one)
// the film has that steady rate and frame n is due at exactly n / rate; else
// its rate is the average, (pictures - 1) over the span from the first
// picture to the last. Either way the film lasts lengthFrames / rate.
//
// Where some packets carry no presentation time (AVI, program streams), the
// decode times, which such containers step once per picture slot, place the
// pictures on a grid: its rate is the stream's average frame rate when
// valid, else its real base rate, else 25; grid frame n is due n / rate
// after the first picture and shows the latest picture due by then. The grid
// ends with the last picture's duration.
//
// Where the clock of a transport stream jumps (clips joined, a camera
// restarting its clock), the pictures behind the jump go on from the last
// one before it.
class FilmIndex {
public:
    // Reads the packet table of the stream: from the container's own index
    // when that is complete (AVI, MP4), from the headers of Matroska's
    // blocks, else with one pass over the packets.
    // Leaves the demuxer at an unspecified place. Throws FilmError when
    // the stream holds no picture, with OpeningCancelled when progress
    // answers false; progress is told only during a pass.
    static FilmIndex build(AVFormatContext *format, int streamIndex, const OpeningProgress &progress = {});

    // Bytes of the file read for the table beside the demuxer's reader.
    int64_t bytesReadApart() const { return bytesReadApart_; }

    int lengthFrames() const { return lengthFrames_; }
    AVRational rate() const { return rate_; }
    // Whether the pictures come at no steady rate; rate() is then their average.
    bool variableRate() const { return variableRate_; }
    int64_t lengthMs() const;
    // The presentation index of the picture shown at frame 0..lengthFrames.
    int pictureForFrame(int frame) const;
    // Seconds from the first picture to a frame (clamped to 0..lengthFrames);
    // the end position lengthFrames is lengthFrames / rate.
    double frameSeconds(int frame) const;
    // The last frame due by that many seconds after the first picture.
    int frameAtSeconds(double seconds) const;

    int pictureCount() const { return static_cast<int>(times_.size()); }
    bool timesFromPts() const { return timesFromPts_; }
    // The presentation index of a decoded picture's time; -1 when unknown.
    int pictureAtTime(int64_t time) const;

    int packetCount() const { return static_cast<int>(packets_.size()); }
    const IndexedPacket &packet(int decodeIndex) const { return packets_[decodeIndex]; }
    // The decode index of the packet read from pos with size bytes, looked
    // for first at expected; -1 when the index has no such packet.
    int packetAt(int64_t pos, int size, int expected) const;
    // The time to seek to for the packet, on the stream's clock: its decode
    // time, else its presentation time, else its place on the time line.
    int64_t seekTime(int decodeIndex) const;
    // A byte position to read from so that the packet comes as in a pass
    // from the start: that of the last but one packet before it with a
    // known place.
    int64_t placeToReadFrom(int decodeIndex) const;
    // The keyframe to start decoding from for a picture: the last one due
    // no later than the picture, then `stepsBack` keyframes earlier still.
    int keyPacketForPicture(int picture, int stepsBack) const;

private:
    void buildFromPackets(std::vector<IndexedPacket> packets, AVStream *stream, bool clockMayJump);
    // Each picture one frame: finds the rate the pictures come at.
    void framePerPicture(const AVStream *stream);

    std::vector<IndexedPacket> packets_;
    std::vector<int> packetsByPos_;
    std::vector<int> keyPackets_;
    std::vector<int64_t> times_;
    bool timesFromPts_ = false;
    bool framePerPicture_ = false;
    bool variableRate_ = false;
    AVRational timeBase_{1, 25};
    AVRational rate_{25, 1};
    int lengthFrames_ = 0;
    int64_t bytesReadApart_ = 0;
};

}  // namespace strobilo
