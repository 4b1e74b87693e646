/*
 * Turns the options for finding a moving object into capture settings and a scene, checked against
 * an open film. The film must come first, since its length and picture size are the limits for the
 * scene and the excerpt, and its facts supply what the options leave out.
 */
#include "batch/ObjectScene.h"

#include "batch/CaptureOptions.h"
#include "batch/CommandLine.h"

#include <QRect>

namespace strobilo::batch {

ObjectScene readObjectScene(const CommandLine &line, const FilmFacts &facts, const QString &film)
{
    const QRect picture(QPoint(0, 0), facts.size());
    if (facts.frames <= 0 || facts.lengthMs <= 0 || picture.isEmpty())
        throw BadFilm(QStringLiteral("%1 has no video frames").arg(film));
    ObjectScene read;
    OverlaySettings &settings = read.settings;
    if (const auto text = line.value(QStringLiteral("time-lapse")))
        settings.timeLapse = parseTimeLapse(*text);
    settings.threshold = integerOption(line, "threshold", 0, 0, 765);
    const auto captureFps = line.value(QStringLiteral("capture-fps"));
    read.recordedRate = captureFps ? parseCaptureFps(*captureFps) : facts.captureFramesPerSecond;
    // Without --scene the whole film is taken: 250 frames give 0:250.
    FrameRange range{0, facts.frames};
    if (const auto scene = line.value(QStringLiteral("scene")))
        range = parseScene(*scene, facts.frames);
    settings.sourceRect = IntRect{0, 0, picture.width(), picture.height()};
    if (const auto text = line.value(QStringLiteral("excerpt")))
        settings.sourceRect = parseExcerpt(*text, picture.width(), picture.height());
    // Has to follow the time lapse and the recorded rate, as it is worked out from both.
    settings.timeStep = stampStep(settings.timeLapse, facts.lengthMs, facts.frames, read.recordedRate);
    read.range = range;
    read.scene = captureScene(range.start, range.end, facts.frames);
    return read;
}

}  // namespace strobilo::batch
