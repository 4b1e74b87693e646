#pragma once

#include "player/FfmpegHandles.h"
#include "player/FilmIndex.h"

namespace strobilo {

// Decodes the film's pictures by presentation index, seeking to a keyframe
// only when going on from the last decoded picture would be slower, so
// stepping forward decodes every packet once. Keeps two decoded pictures at
// most: the one handed out and one decoded past it.
class FilmDecoder {
public:
    // Opens a decoder for the stream. Throws EMCIDeviceError when none fits.
    FilmDecoder(AVFormatContext *format, int streamIndex, const FilmIndex &index);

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
};

}  // namespace strobilo
