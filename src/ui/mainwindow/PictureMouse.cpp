/*
 * Takes the film area's mouse events and turns them into freezing, excerpt changes, zooming,
 * panning or tool calls. A position goes from area coordinates to picture pixels in toTarget() and
 * from there to film pixels through fit_. A press fills drag_, moves work out the result afresh
 * from the state saved there, and the release empties it. Gestures only set the document's
 * excerpt; the frame on the picture follows through the excerptChanged signal. That frame is drawn
 * by XOR, so drawnFrame_ must match what the picture holds.
 */
#include "ui/mainwindow/PictureMouse.h"

#include "core/document/Document.h"
#include "core/film/FilmPlayer.h"
#include "ui/common/HandlerGuard.h"
#include "ui/mainwindow/FocusRect.h"
#include "ui/mainwindow/FrozenPicture.h"
#include "ui/mainwindow/VideoPanel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace strobilo {

namespace {

constexpr int MinimumSelection = 12;
// How near an edge of the excerpt a press grabs it, in screen pixels.
constexpr int EdgeReach = 4;
// How far the mouse must go before a press becomes a drag.
constexpr int DragStart = 3;
// Zoom steps per wheel notch, and the most the frozen picture is enlarged:
// some sixteen million screen pixels, which on any film is past one film
// pixel per two screen pixels.
constexpr double ZoomStep = 1.25;
// Zooming scales the whole frame, not just the visible part, so this also bounds memory: about 64
// MB at four bytes per pixel.
constexpr double LargestZoomedArea = 16.0e6;

// The coordinate of a release, kept at least 12 pixels from the press.
int awayFromPress(int released, int pressed)
{
    // With the press at 100, a release at 95 gives 88, one at 100 or 105 gives 112, and one at 88
    // stays. No distance at all counts as going right or down.
    const int distance = released - pressed;
    if (distance >= -(MinimumSelection - 1) && distance <= -1)
        return pressed - MinimumSelection;
    if (distance >= 0 && distance <= MinimumSelection - 1)
        return pressed + MinimumSelection;
    return released;
}

bool withinReach(int a, int b)
{
    return std::abs(a - b) <= EdgeReach;
}

}  // namespace

PictureMouse::PictureMouse(Document &document, QWidget &area, VideoPanel &panel, FrozenPicture &picture,
                           QObject *parent)
    : QObject(parent)
    , document_(document)
    , area_(area)
    , panel_(panel)
    , picture_(picture)
{
    area_.installEventFilter(this);
    connect(&document_, &Document::excerptChanged, this, [this] { redrawSelectionFrame(); });
}

void PictureMouse::setFit(const PictureFit &fit)
{
    unzoomedFit_ = fit;
    fit_ = fit;
}

void PictureMouse::freezePicture()
{
    // A new freeze shows the picture as the panel does.
    if (document_.hasFilm()) {
        fit_ = unzoomedFit_;
        picture_.setGeometry(fit_.shownRect());
    }
    // The copy is scaled to the picture's size, so the geometry must be set first, and it is
    // grabbed from the area, so the panel must still be showing.
    copyShownPicture();
    panel_.hide();
    picture_.show();
    if (document_.hasFilm())
        document_.freeze();
}

void PictureMouse::freezeForSelecting()
{
    freezePicture();
    // The fresh copy carries no frame yet. Keeping the old value would make the next redraw XOR a
    // stray frame onto it instead of erasing one.
    drawnFrame_ = IntRect{};
    selecting_ = true;
    // The excerpt shows at once, ready to be moved or resized.
    if (document_.hasFilm())
        redrawSelectionFrame();
}

void PictureMouse::showFrozenFrame(const QImage &frame)
{
    // Sizes differ only while zoomed. Then the frame passed in is not used: showZoomed() takes the
    // player's current frame, which must already be the one meant.
    if (fit_.shownRect().size() != unzoomedFit_.shownRect().size()) {
        showZoomed(fit_);
        return;
    }
    picture_.setPicture(frame.convertToFormat(QImage::Format_RGB32));
    drawnFrame_ = IntRect{};
    redrawSelectionFrame();
}

