#pragma once

#include "core/document/Document.h"
#include "core/measure/Motion.h"
#include "core/measure/PositionTracker.h"

#include <QObject>

#include <optional>
#include <vector>

namespace strobilo {

// The measuring of the document's film: its scale, origin and hand-set
// marks, which belong to the film until another is loaded, and the
// positions the last run found. The rows and fits follow from them.
class MotionMeasurement : public QObject {
    Q_OBJECT
public:
    explicit MotionMeasurement(Document &document, QObject *parent = nullptr);

    const std::optional<Scale> &scale() const { return scale_; }
    // Nothing takes the scale away; an unusable one is refused.
    void setScale(const std::optional<Scale> &scale);
    // The origin set, or nothing for the excerpt's lower-left corner.
    const std::optional<QPointF> &origin() const { return origin_; }
    void setOrigin(const std::optional<QPointF> &origin);
    const PositionMarks &marks() const { return marks_; }
    void setMark(int frame, QPointF picture);
    void removeMark(int frame);

    // Measures the document's scene as the overlay would picture it; false
    // when cancelled (the positions found before stay).
    bool measureScene(const Document::BetweenFrames &betweenFrames = {});
    // The stroboscopic picture, measuring on the way.
    std::optional<StripImage> makeOverlay(const Document::BetweenFrames &betweenFrames = {});

    const std::vector<TrackedFrame> &trackedFrames() const { return tracked_; }
    // Whether the positions were found in the scene, excerpt, time lapse
    // and recording rate the document has now.
    bool measuresCurrentScene() const;
    std::optional<Calibration> calibration() const;
    std::vector<MotionRow> rows() const;
    MotionFits fits() const;

signals:
    // Scale, origin, marks or positions changed.
    void changed();

private:
    // What the positions found depend on.
    struct Measured {
        SceneWindow scene;
        IntRect excerpt;
        bool excerptChosen = false;
        int timeLapse = 0;
        double recordingRate = 0;

        friend bool operator==(const Measured &, const Measured &) = default;
    };
    Measured currentScene() const;
    void keepFound(const PositionTracker &tracker);
    PositionTracker newTracker() const;
    void forgetFilm();

    Document &document_;
    std::optional<Scale> scale_;
    std::optional<QPointF> origin_;
    PositionMarks marks_;
    std::vector<TrackedFrame> tracked_;
    std::optional<Measured> measured_;
};

}  // namespace strobilo
