#pragma once

#include <QApplication>
#include <QTemporaryDir>

namespace strobilo {

// The application object: title, icon and fonts of the program, and the
// last line of defence that keeps errors out of the event loop.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    // An error that escapes an event's receiver is shown in the error box
    // and the event counts as handled.
    bool notify(QObject *receiver, QEvent *event) override;

private:
    // Qt's file dialogs keep their history in the user's settings; the
    // program reads and stores no configuration, so they get a private,
    // empty place that goes with the process.
    QTemporaryDir privateSettings_;
};

}  // namespace strobilo