bool PictureMouse::cancelDrag()
{
    if (!drag_)
        return false;
    // Emptied before anything is called, so later moves and the release of the same press find no
    // drag and do nothing. A picture move keeps the place it has reached.
    const Drag drag = *std::exchange(drag_, std::nullopt);
    if (drag.gesture == Gesture::UseTool)
        tool_->cancelDrag();
    else
        document_.setExcerpt(drag.excerptBefore);
    return true;
}

void PictureMouse::nudgeExcerpt(int dx, int dy)
{
    IntRect excerpt = document_.excerpt();
    excerpt.left += dx;
    excerpt.right += dx;
    excerpt.top += dy;
    excerpt.bottom += dy;
    document_.setExcerpt(excerpt);
}

void PictureMouse::showZoomed(const PictureFit &fit)
{
    fit_ = fit;
    picture_.setGeometry(fit_.shownRect());
    // Taken from the player each time rather than from the picture shown, so repeated zooming does
    // not pile up scaling losses.
    QImage frame = document_.player().currentFrame();
    // Enlarging repeats film pixels with hard edges, so single ones can be told apart; shrinking
    // averages them.
    if (!frame.isNull() && frame.size() != fit_.shownRect().size())
        frame = frame.scaled(fit_.shownRect().size(), Qt::IgnoreAspectRatio,
                             fit_.shownRect().width() > frame.width() ? Qt::FastTransformation
                                                                      : Qt::SmoothTransformation);
    picture_.setPicture(frame.convertToFormat(QImage::Format_RGB32));
    drawnFrame_ = IntRect{};
    redrawSelectionFrame();
}

