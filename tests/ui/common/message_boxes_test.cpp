/*
 * Checks the boxes the program shows: caption, icon, button order, default and escape button, and
 * the result each answer gives. Tests that need no real window create a BoxLog first; while it
 * lives, askUser, showErrorBox and showMessage are recorded there and get its fixed answer. The
 * two tests with real boxes call whenBoxShows beforehand instead, because the call that opens the
 * box blocks until a key closes it. The last two tests throw from an event and from a guarded
 * handler and look for the error in the log.
 */
#include "ui/common/Application.h"
#include "ui/common/HandlerGuard.h"
#include "ui/common/MessageBoxes.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

using namespace strobilo;

// Both enums are columns of the question table, which needs them as meta types. The macro belongs
// outside any namespace, hence the full names.
Q_DECLARE_METATYPE(strobilo::DialogKind)
Q_DECLARE_METATYPE(strobilo::BoxIcon)

namespace {

// Records every box and answers it with a fixed button.
struct BoxLog {
    QList<ShownBox> shown;
    // Empty until a test sets it. An empty answer counts as the escape button, as
    // answersMapToResults checks.
    QString answer;
    // Declared last, so the list and the answer exist before the callback can run and outlive it.
    // The lambda keeps the address of this log, which therefore has to stay where it was made.
    ScopedBoxAnswerer answerer{[this](const ShownBox &box) {
        shown << box;
        return answer;
    }};
};

class ThrowingObject : public QObject {
public:
    bool event(QEvent *event) override
    {
        // Only QEvent::User throws; other events take the normal path.
        if (event->type() == QEvent::User)
            throw std::runtime_error("Datei kaputt");
        return QObject::event(event);
    }
};

class Trigger : public QObject {
    Q_OBJECT
signals:
    void fired();
};

// Runs `check` on the modal box as soon as it is shown, then presses `key`.
void whenBoxShows(const std::function<void(QMessageBox &)> &check, Qt::Key key)
{
    // The timer fires in the next event loop to run, which is the box's own, so this must be
    // called right before the box opens. The copies in [=] are needed because this function has
    // returned by then.
    QTimer::singleShot(0, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            check(*box);
        else
            QFAIL("no message box shown");
        // A comparison that fails inside check leaves only check, so the key is still sent and the
        // blocked call returns.
        QTest::keyClick(modal, key);
    });
}

QStringList buttonsFromTheLeft(const QMessageBox &box)
{
    QList<QAbstractButton *> buttons = box.buttons();
    // buttons() promises no order on the screen, so the buttons are sorted by their global x. That
    // needs a box already shown and laid out.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton *button : buttons)
        texts << button->text();
    return texts;
}

}  // namespace

