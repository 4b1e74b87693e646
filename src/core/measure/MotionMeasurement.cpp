/*
 * Keeps the scale, origin and marks set by the user beside the positions from the last completed
 * tracking run. measureScene and makeOverlay each send a fresh tracker through the document and
 * store its frames only on success. Metres, rows and fits are not stored but worked out on request
 * from the current state. Changes are announced through changed(), and a new film clears
 * everything.
 */
#include "core/measure/MotionMeasurement.h"

#include <stdexcept>

namespace strobilo {

MotionMeasurement::MotionMeasurement(Document &document, QObject *parent)
    : QObject(parent)
    , document_(document)
{
    connect(&document_, &Document::filmChanged, this, &MotionMeasurement::forgetFilm);
}

void MotionMeasurement::forgetFilm()
{
    scale_.reset();
    // The document is told the scale separately, with 0 for none, so it has to be reset together
    // with scale_.
    document_.setPixelsPerMetre(0);
    origin_.reset();
    marks_.clear();
    tracked_.clear();
    measured_.reset();
    emit changed();
}

void MotionMeasurement::setScale(const std::optional<Scale> &scale)
{
    // Checked before anything is stored, so a refused scale leaves the old one in force and
    // calibration() can rely on scale_ being usable.
    if (scale && !scale->usable())
        throw std::invalid_argument("a scale needs two different points and a length above 0");
    scale_ = scale;
    document_.setPixelsPerMetre(scale_ ? scale_->pixelsPerMetre() : 0);
    emit changed();
}

void MotionMeasurement::setOrigin(const std::optional<QPointF> &origin)
{
    origin_ = origin;
    emit changed();
}

void MotionMeasurement::setMark(int frame, QPointF picture)
{
    marks_[frame] = picture;
    emit changed();
}

void MotionMeasurement::removeMark(int frame)
{
    // Removing a mark that does not exist changes nothing and sends no signal.
    if (marks_.erase(frame) > 0)
        emit changed();
}

PositionTracker MotionMeasurement::newTracker() const
{
    // The function given to the tracker refers to this object, so the tracker must not be used
    // after it is gone.
    return PositionTracker(document_.excerpt(), [this](int frame) { return document_.sceneTime(frame); });
}

bool MotionMeasurement::measureScene(const Document::BetweenFrames &betweenFrames)
{
    PositionTracker tracker = newTracker();
    // The tracker is local, so a run that does not complete leaves the earlier positions as they
    // were.
    if (!document_.findSceneObjects(tracker.listener(), betweenFrames))
        return false;
    keepFound(tracker);
    return true;
}

std::optional<StripImage> MotionMeasurement::makeOverlay(const Document::BetweenFrames &betweenFrames)
{
    PositionTracker tracker = newTracker();
    std::optional<StripImage> picture = document_.makeOverlay(betweenFrames, tracker.listener());
    if (picture)
        keepFound(tracker);
    return picture;
}

MotionMeasurement::Measured MotionMeasurement::currentScene() const
{
    // These values are compared as a whole in measuresCurrentScene, so a change in one of them
    // marks the stored positions as belonging to another scene.
    return Measured{document_.scene(), document_.excerpt(), document_.excerptChosen(),
                    document_.layoutSettings().timeLapse, document_.recordingRate()};
}

void MotionMeasurement::keepFound(const PositionTracker &tracker)
{
    tracked_ = tracker.frames();
    // Stored together with the frames and before the signal, so listeners find positions and scene
    // in agreement.
    measured_ = currentScene();
    emit changed();
}

bool MotionMeasurement::measuresCurrentScene() const
{
    return measured_ && *measured_ == currentScene();
}

std::optional<Calibration> MotionMeasurement::calibration() const
{
    if (!scale_)
        return std::nullopt;
    // The corner of the excerpt the positions were found in, or of today's
    // before any were.
    const IntRect &excerpt = measured_ ? measured_->excerpt : document_.excerpt();
    // An origin set by the user wins over the corner. Because the measured excerpt is used,
    // choosing another one later does not shift metres already measured.
    return Calibration(*scale_, origin_.value_or(excerptLowerLeft(excerpt)));
}

std::vector<MotionRow> MotionMeasurement::rows() const
{
    // Worked out anew on each call, so a changed mark, scale or origin takes effect without
    // tracking again.
    return measureMotion(tracked_, marks_, calibration());
}

MotionFits MotionMeasurement::fits() const
{
    return fitMotion(rows());
}

}  // namespace strobilo
