#pragma once

#include "player/FfmpegHandles.h"
#include "player/FilmIndex.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace strobilo {

// Decodes the film's pictures by presentation index, seeking to a keyframe
// only when going on from the last decoded picture would be slower, so
// stepping forward decodes every packet once. Keeps two decoded pictures at
// most: the one handed out and one decoded past it. That next one is decoded
// on a worker thread while the caller converts the picture handed out, so
// stepping costs little more than decoding alone.
class FilmDecoder {
public:
    // Opens a decoder for the stream. Throws EMCIDeviceError when none fits.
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

private:
    bool seekToPacket(int decodeIndex);
    bool readVideoPacket();
    bool decodeNext(AVFrame *frame, int &index);
    int indexOfDecoded(const AVFrame *frame);
    void resetDecoder();
    void noteLeadingPictures(int keyPacket, int firstDecoded);
    const AVFrame *findPicture(int index);
    void startPrefetch();
    // Milliseconds a side of the hand-over spins before it sleeps.
    int spinsBeforeSleep() const;
    void waitForPrefetch();
    void prefetchLoop();

    AVFormatContext *format_;
    int streamIndex_;
    const FilmIndex &index_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    bool packetStashed_ = false;
    FramePtr current_;
    FramePtr pending_;
    FramePtr scratch_;
    int currentIndex_ = -1;
    int pendingIndex_ = -1;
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
    int leadingPictures_ = 0;

    // The worker owns the decoder state only between startPrefetch() and
    // the end of waitForPrefetch(); the caller's side waits before it
    // touches anything.
    std::mutex prefetchMutex_;
    std::condition_variable prefetchChanged_;
    bool prefetchWanted_ = false;
    std::atomic<bool> prefetchBusy_{false};
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace strobilo
