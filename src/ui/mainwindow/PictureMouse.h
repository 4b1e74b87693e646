#pragma once

#include "core/Geometry.h"
#include "core/PictureFit.h"

#include <QObject>
#include <QPoint>

#include <optional>

class QImage;
class QMouseEvent;
class QWidget;

namespace strobilo {

class Document;
class FrozenPicture;
class VideoPanel;

// The mouse on the film area. A press on the running film freezes its
// picture; on the frozen picture the left button drags the excerpt, which
// the document keeps in film pixels while the frame shows it on the screen.
// The film panel and the frozen picture take no mouse input themselves:
// this routes the area's events to whichever of the two is shown.
class PictureMouse : public QObject {
    Q_OBJECT
public:
    PictureMouse(Document &document, QWidget &area, VideoPanel &panel, FrozenPicture &picture,
                 QObject *parent = nullptr);

    // Where the film shows in the area.
    void setFit(const PictureFit &fit) { fit_ = fit; }
    const PictureFit &fit() const { return fit_; }

    // A newly loaded film, or none: no frame is drawn until the next freeze.
    void forgetFrame() { selecting_ = false; }
    // Keeps what the panel shows as the frozen picture and tells the document.
    void freezePicture();
    // Shows another frame as the frozen picture, with the excerpt's frame on it.
    void showFrozenFrame(const QImage &frame);

signals:
    // A right click in the area, where the context menu belongs.
    void contextMenuRequested(QPoint globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Target { None, Panel, Picture };

    Target targetAt(QPoint areaPos) const;
    QPoint toTarget(Target target, QPoint areaPos) const;
    void routePress(const QMouseEvent &event);
    void routeMove(const QMouseEvent &event);
    void routeRelease(const QMouseEvent &event);

    void pressOnPicture(QPoint at);
    void moveOnPicture(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, QPoint at);
    void releaseOnPicture(Qt::MouseButton button, QPoint at);

    void copyShownPicture();
    void drawSelectionFrame(const IntRect &frame);
    void redrawSelectionFrame();

    Document &document_;
    QWidget &area_;
    VideoPanel &panel_;
    FrozenPicture &picture_;
    PictureFit fit_;
    // The selection frame drawn on the frozen picture (in its pixels), and
    // whether a freeze has made the picture ready for one.
    IntRect drawnFrame_;
    bool selecting_ = false;
    // The excerpt before a press on the picture, for a right click that
    // only opens the context menu, and where the press was on the picture.
    IntRect excerptBeforePress_;
    QPoint pressedAt_;
    // The control that holds the mouse while the left button is down
    // (Target::None: the area itself holds it).
    std::optional<Target> captured_;
};

}  // namespace strobilo
