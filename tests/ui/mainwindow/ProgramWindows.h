#pragma once

// The program's windows as main() makes them, for tests that drive the main
// window as the user does: its controls found by their object names, mouse
// input through the window system's path, and message boxes recorded.

#include "core/document/Document.h"
#include "core/measure/MotionMeasurement.h"
#include "player/MediaPlayer.h"
#include "ui/common/MessageBoxes.h"
#include "ui/layout/LayoutDialog.h"
#include "ui/mainwindow/FrozenPicture.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/StatusPanels.h"
#include "ui/mainwindow/TrackBar.h"
#include "ui/mainwindow/VideoPanel.h"
#include "ui/result/ResultWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace strobilo::test {

inline QString fixture(const QString &name)
{
    return QStringLiteral(STROBILO_BINARY_DIR "/fixtures/") + name;
}

struct ProgramWindows {
    MediaPlayer player;
    Document document{player};
    MotionMeasurement measurement{document};
    LayoutDialog layoutDialog;
    ResultWindow resultWindow;
    MainWindow window{document, measurement, layoutDialog, resultWindow};

    // A control of the main window by its object name; a missing one ends
    // the test program, as every test after it would be meaningless.
    template <typename Control>
    Control &find(const char *name) const
    {
        auto *control = window.findChild<Control *>(QString::fromLatin1(name));
        if (!control)
            qFatal("main window has no %s named %s", Control::staticMetaObject.className(), name);
        return *control;
    }

    FrozenPicture &picture() const { return find<FrozenPicture>("Image1"); }
    VideoPanel &panel() const { return find<VideoPanel>("Panel4"); }
    TrackBar &trackBar() const { return find<TrackBar>("TrackBar1"); }
    StatusPanels &statusBar() const { return find<StatusPanels>("StatusBar2"); }
    QTimer &positionTimer() const { return find<QTimer>("Timer1"); }
    QMenu &contextMenu() const { return find<QMenu>("PopupMenu1"); }
    QMenuBar &menuBar() const { return find<QMenuBar>("MainMenu1"); }
    QFileDialog &openDialog() const { return find<QFileDialog>("OpenDialog1"); }
    QAction &action(const char *name) const { return find<QAction>(name); }

    QStringList statusTexts() const
    {
        QStringList texts;
        for (int i = 0; i < statusBar().panelCount(); ++i)
            texts << statusBar().panelText(i);
        return texts;
    }

    bool showAndWait()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Opens a film (a test film by its bare name), which starts playing,
    // and stops it at once.
    bool loadAndStop(const QString &name)
    {
        window.openFilm(QFileInfo(name).isAbsolute() ? name : fixture(name));
        if (!player.isOpen())
            return false;
        action("VideoStop1").trigger();
        return document.state() == RunState::Stopped;
    }
};

// Drives the main window with mouse events that go through the window
// system's path: hit testing, the implicit grab and the key state.
class MouseDriver {
public:
    explicit MouseDriver(MainWindow &window)
        : window_(window)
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
        const QPoint inWindow = window_.centralWidget()->mapTo(&window_, client);
        // Far apart in time, so that no two presses make a double click.
        timestamp_ += 10000;
        qt_handleMouseEvent(window_.windowHandle(), inWindow, window_.mapToGlobal(inWindow), held_, button, type,
                            keys, timestamp_);
        QCoreApplication::processEvents();
    }

    MainWindow &window_;
    Qt::MouseButtons held_;
    int timestamp_ = 0;
};

// Records every message box instead of showing it and answers by its text;
// a box not named in answers gets defaultAnswer.
struct BoxLog {
    QList<ShownBox> shown;
    QString defaultAnswer = QStringLiteral("OK");
    QMap<QString, QString> answers;
    // Called with each box before it is answered.
    std::function<void(const ShownBox &)> onShown;
    ScopedBoxAnswerer answerer{[this](const ShownBox &box) {
        shown << box;
        if (onShown)
            onShown(box);
        return answers.value(box.text, defaultAnswer);
    }};

    QStringList texts() const
    {
        QStringList all;
        for (const ShownBox &box : shown)
            all << box.text;
        return all;
    }
};

// Saves the image the result window shows under the name its save dialog
// proposes, in folder, as a user taking the proposal would; the window
// stays open. Answers where the file is.
inline QString saveShownResultIn(ResultWindow &result, const QString &folder)
{
    auto *saveDialog = result.findChild<QFileDialog *>(QStringLiteral("SaveDialog1"));
    result.setLastSaveFolder(folder);
    QTimer::singleShot(0, saveDialog, [saveDialog] {
        QTRY_VERIFY(QApplication::activeModalWidget() == saveDialog);
        static_cast<QDialog *>(saveDialog)->accept();
    });
    const QString path = QDir(folder).filePath(result.proposedFileName());
    if (!result.saveShownImage())
        return QString();
    return path;
}

// Has the series dialog, as soon as it is open, take its proposal with
// the given format (BMP: 0, PNG: 1), or be cancelled when format is -1.
// Answers the folder the dialog proposed, once it has been open.
inline std::shared_ptr<QString> answerSeriesDialog(QWidget &window, int format = 0)
{
    auto proposed = std::make_shared<QString>();
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, format, proposed] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QStringLiteral("SeriesDialog"))
            return;
        poll->stop();
        poll->deleteLater();
        *proposed = dialog->findChild<QLineEdit *>(QStringLiteral("SeriesFolder"))->text();
        if (format < 0) {
            dialog->reject();
            return;
        }
        dialog->findChild<QComboBox *>(QStringLiteral("SeriesFormat"))->setCurrentIndex(format);
        dialog->accept();
    });
    poll->start(5);
    return proposed;
}

}  // namespace strobilo::test
