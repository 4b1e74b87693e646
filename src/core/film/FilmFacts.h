#pragma once

#include <QSize>

namespace strobilo {

// What opening a film tells about it. Frames are numbered 0..frames on one
// grid; position `frames` is the end position, where the film has played
// out and its last picture is shown.
struct FilmFacts {
    int frames = 0;
    int lengthMs = 0;
    double framesPerSecond = 0;
    int width = 0;   // the upright picture's size
    int height = 0;
    // The rate the film was recorded at, where it names one (slow motion
    // plays recorded frames at a lower rate); 0 when it names none.
    double captureFramesPerSecond = 0;
    // The pictures come at no steady rate: framesPerSecond is their average,
    // and each frame has its own time.
    bool variableRate = false;

    QSize size() const { return QSize(width, height); }
    double recordingRate() const { return captureFramesPerSecond > 0 ? captureFramesPerSecond : framesPerSecond; }

    friend bool operator==(const FilmFacts &, const FilmFacts &) = default;
};

}  // namespace strobilo
