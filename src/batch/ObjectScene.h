#pragma once

#include "batch/CaptureOptions.h"
#include "core/film/FilmFacts.h"
#include "core/overlay/OverlayCapture.h"

#include <QString>

namespace strobilo::batch {

class CommandLine;

// What overlay and track read alike from their command lines for an open
// film: the frames to capture, the excerpt, the threshold and the times.
struct ObjectScene {
    OverlaySettings settings;  // without the picture's own choices
    FrameRange range;          // the scene as given, for the page's header
    CaptureScene scene;
    double recordedRate = 0;   // frames per second as recorded; 0: the film's rate
};

// Raises BadFilm for a film without frames, BadArgument for bad options.
ObjectScene readObjectScene(const CommandLine &line, const FilmFacts &facts, const QString &film);

}  // namespace strobilo::batch
