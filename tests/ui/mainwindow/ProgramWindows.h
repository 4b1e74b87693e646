#pragma once

#include "ui/common/MessageBoxes.h"
#include "ui/mainwindow/MainWindow.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

// Drives the main window with mouse events that go through the window
// system's path: hit testing, the implicit grab and the key state.
class MouseDriver {
public:
    explicit MouseDriver(strobilo::MainWindow &form)
        : form_(form)
    {
    }

    void press(Qt::MouseButton button, QPoint client, Qt::KeyboardModifiers keys = {})
    {
        held_ |= button;
        send(QEvent::MouseButtonPress, button, client, keys);
    }
    void move(QPoint client, Qt::KeyboardModifiers keys = {})
    {
        send(QEvent::MouseMove, Qt::NoButton, client, keys);
    }
    void release(Qt::MouseButton button, QPoint client, Qt::KeyboardModifiers keys = {})
    {
        held_ &= ~Qt::MouseButtons(button);
        send(QEvent::MouseButtonRelease, button, client, keys);
    }
    void click(Qt::MouseButton button, QPoint client)
    {
        press(button, client);
        release(button, client);
    }

private:
    void send(QEvent::Type type, Qt::MouseButton button, QPoint client, Qt::KeyboardModifiers keys)
    {
        const QPoint inWindow = form_.centralWidget()->mapTo(&form_, client);
        // Far apart in time, so that no two presses make a double click.
        timestamp_ += 10000;
        qt_handleMouseEvent(form_.windowHandle(), inWindow, form_.mapToGlobal(inWindow), held_, button, type, keys,
                            timestamp_);
        QCoreApplication::processEvents();
    }

    strobilo::MainWindow &form_;
    Qt::MouseButtons held_;
    int timestamp_ = 0;
};

// Records every message box instead of showing it and answers with a
// button chosen beforehand.
struct BoxLog {
    QList<strobilo::ShownBox> shown;
    QString answer = QStringLiteral("OK");
    strobilo::ScopedBoxAnswerer answerer{[this](const strobilo::ShownBox &box) {
        shown << box;
        return answer;
    }};

    QStringList texts() const
    {
        QStringList all;
        for (const strobilo::ShownBox &box : shown)
            all << box.text;
        return all;
    }
};
