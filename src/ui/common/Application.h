#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTranslator>

namespace strobilo {

// The application object: title, icon and fonts of the program, Qt's own
// dialogs in the program's language, and the last line of defence that
// keeps errors out of the event loop.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // An error that escapes an event's receiver is shown in the error box
    // and the event counts as handled.
    bool notify(QObject *receiver, QEvent *event) override;

private:
    // Qt's file dialogs keep their history in the user's settings; the
    // program reads and stores no configuration, so they get a private,
    // empty place that goes with the process.
    QTemporaryDir privateSettings_;
    // The program speaks German, so Qt's own dialogs (files, colours,
    // printing) do too, whatever the system's language.
    QTranslator qtTexts_;
};

}  // namespace strobilo
