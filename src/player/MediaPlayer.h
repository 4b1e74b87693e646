#pragma once

#include "core/film/FilmPlayer.h"
#include "core/film/FilmError.h"

#include <memory>

namespace strobilo {

// The film player on FFmpeg: frame n is the film's picture n in the order
// shown, or on films without usable timestamps the picture due at n / rate
// on the film's grid. Errors are FilmError.
class MediaPlayer : public FilmPlayer {
    Q_OBJECT
public:
    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    using FilmPlayer::open;
    FilmFacts open(const QString &fileName, const OpeningProgress &progress) override;
    void close() override;
    bool isOpen() const override;
    // The open film's facts; all zero without one.
    FilmFacts facts() const;

    void play() override;
    void stop() override;
    bool isPlaying() const override;
    void seek(int frame) override;
    void step(int frames) override;
    void expectFrames(const std::optional<FrameSeries> &series) override;
    void releaseDecodingMemory() override;
    void rewind() override;
    int position() const override;
    double frameTime(std::int32_t frame) const override;

    QImage currentFrame() const override;
    QImage currentFramePart(const QRect &region, QPoint &origin) const override;
    std::unique_ptr<PictureKeeper> pictureKeeper(const QRect &region) const override;

private:
    void requireOpen() const;
    void stopPlayback();
    void showFrame(int frame);

    class Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace strobilo
