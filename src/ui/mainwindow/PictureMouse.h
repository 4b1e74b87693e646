#pragma once

#include "core/Geometry.h"
#include "core/PictureFit.h"

#include <QObject>
#include <QPoint>
#include <QPointF>

#include <optional>

class QImage;
class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace strobilo {

class Document;
class FrozenPicture;
class VideoPanel;

// What the left button does on the frozen picture while a tool wants it, in
// place of the excerpt's gestures. Points are in film pixels, to a fraction
// of one where the picture is zoomed.
class PictureTool {
public:
    virtual bool wantsLeftButton() const = 0;
    virtual void press(QPointF film) = 0;
    virtual void drag(QPointF film) = 0;
    // moved: whether the mouse went far enough to make the press a drag.
    virtual void release(QPointF film, bool moved) = 0;
    // Escape during the drag.
    virtual void cancelDrag() = 0;

protected:
    ~PictureTool() = default;
};

// The mouse on the film area. A press on the running film freezes its
// picture. On the frozen picture the excerpt, which the document keeps in
// film pixels, is an object of its own: a left drag outside it draws a new
// one, inside it moves it, on its edges and corners resizes it. A click
// without a drag, and the right button, leave it as it is. Ctrl + mouse
// wheel zooms the frozen picture about the pointer; the middle button, or
// the left with Space held, drags it around. A tool may take the left
// button on the frozen picture for itself. The film panel
// and the frozen picture take no mouse input themselves: this routes the
// area's events to whichever of the two is shown.
class PictureMouse : public QObject {
    Q_OBJECT
public:
    PictureMouse(Document &document, QWidget &area, VideoPanel &panel, FrozenPicture &picture,
                 QObject *parent = nullptr);

    // Where the film shows in the area; the frozen picture shows unzoomed.
    void setFit(const PictureFit &fit);
    // Where the film shows now, zoomed and moved on the frozen picture.
    const PictureFit &fit() const { return fit_; }
    const PictureFit &unzoomedFit() const { return unzoomedFit_; }

    // A newly loaded film, or none: no frame is drawn until the next freeze.
    void forgetFrame() { selecting_ = false; }
    // Keeps what the panel shows as the frozen picture and tells the document.
    void freezePicture();
    // Freezes as a click on the running film does, the excerpt shown on it.
    void freezeForSelecting();
    // While tool wants the left button, it has it; nullptr for none.
    void setTool(PictureTool *tool) { tool_ = tool; }
    // Shows another frame as the frozen picture, with the excerpt's frame on it.
    void showFrozenFrame(const QImage &frame);

    // Puts back the excerpt a drag under way started from, and ends the
    // drag; false when no drag is under way.
    bool cancelDrag();
    // Moves the excerpt on the frozen picture by film pixels.
    void nudgeExcerpt(int dx, int dy);
    // While Space is held, a left drag moves the zoomed picture.
    void setPanKeyHeld(bool held) { panKeyHeld_ = held; }

signals:
    // A right click in the area, where the context menu belongs.
    void contextMenuRequested(QPoint globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Target { None, Panel, Picture };
    // What a left drag on the frozen picture does.
    enum class Gesture { NewExcerpt, MoveExcerpt, ResizeExcerpt, MovePicture, UseTool };
    // Edges of the excerpt a resize drags.
    enum Edge { LeftEdge = 1, TopEdge = 2, RightEdge = 4, BottomEdge = 8 };

    struct Drag {
        Gesture gesture = Gesture::NewExcerpt;
        int edges = 0;
        QPoint pressedAt;      // on the shown picture
        IntRect excerptBefore;
        bool moved = false;
    };

    Target targetAt(QPoint areaPos) const;
    QPoint toTarget(Target target, QPoint areaPos) const;
    void routePress(const QMouseEvent &event);
    void routeMove(const QMouseEvent &event);
    void routeRelease(const QMouseEvent &event);
    void routeWheel(const QWheelEvent &event);

    Drag dragFrom(QPoint at) const;
    void pressOnPicture(QPoint at);
    void moveOnPicture(QPoint at);
    void releaseOnPicture(QPoint at);
    // The excerpt as drag makes it with the mouse at at.
    IntRect draggedExcerpt(const Drag &drag, QPoint at) const;
    // The film point under the middle of the shown picture's pixel at.
    QPointF filmPointAt(QPoint at) const;
    // Shows the frozen picture where fit says, drawn afresh from the frame.
    void showZoomed(const PictureFit &fit);

    void copyShownPicture();
    void drawSelectionFrame(const IntRect &frame);
    void redrawSelectionFrame();

    Document &document_;
    QWidget &area_;
    VideoPanel &panel_;
    FrozenPicture &picture_;
    PictureFit unzoomedFit_;
    PictureFit fit_;
    bool panKeyHeld_ = false;
    PictureTool *tool_ = nullptr;
    // The selection frame drawn on the frozen picture (in its pixels), and
    // whether a freeze has made the picture ready for one.
    IntRect drawnFrame_;
    bool selecting_ = false;
    // The left drag under way on the frozen picture.
    std::optional<Drag> drag_;
    // The control that holds the mouse while the left button is down
    // (Target::None: the area itself holds it).
    std::optional<Target> captured_;
};

}  // namespace strobilo
