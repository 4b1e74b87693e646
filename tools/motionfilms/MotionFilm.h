#pragma once

#include <QPointF>
#include <QSize>
#include <QString>

#include <vector>

namespace strobilo::fixtures {

// A film of a motion whose every position is known: a ball thrown across a
// still, textured background, or swinging on a pendulum's thread, shot
// with camera noise and motion blur and compressed with H.264.
struct MotionFilmRecipe {
    enum class Motion { Throw, Pendulum };
    Motion motion = Motion::Throw;
    QSize size{640, 480};
    int recordedFps = 60;  // the rate it was shot at
    int playedFps = 60;    // the rate the film plays; below recordedFps for slow motion
    double seconds = 1.0;  // of motion shown
    double gravity = 9.81;  // m/s^2
    double noise = 3.0;     // camera noise, standard deviation of each channel, in levels
    double exposure = 0.5;  // the part of a frame's time the shutter is open
    int crf = 18;           // x264 quality
};

// What the film shows: per frame the ball's centre in picture pixels (pixel
// (i, j) covering i..i+1, j..j+1), as the mean over the frame's exposure, so
// where its blurred picture is centred; the frames' times in seconds as
// recorded; and how many pixels a metre is.
struct MotionFilmTruth {
    std::vector<QPointF> centres;
    std::vector<double> seconds;
    double pixelsPerMetre = 0;
};

// Writes the film (an MP4) and answers its truth. Throws std::runtime_error
// when the film cannot be written.
MotionFilmTruth writeMotionFilm(const QString &path, const MotionFilmRecipe &recipe);

}  // namespace strobilo::fixtures
