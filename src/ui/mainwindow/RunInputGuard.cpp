/*
 * Filters the window's events for as long as the guard lives, swallowing drags and drops, and
 * close events while refuseClosing_ is set.
 */
#include "ui/mainwindow/RunInputGuard.h"

#include <QEvent>
#include <QWidget>

namespace strobilo {

RunInputGuard::RunInputGuard(QWidget &window)
    : window_(window)
{
    window_.installEventFilter(this);
}

RunInputGuard::~RunInputGuard()
{
    window_.removeEventFilter(this);
}

bool RunInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    case QEvent::Close:
        if (!refuseClosing_)
            break;
        // Swallowing alone is not enough: a close event starts out accepted and would still close
        // the window.
        event->ignore();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace strobilo