class MessageBoxesTest : public QObject {
    Q_OBJECT
private slots:
    void titleComesFromTheProgramName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/strobilo" << "Strobilo";
        QTest::newRow("upper case with extension") << "C:/Programme/STROBILO.EXE" << "Strobilo";
        // The folder goes first, then everything from the first dot: "video.tool.bin" becomes
        // "video" and then "Video".
        QTest::newRow("cut at the first dot") << "/opt/video.tool.bin" << "Video";
        QTest::newRow("mixed case") << "/x/mEinProg" << "Meinprog";
    }
    void titleComesFromTheProgramName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(applicationTitleFor(path), title);
    }

    void questionFollowsTheConventions_data()
    {
        QTest::addColumn<DialogKind>("kind");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<BoxIcon>("icon");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("escapeButton");
        // OK is the default button when there is one, otherwise yes. Escape means cancel when
        // there is one, otherwise no.
        QTest::newRow("yes no") << DialogKind::Confirmation << int(ButtonYes | ButtonNo) << "Bestätigung"
                                << BoxIcon::Question << QStringList{"&Ja", "&Nein"} << "&Ja" << "&Nein";
        QTest::newRow("no ok") << DialogKind::Information << int(ButtonOK | ButtonNo) << "Information"
                               << BoxIcon::Information << QStringList{"&Nein", "OK"} << "OK" << "&Nein";
        // Flags joined with | carry no order, so the order on the screen is fixed: yes, no, OK,
        // cancel.
        QTest::newRow("all four") << DialogKind::Confirmation << int(ButtonCancel | ButtonOK | ButtonNo | ButtonYes)
                                  << "Bestätigung" << BoxIcon::Question
                                  << QStringList{"&Ja", "&Nein", "OK", "Abbrechen"} << "OK" << "Abbrechen";
        QTest::newRow("yes cancel") << DialogKind::Warning << int(ButtonYes | ButtonCancel) << "Warnung"
                                    << BoxIcon::Warning << QStringList{"&Ja", "Abbrechen"} << "&Ja" << "Abbrechen";
    }
    void questionFollowsTheConventions()
    {
        QFETCH(DialogKind, kind);
        QFETCH(int, buttons);
        QFETCH(QString, caption);
        QFETCH(BoxIcon, icon);
        QFETCH(QStringList, order);
        QFETCH(QString, defaultButton);
        QFETCH(QString, escapeButton);
        BoxLog log;
        askUser(QStringLiteral("Frage?"), kind, buttons);
        // A failed comparison returns from the test, so first() is not called on an empty list.
        QCOMPARE(log.shown.size(), 1);
        const ShownBox &box = log.shown.first();
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.text, QStringLiteral("Frage?"));
        QCOMPARE(box.buttons, order);
        QCOMPARE(box.defaultButton, defaultButton);
        QCOMPARE(box.escapeButton, escapeButton);
    }

    void answersMapToResults()
    {
        const int all = ButtonYes | ButtonNo | ButtonOK | ButtonCancel;
        BoxLog log;
        const QList<QPair<QString, int>> cases = {
            {"&Ja", ResultYes}, {"&Nein", ResultNo}, {"OK", ResultOK}, {"Abbrechen", ResultCancel}, {"", ResultCancel}};
        for (const auto &[answer, result] : cases) {
            log.answer = answer;
            QCOMPARE(askUser("?", DialogKind::Confirmation, all), result);
        }
        // Without a cancel button an empty answer falls to no, the escape button of this pair.
        log.answer.clear();
        QCOMPARE(askUser("?", DialogKind::Confirmation, ButtonYes | ButtonNo), int(ResultNo));
    }

    // The code of the last character decides: "/" (0x2F) comes after "." (0x2E) and gets a full
    // stop, "," (0x2C) and "!" (0x21) come before it and do not.
    void errorBoxAppendsAFullStopAfterCharactersSortingAfterIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Druckvorgang läuft" << "Druckvorgang läuft.";
        QTest::newRow("digit") << "Fehler 5" << "Fehler 5.";
        QTest::newRow("full stop") << "Schon zu Ende." << "Schon zu Ende.";
        QTest::newRow("exclamation sorts before") << "Halt!" << "Halt!";
        QTest::newRow("comma sorts before") << "a," << "a,";
        QTest::newRow("slash sorts after") << "a/" << "a/.";
        // There is no last character to look at, and the text stays empty.
        QTest::newRow("empty") << "" << "";
    }
    void errorBoxAppendsAFullStopAfterCharactersSortingAfterIt()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        BoxLog log;
        showErrorBox(text);
        QCOMPARE(log.shown.size(), 1);
        QCOMPARE(log.shown.first().text, shown);
        QCOMPARE(log.shown.first().caption, applicationTitle());
        QCOMPARE(log.shown.first().icon, BoxIcon::Error);
        QCOMPARE(log.shown.first().buttons, QStringList{"OK"});
    }

    void plainMessageHasTitleNoIconAndOk()
    {
        BoxLog log;
        showMessage(QStringLiteral("eins\rzwei"));
        QCOMPARE(log.shown.size(), 1);
        QCOMPARE(log.shown.first().caption, applicationTitle());
        QCOMPARE(log.shown.first().icon, BoxIcon::None);
        QCOMPARE(log.shown.first().buttons, QStringList{"OK"});
        // The log holds the text as it was passed in; the real box below shows the carriage return
        // as a line feed.
        QCOMPARE(log.shown.first().text, QStringLiteral("eins\rzwei"));
    }

    void realQuestionBoxAnswersEscapeAndEnter()
    {
        const auto check = [](QMessageBox &box) {
            QCOMPARE(box.windowTitle(), QStringLiteral("Information"));
            QCOMPARE(box.icon(), QMessageBox::Information);
            // The extra parentheses keep the macro from splitting the list at its comma.
            QCOMPARE(buttonsFromTheLeft(box), (QStringList{"&Nein", "OK"}));
            QCOMPARE(box.defaultButton()->text(), QStringLiteral("OK"));
            QCOMPARE(box.text(), QStringLiteral("Erste Zeile\nZweite Zeile"));
            const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
            // Allows for the rounding when odd sizes are halved: one pixel off in x and one in y
            // still pass.
            QVERIFY2((box.frameGeometry().center() - screenCentre).manhattanLength() <= 2, "box is not centred");
        };
        const QString text = QStringLiteral("Erste Zeile\rZweite Zeile");
        // The timer fires once, so each box needs its own call. Escape presses no here and Return
        // the default button, OK.
        whenBoxShows(check, Qt::Key_Escape);
        QCOMPARE(askUser(text, DialogKind::Information, ButtonNo | ButtonOK), int(ResultNo));
        whenBoxShows(check, Qt::Key_Return);
        QCOMPARE(askUser(text, DialogKind::Information, ButtonNo | ButtonOK), int(ResultOK));
    }

    void realErrorBoxClosesWithItsOnlyButton()
    {
        // Shows that the check ran at all; if no box had opened, its comparisons would simply be
        // missing.
        bool seen = false;
        whenBoxShows([&](QMessageBox &box) {
            seen = true;
            QCOMPARE(box.windowTitle(), applicationTitle());
            QCOMPARE(box.icon(), QMessageBox::Critical);
            QCOMPARE(buttonsFromTheLeft(box), QStringList{"OK"});
            QCOMPARE(box.text(), QStringLiteral("Kein MCI-Gerät geöffnet."));
        }, Qt::Key_Escape);
        showErrorBox(QStringLiteral("Kein MCI-Gerät geöffnet"));
        QVERIFY(seen);
    }

    void errorsEscapingAnEventAreShownAndTheProgramGoesOn()
    {
        BoxLog log;
        ThrowingObject target;
        QEvent event(QEvent::User);
        // sendEvent returns true although event() threw: the error ends in Application and the
        // event counts as handled.
        QVERIFY(QCoreApplication::sendEvent(&target, &event));
        QCOMPARE(log.shown.size(), 1);
        QCOMPARE(log.shown.first().text, QStringLiteral("Datei kaputt."));
        QCOMPARE(log.shown.first().icon, BoxIcon::Error);
    }

    void guardedHandlerEndsAtItsOwnError()
    {
        BoxLog log;
        Trigger trigger;
        int reached = 0;
        connect(&trigger, &Trigger::fired, &trigger, guarded([&] {
            ++reached;
            throw std::out_of_range("Index außerhalb des gültigen Bereichs");
        }));
        // Handlers run in the order they were connected, so this one comes after the throwing one.
        // A count of 2 shows that the signal went on.
        connect(&trigger, &Trigger::fired, &trigger, [&] { ++reached; });
        emit trigger.fired();
        QCOMPARE(reached, 2);
        QCOMPARE(log.shown.size(), 1);
        QCOMPARE(log.shown.first().text, QStringLiteral("Index außerhalb des gültigen Bereichs."));
    }
};

int main(int argc, char *argv[])
{
    // QTEST_MAIN would create a plain QApplication, which does not turn errors thrown from events
    // into boxes.
    Application app(argc, argv);
    MessageBoxesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "message_boxes_test.moc"
