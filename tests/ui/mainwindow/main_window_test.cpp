#include "MainWindowDriver.h"

#include "ui/common/MessageBoxes.h"
#include "ui/layout/layout.h"
#include "ui/mainwindow/FocusRect.h"
#include "ui/mainwindow/FrozenPicture.h"
#include "ui/mainwindow/StatusPanels.h"
#include "ui/mainwindow/TrackBar.h"
#include "ui/mainwindow/VideoPanel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <memory>

using namespace strobilo;

Q_DECLARE_METATYPE(strobilo::IntRect)

namespace {

const QColor Placeholder(255, 204, 204);

QStringList statusTexts(const MainWindow &form)
{
    QStringList texts;
    for (int i = 0; i < form.StatusBar2->panelCount(); ++i)
        texts << form.StatusBar2->panelText(i);
    return texts;
}

QString describe(const IntRect &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> form;
    std::unique_ptr<MouseDriver> mouse;

    // The film area as after loading a film of that size at that place.
    void placeImage(QRect where)
    {
        form->Image1->setGeometry(where);
    }

    // Freezes with a left click on the panel and returns the frozen picture.
    QImage freezeAt(QPoint client)
    {
        mouse->click(Qt::LeftButton, client);
        return form->Image1->picture();
    }

private slots:
    void init()
    {
        form = std::make_unique<MainWindow>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        mouse = std::make_unique<MouseDriver>(*form);
    }

    void cleanup()
    {
        mouse.reset();
        form.reset();
    }

    void startsAsDesigned()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("Strobilo"));
        QCOMPARE(form->centralWidget()->size(), QSize(640, 526));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);

        QCOMPARE(form->Image1->geometry(), QRect(0, 30, 105, 41));
        QVERIFY(!form->Image1->isHidden());
        QVERIFY(form->Image1->picture().isNull());
        QCOMPARE(form->StatusBar2->geometry(), QRect(0, 507, 640, 19));
        QCOMPARE(form->TrackBar1->geometry(), QRect(0, 480, 640, 30));
        QCOMPARE(form->Panel4->geometry(), QRect(0, 0, 640, 480));
        QCOMPARE(form->Panel4->caption(), QStringLiteral("kein Film geladen"));
        QCOMPARE(form->Panel4->palette().color(QPalette::Window), Placeholder);
        QVERIFY(form->Panel4->isEnabled());

        // The panel lies above the picture, which lies beneath every control.
        const QObjectList stack = form->centralWidget()->children();
        QVERIFY(stack.indexOf(form->Panel4) > stack.indexOf(form->Image1));

        QVERIFY(!form->TrackBar1->isEnabled());
        QCOMPARE(form->TrackBar1->minimum(), 0);
        QCOMPARE(form->TrackBar1->maximum(), 10);
        QCOMPARE(form->TrackBar1->position(), 0);
        QCOMPARE(form->TrackBar1->tickInterval(), 1);
        QCOMPARE(form->TrackBar1->selectionStart(), 0);
        QCOMPARE(form->TrackBar1->selectionEnd(), 0);
        QCOMPARE(form->TrackBar1->singleStep(), 10);
        QCOMPARE(form->TrackBar1->pageStep(), 20);
        QCOMPARE(form->TrackBar1->tickPosition(), QSlider::TicksBelow);

        QCOMPARE(statusTexts(*form),
                 (QStringList{"x1", "y1", "x2", "y2", "Szenenanfang", "Szenenende", "akt. Position"}));
        int widths = 0;
        const QList<int> expectedWidths = {70, 70, 70, 70, 120, 120, 120};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(form->StatusBar2->panelWidth(i), expectedWidths[i]);
            widths += form->StatusBar2->panelWidth(i);
        }
        QCOMPARE(widths, 640);

        QCOMPARE(form->Timer1->interval(), 100);
        QVERIFY(!form->Timer1->isActive());
        QVERIFY(!form->popupOnRightClick());
        QVERIFY(form->acceptDrops());

        TLayoutSettings expected = defaultLayoutSettings();
        QCOMPARE(form->LayoutSettings, expected);
        QCOMPARE(form->LayoutSettings.LabelWidth, 0);
        QCOMPARE(form->LayoutSettings.LabelHeight, 0);
        QVERIFY(!form->Busy);
        QVERIFY(!form->Selecting);
    }

    void windowIsCentredOnTheScreen()
    {
        const QPoint screenCentre = form->screen()->geometry().center();
        QVERIFY((form->frameGeometry().center() - screenCentre).manhattanLength() <= 2);
    }

    void menusAsDesigned()
    {
        struct Item {
            QAction *action;
            const char *caption;
            bool enabled;
        };
        const QList<Item> bar = {
            {form->Videoladen1, "La&den", true},  {form->VideoStart1, "St&art", false},
            {form->VideoStop1, "St&op", false},   {form->SelStart1, "&Beginn", false},
            {form->SelEnd1, "&Ende", false},      {form->Layout1, "&Layout", true},
            {form->Dateischreiben1, "&Streifen", false}, {form->Drucken1, "Druc&k", true},
            {form->Beenden1, "&Quit", true},      {form->Hilfe1, "&Hilfe", true},
        };
        const QList<QAction *> onTheBar = form->MainMenu1->actions();
        QCOMPARE(onTheBar.size(), bar.size());
        for (int i = 0; i < bar.size(); ++i) {
            QCOMPARE(onTheBar[i], bar[i].action);
            QCOMPARE(bar[i].action->text(), QString::fromUtf8(bar[i].caption));
            QCOMPARE(bar[i].action->isEnabled(), bar[i].enabled);
            QVERIFY(!bar[i].action->menu());
            QVERIFY(bar[i].action->shortcut().isEmpty());
            QCOMPARE(bar[i].action->icon().availableSizes().value(0), QSize(14, 14));
        }
        // Glyph and caption both fit: the bar stays a single row.
        QCOMPARE(form->MainMenu1->actionGeometry(form->Hilfe1).top(), form->MainMenu1->actionGeometry(form->Videoladen1).top());

        const QList<QAction *> popup = form->PopupMenu1->actions();
        QCOMPARE(popup, (QList<QAction *>{form->AusschnittAnfangsetzen1, form->AusschnittEndesetzen1, form->Abbruch1}));
        QCOMPARE(form->AusschnittAnfangsetzen1->text(), QStringLiteral("Ausschnitt-Anfang setzen"));
        QCOMPARE(form->AusschnittEndesetzen1->text(), QStringLiteral("Ausschnitt-Ende setzen"));
        QCOMPARE(form->Abbruch1->text(), QStringLiteral("Abbruch"));
    }

    void rightClickOpensNoMenuBeforeALoad()
    {
        mouse->click(Qt::RightButton, QPoint(300, 200));
        QVERIFY(!form->PopupMenu1->isVisible());
        mouse->click(Qt::RightButton, QPoint(300, 515));
        QVERIFY(!form->PopupMenu1->isVisible());
    }

    void enableButtonsSwitchesItsTargets_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("on");
        QTest::newRow("playback off") << 1 << false;
        QTest::newRow("playback on") << 1 << true;
        QTest::newRow("run off") << 2 << false;
        QTest::newRow("run on") << 2 << true;
        QTest::newRow("other mode off acts as 2") << 0 << false;
        QTest::newRow("other mode on acts as 2") << 7 << true;
    }
    void enableButtonsSwitchesItsTargets()
    {
        QFETCH(int, mode);
        QFETCH(bool, on);
        // Start from the opposite of the requested state everywhere.
        const QList<QAction *> fullSet = {form->Videoladen1, form->VideoStart1, form->Dateischreiben1,
                                          form->Layout1, form->SelStart1, form->SelEnd1, form->VideoStop1};
        for (QAction *a : fullSet)
            a->setEnabled(!on);
        form->TrackBar1->setEnabled(!on);
        form->Panel4->setEnabled(!on);
        form->Busy = on;

        form->EnableButtons(mode, on);

        QCOMPARE(form->Videoladen1->isEnabled(), on);
        QCOMPARE(form->VideoStart1->isEnabled(), on);
        QCOMPARE(form->Dateischreiben1->isEnabled(), on);
        QCOMPARE(form->TrackBar1->isEnabled(), on);
        QCOMPARE(form->Panel4->isEnabled(), on);
        const bool fullSetSwitched = mode != 1;
        const bool restOfSet = fullSetSwitched ? on : !on;
        QCOMPARE(form->Layout1->isEnabled(), restOfSet);
        QCOMPARE(form->SelStart1->isEnabled(), restOfSet);
        QCOMPARE(form->SelEnd1->isEnabled(), restOfSet);
        QCOMPARE(form->VideoStop1->isEnabled(), restOfSet);
        QCOMPARE(form->Busy, fullSetSwitched ? !on : on);
        for (QAction *never : {form->Drucken1, form->Beenden1, form->Hilfe1, form->AusschnittAnfangsetzen1,
                               form->AusschnittEndesetzen1, form->Abbruch1})
            QVERIFY(never->isEnabled());
    }

    void switchedOffPanelTakesNoMouse()
    {
        form->EnableButtons(1, false);
        mouse->click(Qt::LeftButton, QPoint(300, 200));
        QVERIFY(!form->Panel4->isHidden());
        QVERIFY(!form->Selecting);
        QVERIFY(form->Image1->picture().isNull());
    }

    void everyWayOfClosingAsksFirst_data()
    {
        QTest::addColumn<bool>("throughQuit");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("close box, Nein") << false << "&Nein" << false;
        QTest::newRow("close box, closed question") << false << "" << false;
        QTest::newRow("close box, OK") << false << "OK" << true;
        QTest::newRow("Quit, Nein") << true << "&Nein" << false;
        QTest::newRow("Quit, OK") << true << "OK" << true;
    }
    void everyWayOfClosingAsksFirst()
    {
        QFETCH(bool, throughQuit);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        BoxLog log;
        log.answer = answer;
        if (throughQuit)
            form->Beenden1->trigger();
        else
            form->close();
        QCOMPARE(log.shown.size(), 1);
        const ShownBox &box = log.shown.first();
        QCOMPARE(box.caption, QStringLiteral("Information"));
        QCOMPARE(box.icon, BoxIcon::Information);
        QCOMPARE(box.text, QStringLiteral("Soll das Progamm beendet werden?"));
        QCOMPARE(box.buttons, (QStringList{"&Nein", "OK"}));
        QCOMPARE(box.defaultButton, QStringLiteral("OK"));
        QCOMPARE(box.escapeButton, QStringLiteral("&Nein"));
        QCOMPARE(form->isVisible(), !closes);
    }

    void closeQuestionAnswersEnterAndEscapeOnTheRealBox()
    {
        for (const auto &[key, closes] : {std::pair{Qt::Key_Escape, false}, std::pair{Qt::Key_Return, true}}) {
            QTimer::singleShot(0, [key = key] {
                QWidget *box = QApplication::activeModalWidget();
                QVERIFY(box);
                QTest::keyClick(box, key);
            });
            form->close();
            QCOMPARE(form->isVisible(), !closes);
        }
    }

    void helpShowsTheShortGuide()
    {
        BoxLog log;
        form->Hilfe1->trigger();
        QCOMPARE(log.shown.size(), 1);
        const ShownBox &box = log.shown.first();
        QCOMPARE(box.caption, applicationTitle());
        QCOMPARE(box.icon, BoxIcon::None);
        QCOMPARE(box.buttons, QStringList{"OK"});
        QVERIFY(!box.text.contains(QLatin1Char('\n')));
        const QStringList lines = box.text.split(QLatin1Char('\r'));
        QCOMPARE(lines.size(), 23);
        QCOMPARE(lines[0], QStringLiteral("K u r z a n l e i t u n g :"));
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines[3], QStringLiteral("Wahlweise kann auch per \"Drag and Drop\" eine Videodatei in das"));
        QCOMPARE(lines[15], QStringLiteral("Vorgabe für den Bildnamen ist \"serie.bmp\" (kann geändert werden)."));
        QCOMPARE(lines[16], QStringLiteral("Hinweis: je nach Datenquelle kann es sein, daß jeweils zwei oder"));
        QCOMPARE(lines[18], QStringLiteral("\"Zeitraffer\" im Layout-Menu entsprechend zu erhöhen."));
        QCOMPARE(lines[22], QStringLiteral("Videobild auf dem Standarddrucker ausgedruckt."));
    }

    void layoutShowsTheDialogOnceAndBringsItToTheFront()
    {
        TOKBottomDlg dialog(form->LayoutSettings);
        form->setLayoutDialog(&dialog);
        QVERIFY(!dialog.isVisible());
        form->Layout1->trigger();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isModal());
        form->Layout1->trigger();
        QVERIFY(dialog.isVisible());
        // Switched off during a run, the command leaves an open dialog open.
        form->EnableButtons(2, false);
        QVERIFY(dialog.isVisible());
        dialog.hide();
    }

    void pressOnThePlaceholderFreezesItShrunk()
    {
        mouse->press(Qt::LeftButton, QPoint(320, 240));
        QVERIFY(form->Panel4->isHidden());
        QVERIFY(!form->Image1->isHidden());
        QVERIFY(form->Selecting);
        QCOMPARE(form->PrevSelection, IntRect{});
        const QImage frozen = form->Image1->picture();
        QCOMPARE(frozen.size(), QSize(105, 41));
        QCOMPARE(frozen.pixelColor(52, 10), Placeholder);
        mouse->release(Qt::LeftButton, QPoint(320, 240));
        QCOMPARE(form->Image1->picture().size(), QSize(105, 41));
        // The placeholder stays hidden until a film is loaded.
        mouse->click(Qt::LeftButton, QPoint(320, 240));
        QVERIFY(form->Panel4->isHidden());
    }

    void anyButtonOnThePanelFreezes()
    {
        mouse->press(Qt::RightButton, QPoint(100, 100));
        QVERIFY(form->Panel4->isHidden());
        QVERIFY(form->Selecting);
        mouse->release(Qt::RightButton, QPoint(100, 100));
        QVERIFY(!form->PopupMenu1->isVisible());
    }

    void leftPressOnThePanelKeepsTheMouseUntilReleased()
    {
        placeImage(QRect(0, 0, 640, 480));
        const IntRect before = form->Selection;
        mouse->press(Qt::LeftButton, QPoint(100, 100));
        const QImage frozen = form->Image1->picture();
        mouse->move(QPoint(200, 200));
        mouse->release(Qt::LeftButton, QPoint(200, 200));
        QCOMPARE(form->Selection, before);
        QCOMPARE(statusTexts(*form).mid(0, 4), (QStringList{"x1", "y1", "x2", "y2"}));
        // The release inside the panel's area is a click that copies again,
        // which, over the picture at the panel's place, gives the same picture.
        QCOMPARE(form->Image1->picture(), frozen);
    }

    void dragOnTheFrozenPictureSetsTheSelection_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<IntRect>("selection");
        QTest::addColumn<QStringList>("panels");
        QTest::newRow("click without moving")
            << QPoint(50, 60) << QPoint(50, 60) << QPoint(50, 60) << IntRect{50, 60, 62, 72}
            << QStringList{"x1:  50", "y1:  60", "x2:  62", "y2:  72"};
        QTest::newRow("short release to the left")
            << QPoint(100, 100) << QPoint(97, 110) << QPoint(95, 120) << IntRect{88, 100, 100, 120}
            << QStringList{"x1:  88", "y1: 100", "x2: 100", "y2: 120"};
        QTest::newRow("up and left is ordered")
            << QPoint(200, 150) << QPoint(150, 100) << QPoint(100, 50) << IntRect{100, 50, 200, 150}
            << QStringList{"x1: 100", "y1:  50", "x2: 200", "y2: 150"};
        QTest::newRow("exactly twelve is kept")
            << QPoint(10, 10) << QPoint(20, 30) << QPoint(22, 40) << IntRect{10, 10, 22, 40}
            << QStringList{"x1:  10", "y1:  10", "x2:  22", "y2:  40"};
        QTest::newRow("eleven up is pushed to twelve")
            << QPoint(30, 80) << QPoint(60, 70) << QPoint(90, 69) << IntRect{30, 68, 90, 80}
            << QStringList{"x1:  30", "y1:  68", "x2:  90", "y2:  80"};
        QTest::newRow("leaving the picture keeps outside coordinates")
            << QPoint(10, 10) << QPoint(-20, 5) << QPoint(-40, -25) << IntRect{-40, -25, 10, 10}
            << QStringList{"x1: -40", "y1: -25", "x2:  10", "y2:  10"};
        QTest::newRow("beyond the right edge")
            << QPoint(300, 200) << QPoint(400, 230) << QPoint(500, 260) << IntRect{300, 200, 500, 260}
            << QStringList{"x1: 300", "y1: 200", "x2: 500", "y2: 260"};
    }
    void dragOnTheFrozenPictureSetsTheSelection()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, moveTo);
        QFETCH(QPoint, release);
        QFETCH(IntRect, selection);
        QFETCH(QStringList, panels);
        const QPoint origin(160, 120);
        placeImage(QRect(origin, QSize(320, 240)));
        form->Panel4->setGeometry(QRect(origin, QSize(320, 240)));
        const QImage frozen = freezeAt(origin + QPoint(5, 5));

        mouse->press(Qt::LeftButton, origin + press);
        mouse->move(origin + moveTo);
        mouse->release(Qt::LeftButton, origin + release);

        QVERIFY2(form->Selection == selection, qPrintable(describe(form->Selection)));
        QCOMPARE(statusTexts(*form).mid(0, 4), panels);
        QCOMPARE(form->PrevSelection, selection);
        // Only the final rectangle is left on the picture.
        QImage expected = frozen;
        drawXorFocusRect(expected, selection);
        QCOMPARE(form->Image1->picture(), expected);
    }

    void movesWithOtherKeysOrButtonsDrawNothing()
    {
        placeImage(QRect(0, 0, 640, 480));
        const QImage frozen = freezeAt(QPoint(5, 5));
        mouse->press(Qt::LeftButton, QPoint(10, 10));
        mouse->move(QPoint(100, 100));
        const IntRect afterPlainMove = form->Selection;
        const QImage drawn = form->Image1->picture();
        QVERIFY(drawn != frozen);

        for (Qt::KeyboardModifier key : {Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier}) {
            mouse->move(QPoint(200, 150), key);
            QCOMPARE(form->Selection, afterPlainMove);
            QCOMPARE(form->Image1->picture(), drawn);
        }
        // Pressed where the mouse already is, so no move comes first.
        mouse->press(Qt::RightButton, QPoint(200, 150));
        QCOMPARE(form->Selection.left, 200);
        mouse->move(QPoint(250, 250));
        QCOMPARE(form->Selection.right, afterPlainMove.right);
        QCOMPARE(form->Image1->picture(), drawn);
        // The left button still holds the mouse: the right release reaches the
        // picture too and finishes a selection from the right press.
        mouse->release(Qt::RightButton, QPoint(260, 270));
        QCOMPARE(form->Selection, (IntRect{200, 150, 260, 270}));
        mouse->release(Qt::LeftButton, QPoint(300, 300), Qt::ShiftModifier);
        QCOMPARE(form->Selection, (IntRect{200, 150, 300, 300}));
    }

    void rightButtonSelectsWithoutDrawingWhileMoving()
    {
        placeImage(QRect(100, 50, 320, 240));
        form->Panel4->setGeometry(QRect(100, 50, 320, 240));
        const QImage frozen = freezeAt(QPoint(150, 100));
        mouse->press(Qt::RightButton, QPoint(140, 90));
        mouse->move(QPoint(200, 150));
        QCOMPARE(form->Image1->picture(), frozen);
        mouse->release(Qt::RightButton, QPoint(145, 95));
        QCOMPARE(form->Selection, (IntRect{40, 40, 52, 52}));

        // A right release outside the picture does not reach it.
        mouse->press(Qt::RightButton, QPoint(120, 70));
        mouse->release(Qt::RightButton, QPoint(600, 400));
        QCOMPARE(form->Selection, (IntRect{20, 20, 52, 52}));
        QVERIFY(!form->PopupMenu1->isVisible());
    }

    void withoutAFreezeByThePanelDragsDrawNothing()
    {
        placeImage(QRect(0, 0, 640, 480));
        const QImage frozen = freezeAt(QPoint(5, 5));
        form->Selecting = false;
        mouse->press(Qt::LeftButton, QPoint(10, 10));
        mouse->move(QPoint(100, 100));
        mouse->release(Qt::LeftButton, QPoint(100, 100));
        QCOMPARE(form->Selection, (IntRect{10, 10, 100, 100}));
        QCOMPARE(statusTexts(*form).mid(0, 4), (QStringList{"x1:  10", "y1:  10", "x2: 100", "y2: 100"}));
        QCOMPARE(form->Image1->picture(), frozen);
    }

    void sceneCommandsWithoutAFilmChangeNothing()
    {
        BoxLog log;
        form->EnableButtons(2, true);
        form->SetSceneLimits(3, 8);
        QCOMPARE(statusTexts(*form).mid(4, 2), (QStringList{"Szenenanfang:   3", "Szenenende:   8"}));
        for (QAction *command : {form->SelStart1, form->SelEnd1, form->AusschnittAnfangsetzen1, form->AusschnittEndesetzen1})
            command->trigger();
        QCOMPARE(form->SceneStart, 3);
        QCOMPARE(form->SceneEnd, 8);
        QVERIFY(log.shown.isEmpty());
    }

    void errorInAHandlerEndsItInTheErrorBox()
    {
        BoxLog log;
        form->EnableButtons(2, true);
        form->VideoStart1->trigger();
        QCOMPARE(log.shown.size(), 1);
        QCOMPARE(log.shown.first().text, QStringLiteral("Kein MCI-Gerät geöffnet."));
        QCOMPARE(log.shown.first().icon, BoxIcon::Error);
        QCOMPARE(log.shown.first().caption, applicationTitle());
        // The handler switched its commands off before it failed.
        QVERIFY(!form->Videoladen1->isEnabled());
        QVERIFY(form->VideoStop1->isEnabled());
        QVERIFY(form->isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
