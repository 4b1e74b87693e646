#pragma once

#include "player/FfmpegHandles.h"
#include "player/FilmIndex.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace strobilo {

// Decodes the film's pictures by presentation index, seeking to a keyframe
// only when going on from the last decoded picture would be slower, so
// stepping forward decodes every packet once. Behind the picture handed out,
// a worker thread decodes a few pictures ahead, so stepping forward costs no
// more than decoding alone: the worker never waits for the caller to ask.
class FilmDecoder {
public:
    // Opens a decoder for the stream. Throws FilmError when none fits.
    FilmDecoder(AVFormatContext *format, int streamIndex, const FilmIndex &index);
    ~FilmDecoder();
    FilmDecoder(const FilmDecoder &) = delete;
    FilmDecoder &operator=(const FilmDecoder &) = delete;

    // The decoded picture with that presentation index, or the nearest
    // earlier one that could be decoded (damaged films); null when none
    // could. Valid until the next call.
    const AVFrame *picture(int index);
    // The presentation index of the picture last handed out; -1 before.
    int pictureIndex() const { return currentIndex_; }
    // The pictures about to be asked for, by presentation index; empty for
    // all. Pictures outside it that no other picture refers to are then
    // passed over undecoded; any picture asked for still comes.
    void setWantedPictures(std::vector<bool> wanted);
    // Lets the worker finish the picture it is on and rest until the next
    // picture() call; the demuxer is the caller's then.
    void stopRunAhead();
    // Lets go of the memory decoding keeps: the decoder's threads with
    // their pictures, and the pictures decoded ahead. The picture handed
    // out last stays; any other is then sought from a keyframe.
    void releaseMemory();

private:
    // Pictures to decode ahead of the one handed out.
    static constexpr int runAheadDepth = 3;

    struct Ahead {
        FramePtr frame;
        int index = -1;
    };

    CodecContextPtr openCodec() const;
    bool seekToPacket(int decodeIndex);
    bool readVideoPacket();
    // Whether the picture of the packet just read may be passed over.
    bool mayPassOver(int decodeIndex) const;
    // The next picture: one decoded ahead, else a fresh one.
    bool decodeNext(AVFrame *frame, int &index);
    bool decodeFresh(AVFrame *frame, int &index);
    int indexOfDecoded(const AVFrame *frame);
    void resetDecoder();
    void noteLeadingPictures(int keyPacket, int firstDecoded);
    const AVFrame *findPicture(int index);
    FramePtr spareFrame();
    void startRunAhead();
    // Hands out the picture decoded ahead when it is the one asked for.
    bool takeRunAhead(int index);
    void runAheadLoop();

    AVFormatContext *format_;
    int streamIndex_;
    const FilmIndex &index_;
    CodecContextPtr codec_;  // none after releaseMemory() until the next decoding
    PacketPtr packet_;
    bool packetStashed_ = false;
    FramePtr current_;
    FramePtr scratch_;
    int currentIndex_ = -1;
    // The picture the caller waits for, and those it will ask for next.
    int target_ = -1;
    std::vector<bool> wanted_;
    int lastReadPacket_ = -1;
    int lastSentPacket_ = -1;
    int lastDecodedIndex_ = -1;
    bool draining_ = false;
    int drainedPictures_ = 0;
    bool exhausted_ = false;
    // For films placed by decode times: how many packets the decoder takes in
    // before it hands out the first picture.
    int outputDelay_ = 0;
    // Learnt from the film: how early seeks must start, and how many
    // pictures before a keyframe its groups of pictures show.
    int seekLead_ = 0;
    bool seeksByByte_ = false;
    int leadingPictures_ = 0;

    // While runAhead_ is set, the worker owns the decoder state and feeds
    // ahead_; the caller's side takes pictures from ahead_ under the mutex,
    // and stops the worker (waiting for the picture it is on) before it
    // touches anything else. spareFrames_ keeps frames for reuse.
    std::deque<Ahead> ahead_;
    std::vector<FramePtr> spareFrames_;
    std::mutex prefetchMutex_;
    std::condition_variable prefetchChanged_;
    bool runAhead_ = false;
    bool workerBusy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace strobilo
