#include "ui/mainwindow/PictureMouse.h"

#include "core/document/Document.h"
#include "ui/common/HandlerGuard.h"
#include "ui/mainwindow/FocusRect.h"
#include "ui/mainwindow/FrozenPicture.h"
#include "ui/mainwindow/VideoPanel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace strobilo {

namespace {

constexpr int MinimumSelection = 12;

// The coordinate of a release, kept at least 12 pixels from the press.
int awayFromPress(int released, int pressed)
{
    const int distance = released - pressed;
    if (distance >= -(MinimumSelection - 1) && distance <= -1)
        return pressed - MinimumSelection;
    if (distance >= 0 && distance <= MinimumSelection - 1)
        return pressed + MinimumSelection;
    return released;
}

IntRect ordered(IntRect rect)
{
    if (rect.left >= rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top >= rect.bottom)
        std::swap(rect.top, rect.bottom);
    return rect;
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
}

void PictureMouse::freezePicture()
{
    copyShownPicture();
    panel_.hide();
    picture_.show();
    if (document_.hasFilm())
        document_.freeze();
}

void PictureMouse::showFrozenFrame(const QImage &frame)
{
    picture_.setPicture(frame.convertToFormat(QImage::Format_RGB32));
    drawnFrame_ = IntRect{};
    redrawSelectionFrame();
}

void PictureMouse::copyShownPicture()
{
    QImage shown = area_.grab(panel_.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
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
    drawSelectionFrame(drawnFrame_);
    drawnFrame_ = fit_.toShown(document_.excerpt());
    drawSelectionFrame(drawnFrame_);
}

void PictureMouse::pressOnPicture(QPoint at)
{
    excerptBeforePress_ = document_.excerpt();
    pressedAt_ = at;
    const QPoint film = fit_.toFilm(at);
    IntRect excerpt = document_.excerpt();
    excerpt.left = film.x();
    excerpt.top = film.y();
    document_.setExcerpt(excerpt);
}

void PictureMouse::moveOnPicture(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, QPoint at)
{
    const Qt::KeyboardModifiers modifierKeys = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    if (buttons != Qt::LeftButton || (keys & modifierKeys))
        return;
    const QPoint film = fit_.toFilm(at);
    IntRect excerpt = document_.excerpt();
    excerpt.right = film.x();
    excerpt.bottom = film.y();
    document_.setExcerpt(excerpt);
    redrawSelectionFrame();
}

void PictureMouse::releaseOnPicture(Qt::MouseButton button, QPoint at)
{
    // A right click that did not drag only asks for the context menu.
    if (button == Qt::RightButton && at == pressedAt_) {
        document_.setExcerpt(excerptBeforePress_);
        return;
    }
    // The smallest excerpt is measured on the screen, as the user sees it.
    const QPoint released(awayFromPress(at.x(), pressedAt_.x()), awayFromPress(at.y(), pressedAt_.y()));
    const QPoint film = fit_.toFilm(released);
    IntRect excerpt = document_.excerpt();
    excerpt.right = film.x();
    excerpt.bottom = film.y();
    document_.setExcerpt(ordered(excerpt));
    redrawSelectionFrame();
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
    if (event.button() == Qt::LeftButton && !captured_)
        captured_ = target;
    if (target == Target::Panel) {
        freezePicture();
        drawnFrame_ = IntRect{};
        selecting_ = true;
    } else if (target == Target::Picture) {
        pressOnPicture(toTarget(target, pos));
    }
}

void PictureMouse::routeMove(const QMouseEvent &event)
{
    const QPoint pos = event.position().toPoint();
    const Target target = captured_ ? *captured_ : targetAt(pos);
    if (target != Target::Picture)
        return;
    moveOnPicture(event.buttons(), event.modifiers(), toTarget(target, pos));
}

void PictureMouse::routeRelease(const QMouseEvent &event)
{
    const QPoint pos = event.position().toPoint();
    const Target target = captured_ ? *captured_ : targetAt(pos);
    const QPoint local = toTarget(target, pos);
    if (event.button() == Qt::LeftButton)
        captured_.reset();
    if (target == Target::Picture)
        releaseOnPicture(event.button(), local);
    if (event.button() == Qt::RightButton && document_.hasFilm())
        emit contextMenuRequested(event.globalPosition().toPoint());
}

bool PictureMouse::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &area_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        runHandler([&] { routePress(*static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::MouseMove:
        runHandler([&] { routeMove(*static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::MouseButtonRelease:
        runHandler([&] { routeRelease(*static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::ContextMenu:
        // A right click in the area opens the menu on its release.
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse;
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace strobilo