void PictureMouse::copyShownPicture()
{
    QImage shown = area_.grab(panel_.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    // The grab can be larger than the widget: at a device pixel ratio of 2, a panel of 400 x 300
    // yields 800 x 600 pixels.
    if (shown.size() != picture_.size())
        shown = shown.scaled(picture_.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    picture_.setPicture(shown);
}

void PictureMouse::drawSelectionFrame(const IntRect &frame)
{
    drawXorFocusRect(picture_.picture(), ordered(frame));
    picture_.pictureChanged();
}

void PictureMouse::redrawSelectionFrame()
{
    if (!selecting_)
        return;
    // Drawing the same frame a second time by XOR restores the pixels beneath it, so this call
    // erases the old frame and the one below draws the new. Code that replaces the picture must
    // therefore empty drawnFrame_ first.
    drawSelectionFrame(drawnFrame_);
    drawnFrame_ = fit_.toShown(document_.excerpt());
    drawSelectionFrame(drawnFrame_);
}

PictureMouse::Drag PictureMouse::dragFrom(QPoint at) const
{
    Drag drag;
    drag.pressedAt = at;
    drag.excerptBefore = document_.excerpt();
    // With the excerpt shown from x = 100 to 200, and y well inside it, a press at 96 to 104 takes
    // the left edge, 150 moves the excerpt and 95 starts a new one. Near a corner one edge of each
    // axis is set, so both follow the mouse.
    const IntRect shown = ordered(fit_.toShown(drag.excerptBefore));
    const bool acrossX = at.x() >= shown.left - EdgeReach && at.x() <= shown.right + EdgeReach;
    const bool acrossY = at.y() >= shown.top - EdgeReach && at.y() <= shown.bottom + EdgeReach;
    if (!acrossX || !acrossY)
        return drag;
    // The nearer edge wins where a thin excerpt brings both within reach.
    if (withinReach(at.x(), shown.left) && std::abs(at.x() - shown.left) <= std::abs(at.x() - shown.right))
        drag.edges |= LeftEdge;
    else if (withinReach(at.x(), shown.right))
        drag.edges |= RightEdge;
    if (withinReach(at.y(), shown.top) && std::abs(at.y() - shown.top) <= std::abs(at.y() - shown.bottom))
        drag.edges |= TopEdge;
    else if (withinReach(at.y(), shown.bottom))
        drag.edges |= BottomEdge;
    drag.gesture = drag.edges ? Gesture::ResizeExcerpt : Gesture::MoveExcerpt;
    return drag;
}

IntRect PictureMouse::draggedExcerpt(const Drag &drag, QPoint at) const
{
    const QPoint from = fit_.toFilm(drag.pressedAt);
    const QPoint to = fit_.toFilm(at);
    // The whole way since the press is applied to the excerpt saved then, so rounding does not add
    // up over many moves. On a picture shown at twice film size, going from 100 to 110 shifts an
    // excerpt of 20 to 80 by 5, to 25 to 85.
    const QPoint by = to - from;
    IntRect excerpt = drag.excerptBefore;
    switch (drag.gesture) {
    case Gesture::NewExcerpt: return IntRect{from.x(), from.y(), to.x(), to.y()};
    case Gesture::MoveExcerpt:
        return IntRect{excerpt.left + by.x(), excerpt.top + by.y(), excerpt.right + by.x(), excerpt.bottom + by.y()};
    case Gesture::MovePicture:
    case Gesture::UseTool: break;
    case Gesture::ResizeExcerpt:
        // The edge flags were found on the ordered excerpt, so they fit only that. An edge pulled
        // past its opposite leaves the result reversed until the release orders it.
        excerpt = ordered(excerpt);
        if (drag.edges & LeftEdge)
            excerpt.left += by.x();
        if (drag.edges & RightEdge)
            excerpt.right += by.x();
        if (drag.edges & TopEdge)
            excerpt.top += by.y();
        if (drag.edges & BottomEdge)
            excerpt.bottom += by.y();
        return excerpt;
    }
    return excerpt;
}

QPointF PictureMouse::filmPointAt(QPoint at) const
{
    return fit_.filmPoint(QPointF(at) + QPointF(0.5, 0.5));
}

void PictureMouse::pressOnPicture(QPoint at)
{
    if (tool_ && tool_->wantsLeftButton()) {
        // From here until the release or cancelDrag() the gesture stays UseTool, and the tool is
        // not asked again whether it wants the button.
        drag_ = Drag{Gesture::UseTool, 0, at, document_.excerpt(), false};
        tool_->press(filmPointAt(at));
        return;
    }
    drag_ = dragFrom(at);
}

void PictureMouse::moveOnPicture(QPoint at)
{
    if (!drag_)
        return;
    if (drag_->gesture == Gesture::MovePicture) {
        // at is on the picture, which moves along: it moves by at's distance
        // from where it was grabbed.
        showZoomed(fit_.moved(at - drag_->pressedAt));
        return;
    }
    // The distance is the sum of both axes: (1, 1) is still a click, (2, 1) a drag. Once moved is
    // set, coming back near the press does not undo it.
    if (!drag_->moved && (at - drag_->pressedAt).manhattanLength() < DragStart)
        return;
    drag_->moved = true;
    if (drag_->gesture == Gesture::UseTool)
        tool_->drag(filmPointAt(at));
    else
        document_.setExcerpt(draggedExcerpt(*drag_, at));
}

void PictureMouse::releaseOnPicture(QPoint at)
{
    if (!drag_)
        return;
    const Drag drag = *std::exchange(drag_, std::nullopt);
    if (drag.gesture == Gesture::MovePicture)
        return;
    // Measured again because the release can lie further away than the last move reported.
    const bool moved = drag.moved || (at - drag.pressedAt).manhattanLength() >= DragStart;
    if (drag.gesture == Gesture::UseTool) {
        tool_->release(filmPointAt(at), moved);
        return;
    }
    // A click without a drag keeps the excerpt the user chose.
    if (!moved)
        return;
    if (drag.gesture != Gesture::NewExcerpt) {
        document_.setExcerpt(ordered(draggedExcerpt(drag, at)));
        return;
    }
    // The smallest new excerpt is measured on the screen, as the user sees it.
    const QPoint released(awayFromPress(at.x(), drag.pressedAt.x()), awayFromPress(at.y(), drag.pressedAt.y()));
    const QPoint from = fit_.toFilm(drag.pressedAt);
    const QPoint to = fit_.toFilm(released);
    document_.setExcerpt(ordered(IntRect{from.x(), from.y(), to.x(), to.y()}));
}

PictureMouse::Target PictureMouse::targetAt(QPoint areaPos) const
{
    // The panel is a window of its own: where it is shown it takes the
    // mouse, or, while switched off, swallows it.
    if (!panel_.isHidden() && panel_.geometry().contains(areaPos))
        return panel_.isEnabled() ? Target::Panel : Target::None;
    if (!picture_.isHidden() && picture_.geometry().contains(areaPos))
        return Target::Picture;
    return Target::None;
}

QPoint PictureMouse::toTarget(Target target, QPoint areaPos) const
{
    switch (target) {
    case Target::Panel: return areaPos - panel_.pos();
    case Target::Picture: return areaPos - picture_.pos();
    case Target::None: break;
    }
    return areaPos;
}

void PictureMouse::routePress(const QMouseEvent &event)
{
    const QPoint pos = event.position().toPoint();
    const Target target = captured_ ? *captured_ : targetAt(pos);
    // Target::None is captured too, so a left press beside the picture cannot turn into a drag
    // when the mouse reaches it. A left press on the panel stays with the panel even after
    // freezing hides it, so the rest of that press draws no excerpt.
    if (event.button() == Qt::LeftButton && !captured_)
        captured_ = target;
    if (target == Target::Panel) {
        freezeForSelecting();
    } else if (target == Target::Picture && event.button() == Qt::MiddleButton && !drag_ && document_.hasFilm()) {
        drag_ = Drag{Gesture::MovePicture, 0, toTarget(target, pos), document_.excerpt(), false};
    } else if (target == Target::Picture && event.button() == Qt::LeftButton) {
        // Space comes before both the tool and the excerpt's gestures.
        if (panKeyHeld_ && document_.hasFilm())
            drag_ = Drag{Gesture::MovePicture, 0, toTarget(target, pos), document_.excerpt(), false};
        else
            pressOnPicture(toTarget(target, pos));
    }
}

void PictureMouse::routeMove(const QMouseEvent &event)
{
    const QPoint pos = event.position().toPoint();
    const Target target = captured_ ? *captured_ : targetAt(pos);
    if (target != Target::Picture || !(event.buttons() & (Qt::LeftButton | Qt::MiddleButton)))
        return;
    moveOnPicture(toTarget(target, pos));
}

void PictureMouse::routeRelease(const QMouseEvent &event)
{
    const QPoint pos = event.position().toPoint();
    const Target target = captured_ ? *captured_ : targetAt(pos);
    const QPoint local = toTarget(target, pos);
    if (event.button() == Qt::LeftButton)
        captured_.reset();
    // Lets the middle button end a picture move without ending an excerpt or tool drag held by the
    // left button.
    const bool endsPictureMove = drag_ && drag_->gesture == Gesture::MovePicture;
    if (target == Target::Picture
        && (event.button() == Qt::LeftButton || (event.button() == Qt::MiddleButton && endsPictureMove)))
        releaseOnPicture(local);
    if (event.button() == Qt::RightButton && document_.hasFilm())
        emit contextMenuRequested(event.globalPosition().toPoint());
}

void PictureMouse::routeWheel(const QWheelEvent &event)
{
    const QPoint pos = event.position().toPoint();
    // Zooming during a drag would change fit_ under pressedAt, which is kept in pixels of the
    // picture as it was shown.
    if (!(event.modifiers() & Qt::ControlModifier) || drag_ || !document_.hasFilm()
        || targetAt(pos) != Target::Picture)
        return;
    // A notch reports 120; finer wheels send less, so 60 zooms by the square root of ZoomStep,
    // about 1.12.
    const double notches = event.angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    const QSize unzoomed = unzoomedFit_.shownRect().size();
    const QSize shown = fit_.shownRect().size();
    double factor = std::pow(ZoomStep, notches);
    // Never smaller than the picture unzoomed, never past the largest area.
    const double largest = std::sqrt(LargestZoomedArea / (double(shown.width()) * shown.height()));
    factor = std::min(factor, largest);
    // Returning to unzoomedFit_ itself also undoes any panning and makes the sizes equal again,
    // which showFrozenFrame() tests for.
    if (shown.width() * factor <= unzoomed.width()) {
        showZoomed(unzoomedFit_);
        return;
    }
    showZoomed(fit_.zoomed(factor, pos));
}

bool PictureMouse::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &area_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this in place of the second press of a quick pair, which would otherwise be lost.
    case QEvent::MouseButtonDblClick:
        runHandler([&] { routePress(*static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::MouseMove:
        runHandler([&] { routeMove(*static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::MouseButtonRelease:
        runHandler([&] { routeRelease(*static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::Wheel:
        runHandler([&] { routeWheel(*static_cast<QWheelEvent *>(event)); });
        return true;
    case QEvent::ContextMenu:
        // A right click in the area opens the menu on its release.
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse;
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace strobilo
