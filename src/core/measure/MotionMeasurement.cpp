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
    document_.setPixelsPerMetre(0);
    origin_.reset();
    marks_.clear();
    tracked_.clear();
    emit changed();
}

void MotionMeasurement::setScale(const std::optional<Scale> &scale)
{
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
    if (marks_.erase(frame) > 0)
        emit changed();
}

PositionTracker MotionMeasurement::newTracker() const
{
    return PositionTracker(document_.excerpt(), [this](int frame) { return document_.sceneTime(frame); });
}

bool MotionMeasurement::measureScene(const Document::BetweenFrames &betweenFrames)
{
    PositionTracker tracker = newTracker();
    if (!document_.findSceneObjects(tracker.listener(), betweenFrames))
        return false;
    tracked_ = tracker.frames();
    trackedExcerpt_ = document_.excerpt();
    emit changed();
    return true;
}

std::optional<StripImage> MotionMeasurement::makeOverlay(const Document::BetweenFrames &betweenFrames)
{
    PositionTracker tracker = newTracker();
    std::optional<StripImage> picture = document_.makeOverlay(betweenFrames, tracker.listener());
    if (picture) {
        tracked_ = tracker.frames();
        trackedExcerpt_ = document_.excerpt();
        emit changed();
    }
    return picture;
}

std::optional<Calibration> MotionMeasurement::calibration() const
{
    if (!scale_)
        return std::nullopt;
    // The corner of the excerpt the positions were found in, or of today's
    // before any were.
    const IntRect &excerpt = tracked_.empty() ? document_.excerpt() : trackedExcerpt_;
    return Calibration(*scale_, origin_.value_or(excerptLowerLeft(excerpt)));
}

std::vector<MotionRow> MotionMeasurement::rows() const
{
    return measureMotion(tracked_, marks_, calibration());
}

MotionFits MotionMeasurement::fits() const
{
    return fitMotion(rows());
}

}  // namespace strobilo
