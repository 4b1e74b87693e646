/*
 * Drives the main window with simulated mouse, key, wheel and menu input and checks what a user
 * would see: texts, geometry, picture pixels and enabled commands, along with the document state
 * behind them. Each case runs on freshly built windows, and the helpers act on that set. Many
 * cases load a small film and stop it, freeze the picture with a click on the video panel, then
 * drag, press keys or zoom and compare the excerpt in film pixels. Picture comparisons rest on XOR
 * drawing: a frame painted a second time disappears. Cases with several inputs take their rows
 * from the method of the same name ending in _data.
 */
#include "ProgramWindows.h"

#include "ui/common/Application.h"
#include "ui/mainwindow/FocusRect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>

using namespace strobilo;
using namespace strobilo::test;

// Qt's meta type system has to know these types, because addColumn and QFETCH use it to match a
// column with the type that is read. The macro belongs at global scope, hence the qualified names.
Q_DECLARE_METATYPE(strobilo::IntRect)
Q_DECLARE_METATYPE(strobilo::RunState)

namespace {

// Background of the video panel while no film is loaded. One test reads it from the panel's
// palette, another finds it again in the shrunk picture that a freeze leaves behind.
const QColor Placeholder(255, 204, 204);
// Where mjpeg.avi (320 x 240) stands in the video area, and the excerpt it
// starts with.
const QPoint FilmOrigin(160, 120);
// Full film width and 24 rows high about the middle: 240 / 2 - 12 = 108 and 240 / 2 + 12 = 132.
// The film's origin comes from centring it in the 640 x 480 video area: (640 - 320) / 2 = 160 and
// (480 - 240) / 2 = 120.
const IntRect FirstBand{0, 108, 320, 132};

// Puts the four edges into a failure message, so that a failed excerpt comparison shows which
// coordinate is off.
QString describe(const IntRect &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

}  // namespace

// The two pointers are the state shared by all cases. They are filled before each case or data row
// and emptied after it, so no film, excerpt or frozen picture carries over from one to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramWindows> windows;
    // Works on the window owned by the pointer above, so it is created after that pointer is
    // filled and released before it is emptied.
    std::unique_ptr<MouseDriver> mouse;

    // Usable only between init and cleanup, since the pointer is empty outside them.
    MainWindow &window() { return windows->window; }

    // Freezes with a left click on the panel and returns the frozen picture.
    QImage freezeAt(QPoint client)
    {
        // The panel must be showing and enabled, otherwise the click does not freeze. With a film
        // loaded, the returned picture already carries the XOR frame of the first band, which
        // later comparisons have to take out.
        mouse->click(Qt::LeftButton, client);
        return windows->picture().picture();
    }

    // Drags with the left button on the client area and tells whether the
    // frozen picture changed, that is, whether a selection frame was drawn.
    bool dragDraws(QPoint from, QPoint to)
    {
        // Taken before the press, so that a frame drawn by either the press or the move counts as
        // a change.
        const QImage before = windows->picture().picture();
        mouse->press(Qt::LeftButton, from);
        mouse->move(to);
        // Compared while the button is still down. The release follows whatever the result, so the
        // next input does not start in the middle of a drag.
        const bool drawn = windows->picture().picture() != before;
        mouse->release(Qt::LeftButton, to);
        return drawn;
    }

    // What is switched on, by object name ("TrackBar1" and "Panel4" for the
    // track bar and the video panel).
    QStringList switchedOn()
    {
        // The order is fixed: commands in menu bar order, then track bar and panel, then the
        // commands outside the bar. The expected lists are compared as whole lists and must keep
        // this order.
        QStringList on;
        for (QAction *item : windows->menuBar().actions()) {
            if (item->isEnabled())
                on << item->objectName();
        }
        if (windows->trackBar().isEnabled())
            on << QStringLiteral("TrackBar1");
        if (windows->panel().isEnabled())
            on << QStringLiteral("Panel4");
        // These commands are not on the menu bar, so the loop above does not meet them.
        for (const char *item : {"Abbruch1", "RecordingRate", "SetScale", "SetOrigin", "HandMarking", "RemoveMark"}) {
            if (windows->action(item).isEnabled())
                on << QString::fromLatin1(item);
        }
        return on;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the cases, so missing films give one clear message
        // instead of many failed loads.
        QVERIFY2(QFile::exists(fixture(QStringLiteral("films.txt"))), "test films missing: build the fixtures target");
    }

    void init()
    {
        // Runs before every test function and again before every data row. The window must be
        // shown before input is sent to it, because clicks and keys are meant for a visible
        // window.
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->showAndWait());
        mouse = std::make_unique<MouseDriver>(window());
    }

    void cleanup()
    {
        // The reverse of the order in init: the mouse driver goes first, while the window it was
        // given still exists.
        mouse.reset();
        windows.reset();
    }

    void startsWithoutAFilm()
    {
        // The state right after the start, before any input. Other cases take these values as
        // their starting point, for example the unchanged status texts of the scene commands
        // without a film.
        QCOMPARE(window().windowTitle(), QStringLiteral("Strobilo"));
        // It opens at its smallest size and grows, maximised too.
        QCOMPARE(window().minimumSize(), window().size());
        // QWIDGETSIZE_MAX is Qt's value for no upper limit.
        QCOMPARE(window().maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(window().windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(window().windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(window().acceptDrops());

        QVERIFY(windows->picture().picture().isNull());
        QCOMPARE(windows->panel().caption(), QStringLiteral("kein Film geladen"));
        QCOMPARE(windows->panel().palette().color(QPalette::Window), Placeholder);
        // The panel lies above the picture.
        const QObjectList stack = windows->panel().parentWidget()->children();
        // Qt keeps sibling widgets in stacking order, with later children on top. Were the order
        // reversed, the picture would cover part of the placeholder at its place on the left.
        QVERIFY(stack.indexOf(&windows->panel()) > stack.indexOf(&windows->picture()));

        const TrackBar &bar = windows->trackBar();
        QCOMPARE(bar.minimum(), 0);
        QCOMPARE(bar.maximum(), 10);
        QCOMPARE(bar.position(), 0);
        QCOMPARE(bar.tickInterval(), 1);
        QCOMPARE(bar.selectionStart(), 0);
        QCOMPARE(bar.selectionEnd(), 0);
        QCOMPARE(bar.singleStep(), 10);
        QCOMPARE(bar.pageStep(), 20);
        QCOMPARE(bar.tickPosition(), QSlider::TicksBelow);

        // Until there are values to show, the panels hold their bare names. The last one, later
        // the excerpt's size, is empty.
        QCOMPARE(windows->statusTexts(),
                 (QStringList{"x1", "y1", "x2", "y2", "Szenenanfang", "Szenenende", "akt. Position", ""}));
        QCOMPARE(windows->positionTimer().interval(), 100);
        // The interval is set from the start, but the timer does not run while there is no film.
        QVERIFY(!windows->positionTimer().isActive());

        QCOMPARE(windows->document.state(), RunState::NoFilm);
        QCOMPARE(windows->document.layoutSettings(), defaultLayoutSettings());
        QCOMPARE(windows->document.layoutSettings().labelWidth, 0);
        QCOMPARE(windows->document.layoutSettings().labelHeight, 0);
    }

    void sizesTheUserSees_data()
    {
        // An empty name stands for the central widget, of which only the size counts, since its
        // position depends on the menu bar above it. The heights overlap a little: the track bar
        // reaches down to 480 + 30 = 510, the status bar starts at 526 - 19 = 507.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("place");
        QTest::newRow("client area") << "" << QRect(0, 0, 640, 526);
        QTest::newRow("video area") << "Panel4" << QRect(0, 0, 640, 480);
        QTest::newRow("frozen picture before a film") << "Image1" << QRect(0, 30, 105, 41);
        QTest::newRow("track bar") << "TrackBar1" << QRect(0, 480, 640, 30);
        QTest::newRow("status bar") << "StatusBar2" << QRect(0, 507, 640, 19);
    }
    void sizesTheUserSees()
    {
        QFETCH(QString, control);
        QFETCH(QRect, place);
        if (control.isEmpty())
            QCOMPARE(window().centralWidget()->geometry().size(), place.size());
        else
            QCOMPARE(windows->find<QWidget>(control.toLatin1().constData()).geometry(), place);
    }

    // Every status text, the excerpt's size included, shows whole at the
    // window's least width; a wide window gives the panels their full
    // widths. Measured with the window's font, as the texts are drawn.
    void statusTextsShowWholeAtTheLeastWidth()
    {
        // Uses the widest texts the film can give: the excerpt spans it from corner to corner, and
        // the scene's end is set with the track bar at its maximum.
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        const QSize film = windows->document.player().currentFrame().size();
        // The corners are given in reverse order on purpose. The size panel must still show
        // positive numbers, for a 320 x 240 film 319 × 239.
        windows->document.setExcerpt(IntRect{film.width() - 1, film.height() - 1, 0, 0});
        windows->trackBar().setPosition(windows->trackBar().maximum());
        windows->action("SelEnd1").trigger();
        const StatusPanels &bar = windows->statusBar();
        const QStringList texts = windows->statusTexts();
        QCOMPARE(texts.size(), 8);
        QCOMPARE(texts.last(), QStringLiteral("%1 × %2").arg(film.width() - 1).arg(film.height() - 1));
        const QFontMetrics metrics(window().font());
        // The full widths add up to 4 * 60 + 2 * 115 + 170 + 110 = 750. At 640 they cannot all fit
        // and some panels have to be narrower; at 1000 each must have exactly its value from this
        // list.
        const int classic[] = {60, 60, 60, 60, 115, 115, 170, 110};

        for (const int clientWidth : {640, 1000}) {
            // resize sets the size of the window, while the test wants a certain client width, so
            // whatever the window has beyond its central widget is added back.
            window().resize(window().width() - window().centralWidget()->width() + clientWidth, window().height());
            // The layout may follow a resize only after events have been handled, hence the
            // retrying comparison before the panels are measured.
            QTRY_COMPARE(bar.width(), clientWidth);
            int left = 0;
            for (int i = 0; i < bar.panelCount(); ++i) {
                // The panel's border, the gap to the next and the text's margin.
                const int room = bar.panelWidth(i) - 6;
                QVERIFY2(metrics.horizontalAdvance(texts[i]) <= room,
                         qPrintable(QStringLiteral("%1 px: \"%2\" in %3 px").arg(clientWidth).arg(texts[i]).arg(room)));
                if (clientWidth > 750)
                    QCOMPARE(bar.panelWidth(i), classic[i]);
                // Adds up the panel widths, to show below that the last panel ends within the bar.
                left += bar.panelWidth(i);
            }
            QVERIFY(left <= clientWidth);
            // A run's progress covers the panels from the scene's on.
            QCOMPARE(windows->find<QWidget>("RunProgress").geometry().left(), bar.panelLeft(4));
        }
    }

    void windowIsCentredOnTheScreen()
    {
        const QPoint screenCentre = window().screen()->geometry().center();
        // Two pixels of tolerance absorb the rounding of halves when a size is odd. The frame's
        // geometry is used, so title bar and borders count.
        QVERIFY((window().frameGeometry().center() - screenCentre).manhattanLength() <= 2);
    }

    void menusAsDesigned()
    {
        const QList<std::pair<const char *, const char *>> bar = {
            {"Videoladen1", "La&den"}, {"VideoStart1", "St&art"},      {"VideoStop1", "St&op"},
            {"SelStart1", "&Beginn"},  {"SelEnd1", "&Ende"},            {"Layout1", "&Layout"},
            {"Dateischreiben1", "&Streifen"}, {"Drucken1", "Druc&k"}, {"Beenden1", "&Quit"},
            {"Hilfe1", "&Hilfe"},
        };
        const QList<QAction *> onTheBar = windows->menuBar().actions();
        // The size is compared first because the loop indexes both lists. A new menu entry needs a
        // row here, at its place on the bar, and one in the run state lists as well.
        QCOMPARE(onTheBar.size(), bar.size());
        for (int i = 0; i < bar.size(); ++i) {
            QCOMPARE(onTheBar[i]->objectName(), QString::fromLatin1(bar[i].first));
            QCOMPARE(onTheBar[i]->text(), QString::fromUtf8(bar[i].second));
            // "La&den" opens a menu: the open dialog and the films opened last.
            QCOMPARE(bool(onTheBar[i]->menu()), i == 0);
            QVERIFY(onTheBar[i]->shortcut().isEmpty());
            QCOMPARE(onTheBar[i]->icon().availableSizes().value(0), QSize(14, 14));
        }
        const QList<QAction *> opening = onTheBar[0]->menu()->actions();
        QCOMPARE(opening.size(), 2);
        QCOMPARE(opening[0]->text(), QStringLiteral("Film &öffnen …"));
        QCOMPARE(opening[0]->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(opening[1]->text(), QStringLiteral("&Zuletzt geöffnet"));
        QVERIFY(!opening[1]->isEnabled());
        // The submenu for the films opened last is switched off while its list is empty. Entries
        // are numbered from one with the digit as mnemonic, so the second film reads "&2" followed
        // by its path.
        window().setRecentFilms({QStringLiteral("/filme/a.avi"), QStringLiteral("/filme/b.mp4")});
        QVERIFY(opening[1]->isEnabled());
        QCOMPARE(opening[1]->menu()->actions().size(), 2);
        QCOMPARE(opening[1]->menu()->actions()[1]->text(), QStringLiteral("&2  /filme/b.mp4"));
        // Glyph and caption both fit: the bar stays a single row.
        QCOMPARE(windows->menuBar().actionGeometry(onTheBar.last()).top(),
                 windows->menuBar().actionGeometry(onTheBar.first()).top());

        QList<QAction *> popup = windows->contextMenu().actions();
        // Separators are actions too and would shift the indexes used below. The comparison that
        // follows is by pointer, so it proves that these are the very actions found by name, in
        // this order.
        popup.removeIf([](const QAction *item) { return item->isSeparator(); });
        QCOMPARE(popup, (QList<QAction *>{&windows->action("AusschnittAnfangsetzen1"),
                                          &windows->action("AusschnittEndesetzen1"), &windows->action("Abbruch1"),
                                          &windows->action("RecordingRate"), &windows->action("OverlayTimeMarks"),
                                          &windows->action("SetScale"), &windows->action("SetOrigin"),
                                          &windows->action("HandMarking"), &windows->action("RemoveMark"),
                                          &windows->action("MeasureRuns"), &windows->action("MeasureValues")}));
        QCOMPARE(popup[0]->text(), QStringLiteral("Ausschnitt-Anfang setzen"));
        QCOMPARE(popup[1]->text(), QStringLiteral("Ausschnitt-Ende setzen"));
        QCOMPARE(popup[2]->text(), QStringLiteral("Abbruch"));
        QCOMPARE(popup[3]->text(), QStringLiteral("Aufnahmerate …"));
        QCOMPARE(popup[4]->text(), QStringLiteral("Zeitmarken in der Überlagerung"));
        QVERIFY(popup[4]->isCheckable() && popup[4]->isChecked());
        QCOMPARE(popup[5]->text(), QStringLiteral("Maßstab setzen …"));
        QCOMPARE(popup[6]->text(), QStringLiteral("Ursprung setzen"));
        QCOMPARE(popup[7]->text(), QStringLiteral("Positionen von Hand setzen"));
        QVERIFY(popup[7]->isCheckable() && !popup[7]->isChecked());
        QCOMPARE(popup[8]->text(), QStringLiteral("Position entfernen"));
        QCOMPARE(popup[9]->text(), QStringLiteral("Messen"));
        QVERIFY(popup[9]->isCheckable() && !popup[9]->isChecked());
        QCOMPARE(popup[10]->text(), QStringLiteral("Messwerte …"));
        // Both stay on without a film; sceneCommandsWithoutAFilmChangeNothing shows that
        // triggering them then has no effect.
        QVERIFY(popup[0]->isEnabled());
        QVERIFY(popup[1]->isEnabled());
    }

    void commandsFollowTheRunState_data()
    {
        // Each row lists exactly what is on, so a command left on by mistake fails just like one
        // that is missing. The lists keep the order in which switchedOn collects.
        QTest::addColumn<RunState>("state");
        QTest::addColumn<QStringList>("on");
        const QStringList all = {"Videoladen1", "VideoStart1", "VideoStop1", "SelStart1", "SelEnd1", "Layout1",
                                 "Dateischreiben1", "Drucken1", "Beenden1", "Hilfe1", "TrackBar1", "Panel4",
                                 "RecordingRate", "SetScale", "SetOrigin", "HandMarking"};
        // Without a position set for the frame shown there is none to remove.
        QTest::newRow("no film") << RunState::NoFilm
                                 << QStringList{"Videoladen1", "Layout1", "Drucken1", "Beenden1", "Hilfe1", "Panel4"};
        // While the film plays, track bar and panel are off. That is why a click cannot freeze a
        // running film and has to wait for the stop.
        QTest::newRow("playing") << RunState::Playing
                                 << QStringList{"VideoStop1", "SelStart1", "SelEnd1", "Layout1", "Drucken1",
                                                "Beenden1", "Hilfe1", "RecordingRate"};
        QTest::newRow("stopped") << RunState::Stopped << all;
        QTest::newRow("frozen") << RunState::Frozen << all;
        // Only a run can be cancelled.
        QTest::newRow("strip run") << RunState::StripRun << QStringList{"Drucken1", "Beenden1", "Hilfe1", "Abbruch1"};
        QTest::newRow("series export") << RunState::SeriesExport
                                       << QStringList{"Drucken1", "Beenden1", "Hilfe1", "Abbruch1"};
    }
    void commandsFollowTheRunState()
    {
        QFETCH(RunState, state);
        QFETCH(QStringList, on);
        // Catches the message boxes and answers them with No, so that none of them waits for a
        // user while the test runs.
        BoxLog log;
        log.defaultAnswer = QStringLiteral("&Nein");
        // A series goes beside its film: a copy in a folder of its own.
        const QTemporaryDir folder;
        const QString film = folder.filePath(QStringLiteral("raw.avi"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("raw.avi")), film));

        QStringList seen;
        RunState seenState = RunState::NoFilm;
        // Notes state and commands together, at the moment the state holds. For the two runs this
        // has to happen inside the run, because they are over when trigger returns.
        const auto look = [&] {
            seenState = windows->document.state();
            seen = switchedOn();
        };
        switch (state) {
        case RunState::NoFilm:
            look();
            break;
        case RunState::Playing:
            // Opening a film starts it at once, so the state is looked at without a stop in
            // between.
            windows->window.openFilm(fixture(QStringLiteral("mjpeg.avi")));
            look();
            break;
        case RunState::Stopped:
            QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
            look();
            break;
        case RunState::Frozen:
            QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
            mouse->click(Qt::LeftButton, QPoint(320, 240));
            look();
            break;
        case RunState::StripRun:
        case RunState::SeriesExport: {
            QVERIFY(windows->loadAndStop(film));
            LayoutSettings settings = windows->document.layoutSettings();
            // Orientation 2 turns the same command into a series export, 0 into a strip run. Both
            // rows therefore go through one trigger and differ only in this setting.
            settings.orientation = state == RunState::SeriesExport ? 2 : 0;
            windows->document.setLayoutSettings(settings);
            // Seen as the run begins: a series first asks for its folder.
            const QMetaObject::Connection begun = connect(&windows->document, &Document::runProgressed, this, [&] {
                // The signal can come again as the run goes on; only its first arrival counts. The
                // list then holds at least the commands that stay on during a run, so it works as
                // the mark that the look has been taken.
                if (seen.isEmpty())
                    look();
            });
            // Has to be arranged before the trigger, which does not return until the run has
            // ended.
            answerSeriesDialog(window());
            windows->action("Dateischreiben1").trigger();
            disconnect(begun);
            // After the run everything is on again as in the stopped state: ten menu bar commands,
            // track bar, panel and four further commands make 16.
            QCOMPARE(switchedOn().size(), 16);
            break;
        }
        }
        // Compared before the list, so that a run which never began shows up as a wrong state and
        // not as a puzzling list of commands.
        QCOMPARE(seenState, state);
        QCOMPARE(seen, on);
    }

    void aSwitchedOffPanelTakesNoMouse()
    {
        windows->window.openFilm(fixture(QStringLiteral("mjpeg.avi")));
        QCOMPARE(windows->document.state(), RunState::Playing);
        // The point lies on the film, which covers x from 160 to 479 and y from 120 to 359. With
        // the panel enabled this click would freeze the picture.
        mouse->click(Qt::LeftButton, QPoint(300, 200));
        QVERIFY(!windows->panel().isHidden());
        QVERIFY(windows->picture().isHidden());
        QCOMPARE(windows->document.state(), RunState::Playing);
    }

    void rightClickOpensNoMenuBeforeALoad()
    {
        mouse->click(Qt::RightButton, QPoint(300, 200));
        QVERIFY(!windows->contextMenu().isVisible());
        // The first point is in the video area. This one is on the status bar, which covers y from
        // 507 to 525.
        mouse->click(Qt::RightButton, QPoint(300, 515));
        QVERIFY(!windows->contextMenu().isVisible());
    }

    void everyWayOfClosingAsksFirst_data()
    {
        QTest::addColumn<bool>("throughQuit");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("close box, Nein") << false << "&Nein" << false;
        // An empty answer stands for a question closed without a choice, which must count as No.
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
        log.defaultAnswer = answer;
        if (throughQuit)
            windows->action("Beenden1").trigger();
        else
            window().close();
        // Exactly one question, for Quit too: if Quit asked by itself and then closed the window,
        // the user would be asked twice.
        QCOMPARE(log.shown.size(), 1);
        const ShownBox &box = log.shown.first();
        QCOMPARE(box.caption, QStringLiteral("Information"));
        QCOMPARE(box.icon, BoxIcon::Information);
        QCOMPARE(box.text, QStringLiteral("Soll das Programm beendet werden?"));
        QCOMPARE(box.buttons, (QStringList{"&Nein", "OK"}));
        QCOMPARE(box.defaultButton, QStringLiteral("OK"));
        QCOMPARE(box.escapeButton, QStringLiteral("&Nein"));
        QCOMPARE(window().isVisible(), !closes);
    }

    void closeQuestionAnswersEnterAndEscapeOnTheRealBox()
    {
        // Uses the real modal box instead of the log. Escape comes first because it leaves the
        // window open for the second round; Return takes the default button and closes it.
        for (const auto &[key, closes] : {std::pair{Qt::Key_Escape, false}, std::pair{Qt::Key_Return, true}}) {
            // The timer is set before close, since close does not return while the question is
            // open; it fires in the box's own event loop. The key is captured under a new
            // initialiser because a structured binding cannot be captured by its plain name before
            // C++20.
            QTimer::singleShot(0, [key = key] {
                QWidget *box = QApplication::activeModalWidget();
                QVERIFY(box);
                QTest::keyClick(box, key);
            });
            window().close();
            QCOMPARE(window().isVisible(), !closes);
        }
    }

    void helpShowsTheShortGuide()
    {
        BoxLog log;
        windows->action("Hilfe1").trigger();
        QCOMPARE(log.shown.size(), 1);
        const ShownBox &box = log.shown.first();
        QCOMPARE(box.caption, applicationTitle());
        QCOMPARE(box.icon, BoxIcon::None);
        QCOMPARE(box.buttons, QStringList{"OK"});
        // The lines of the text are separated by carriage returns alone, so it is split at those;
        // a line feed anywhere would be a mistake in the text.
        QVERIFY(!box.text.contains(QLatin1Char('\n')));
        const QStringList lines = box.text.split(QLatin1Char('\r'));
        QCOMPARE(lines[0], QStringLiteral("K u r z a n l e i t u n g :"));
        QCOMPARE(lines[1], QString());
        // It tells of what the program does today, in today's spelling.
        for (const char *topic : {"Zuletzt geöffnet", "vergrößern", "Pfeiltasten", "Überlagerung", "PNG",
                                  "Strg + Mausrad", "Aufnahmerate", "Zeitraffer", "Esc", "Maßstab setzen",
                                  "Ursprung setzen", "Positionen von Hand setzen", "Messwerte …", "Messen",
                                  "Empfindlichkeit"})
            QVERIFY2(box.text.contains(QString::fromUtf8(topic), Qt::CaseInsensitive), topic);
        QVERIFY(box.text.contains(QStringLiteral(" dass ")));
        QVERIFY(!box.text.contains(QStringLiteral("daß")));
        QVERIFY(!box.text.contains(QStringLiteral("serie.bmp")));
    }

    void layoutShowsTheDialogOnceAndARunLeavesItOpen()
    {
        LayoutDialog &dialog = windows->layoutDialog;
        QVERIFY(!dialog.isVisible());
        windows->action("Layout1").trigger();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isModal());
        // A second trigger must not act as a toggle: the dialog stays open.
        windows->action("Layout1").trigger();
        QVERIFY(dialog.isVisible());

        // Switched off during a run, the command leaves the open dialog open.
        QVERIFY(windows->loadAndStop(QStringLiteral("raw.avi")));
        BoxLog log;
        log.defaultAnswer = QStringLiteral("&Nein");
        bool openDuringRun = false;
        // Due at once, so it fires as soon as the run handles events. The flag starts out false
        // and is checked right after the trigger, so the test also fails if the run never lets
        // events through.
        QTimer::singleShot(0, this, [&] {
            QVERIFY(!windows->action("Layout1").isEnabled());
            openDuringRun = dialog.isVisible();
        });
        windows->action("Dateischreiben1").trigger();
        QVERIFY(openDuringRun);
        QVERIFY(dialog.isVisible());
        dialog.hide();
    }

    void pressOnThePlaceholderFreezesItShrunk()
    {
        mouse->press(Qt::LeftButton, QPoint(320, 240));
        QVERIFY(windows->panel().isHidden());
        QVERIFY(!windows->picture().isHidden());
        const QImage frozen = windows->picture().picture();
        QCOMPARE(frozen.size(), QSize(105, 41));
        // The middle column and the upper quarter of the 105 x 41 picture, where the shrunk
        // placeholder still shows its plain background.
        QCOMPARE(frozen.pixelColor(52, 10), Placeholder);
        mouse->release(Qt::LeftButton, QPoint(320, 240));
        QCOMPARE(windows->picture().picture().size(), QSize(105, 41));
        // The placeholder stays hidden until a film is loaded.
        mouse->click(Qt::LeftButton, QPoint(320, 240));
        QVERIFY(windows->panel().isHidden());
        // The freeze made the picture ready for a selection frame.
        QVERIFY(dragDraws(QPoint(5, 35), QPoint(60, 60)));
    }

    void anyButtonOnThePanelFreezes()
    {
        // The right button freezes as well, but this press must not open the context menu, which
        // is checked after the release.
        mouse->press(Qt::RightButton, QPoint(100, 100));
        QVERIFY(windows->panel().isHidden());
        mouse->release(Qt::RightButton, QPoint(100, 100));
        QVERIFY(!windows->contextMenu().isVisible());
        QVERIFY(dragDraws(QPoint(5, 35), QPoint(60, 60)));
    }

    void leftPressOnThePanelKeepsTheMouseUntilReleased()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        const IntRect before = windows->document.excerpt();
        const QStringList corners = windows->statusTexts().mid(0, 4);
        mouse->press(Qt::LeftButton, FilmOrigin + QPoint(100, 100));
        // The press hides the panel and brings up the picture beneath it. Move and release of the
        // same press must not count as a drag on that picture, or each freeze would replace the
        // excerpt. Picture, corners and excerpt are therefore compared with their values from
        // before the move.
        const QImage frozen = windows->picture().picture();
        QCOMPARE(windows->document.state(), RunState::Frozen);
        mouse->move(FilmOrigin + QPoint(200, 200));
        mouse->release(Qt::LeftButton, FilmOrigin + QPoint(200, 200));
        QCOMPARE(windows->document.excerpt(), before);
        QCOMPARE(windows->statusTexts().mid(0, 4), corners);
        QCOMPARE(windows->picture().picture(), frozen);
    }

    void dragOnTheFrozenPictureSetsTheExcerpt_data()
    {
        // All points are in film pixels. The excerpt's corners are ordered and each side is at
        // least 12 long, with the press point held fixed: from x = 100 to 95 is only 5, so the
        // left edge goes to 100 - 12 = 88. The panels pad numbers to three characters, hence the
        // second blank in "x1:  88". Points outside the film are kept as they are, negative ones
        // too.
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<IntRect>("excerpt");
        QTest::addColumn<QStringList>("panels");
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
    void dragOnTheFrozenPictureSetsTheExcerpt()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, moveTo);
        QFETCH(QPoint, release);
        QFETCH(IntRect, excerpt);
        QFETCH(QStringList, panels);
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        // The picture gets its place when the film is loaded, before any freeze, so film
        // coordinates can be turned into client coordinates by adding the origin.
        QCOMPARE(windows->picture().geometry(), QRect(FilmOrigin, QSize(320, 240)));
        const QImage frozen = freezeAt(FilmOrigin + QPoint(5, 5));

        mouse->press(Qt::LeftButton, FilmOrigin + press);
        mouse->move(FilmOrigin + moveTo);
        mouse->release(Qt::LeftButton, FilmOrigin + release);

        QVERIFY2(windows->document.excerpt() == excerpt, qPrintable(describe(windows->document.excerpt())));
        QCOMPARE(windows->statusTexts().mid(0, 4), panels);
        // Only the final rectangle is left on the picture: the freeze showed
        // the first band, which the drag took away.
        QImage expected = frozen;
        // The first call removes the band that is part of the frozen picture, the second adds the
        // new frame. Any frame left over from the move would make the images differ.
        drawXorFocusRect(expected, FirstBand);
        drawXorFocusRect(expected, excerpt);
        QCOMPARE(windows->picture().picture(), expected);
    }

    // Clicks and the right button never replace the excerpt: a slip after
    // a careful drag costs nothing.
    void clicksAndTheRightButtonLeaveTheExcerpt()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        const auto at = [](int x, int y) { return FilmOrigin + QPoint(x, y); };
        freezeAt(at(50, 50));
        mouse->press(Qt::LeftButton, at(30, 40));
        mouse->move(at(80, 60));
        mouse->release(Qt::LeftButton, at(130, 90));
        // Wide enough, 100 by 50, to have an inside, an edge and a corner, so that the clicks
        // below can hit each of them as well as a point outside.
        const IntRect chosen{30, 40, 130, 90};
        QCOMPARE(windows->document.excerpt(), chosen);
        const QImage framed = windows->picture().picture();

        // Left clicks outside, inside and on the edge; a click that jitters
        // by a pixel; right clicks and a right drag.
        for (const QPoint p : {at(200, 150), at(60, 60), at(30, 60), at(130, 90)})
            mouse->click(Qt::LeftButton, p);
        // It starts outside the excerpt, where a proper drag would begin a new one. One pixel of
        // travel must still count as a click.
        mouse->press(Qt::LeftButton, at(200, 150));
        mouse->move(at(201, 151));
        mouse->release(Qt::LeftButton, at(201, 151));
        QCOMPARE(windows->document.excerpt(), chosen);
        for (const QPoint p : {at(200, 150), at(60, 60)}) {
            // With a film frozen the context menu does open. It is hidden again each time, because
            // an open popup would take the next mouse input for itself.
            mouse->click(Qt::RightButton, p);
            QTRY_VERIFY(windows->contextMenu().isVisible());
            windows->contextMenu().hide();
        }
        mouse->press(Qt::RightButton, at(200, 150));
        mouse->move(at(250, 200));
        mouse->release(Qt::RightButton, at(260, 210));
        windows->contextMenu().hide();

        QCOMPARE(windows->document.excerpt(), chosen);
        QCOMPARE(windows->statusTexts().mid(0, 4), (QStringList{"x1:  30", "y1:  40", "x2: 130", "y2:  90"}));
        QCOMPARE(windows->statusBar().panelText(7), QStringLiteral("100 × 50"));
        QCOMPARE(windows->picture().picture(), framed);
    }

    // Inside the excerpt a drag moves it, on an edge or corner it resizes
    // it, by what the mouse went in film pixels; Escape puts it back.
    void theExcerptIsMovedAndResized_data()
    {
        // Every row starts from the excerpt 30, 40, 130, 90. The edge moves by the distance
        // travelled and does not jump to the pointer: from 131 to 171 is 40, so the right edge
        // goes from 130 to 170. Presses up to two pixels beside an edge still take hold of it. A
        // left edge dragged past the right one, 30 + 132 = 162, swaps with it and gives 130 to
        // 162.
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<IntRect>("excerpt");
        QTest::newRow("inside moves") << QPoint(80, 60) << QPoint(95, 50) << IntRect{45, 30, 145, 80};
        QTest::newRow("right edge") << QPoint(131, 70) << QPoint(171, 75) << IntRect{30, 40, 170, 90};
        QTest::newRow("left edge past the right") << QPoint(28, 60) << QPoint(160, 60) << IntRect{130, 40, 162, 90};
        QTest::newRow("top edge") << QPoint(70, 41) << QPoint(70, 21) << IntRect{30, 20, 130, 90};
        QTest::newRow("bottom right corner") << QPoint(129, 88) << QPoint(149, 118) << IntRect{30, 40, 150, 120};
        QTest::newRow("top left corner") << QPoint(32, 42) << QPoint(12, 2) << IntRect{10, 0, 130, 90};
    }
    void theExcerptIsMovedAndResized()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(IntRect, excerpt);
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        const QImage frozen = freezeAt(FilmOrigin + QPoint(5, 5));
        const IntRect chosen{30, 40, 130, 90};
        windows->document.setExcerpt(chosen);

        mouse->press(Qt::LeftButton, FilmOrigin + press);
        // A stop halfway. The final excerpt must depend only on press and release, and the frame
        // drawn here must be gone by the end.
        mouse->move(FilmOrigin + (press + release) / 2);
        mouse->release(Qt::LeftButton, FilmOrigin + release);
        QVERIFY2(windows->document.excerpt() == excerpt, qPrintable(describe(windows->document.excerpt())));
        QImage expected = frozen;
        drawXorFocusRect(expected, FirstBand);
        drawXorFocusRect(expected, excerpt);
        QCOMPARE(windows->picture().picture(), expected);

        // Escape in the middle of a drag: as before it began.
        windows->document.setExcerpt(chosen);
        mouse->press(Qt::LeftButton, FilmOrigin + press);
        mouse->move(FilmOrigin + release);
        // The document follows while the button is still down, so Escape has something to undo.
        QVERIFY(windows->document.excerpt() != chosen);
        QTest::keyClick(&window(), Qt::Key_Escape);
        QCOMPARE(windows->document.excerpt(), chosen);
        // The button is still down after Escape; letting it go must not apply the cancelled drag
        // after all.
        mouse->release(Qt::LeftButton, FilmOrigin + release);
        QCOMPARE(windows->document.excerpt(), chosen);
    }

    void arrowKeysMoveTheExcerptByFilmPixels()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        freezeAt(FilmOrigin + QPoint(5, 5));
        windows->document.setExcerpt(IntRect{30, 40, 130, 90});
        QTest::keyClick(&window(), Qt::Key_Right);
        QTest::keyClick(&window(), Qt::Key_Down);
        QTest::keyClick(&window(), Qt::Key_Down);
        // One step to the right and two down, a pixel each: 30 becomes 31 and 40 becomes 42, with
        // the size kept at 100 by 50.
        QCOMPARE(windows->document.excerpt(), (IntRect{31, 42, 131, 92}));
        QTest::keyClick(&window(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&window(), Qt::Key_Up, Qt::ShiftModifier);
        // With Shift a step is ten pixels: 31 - 10 = 21 and 42 - 10 = 32.
        QCOMPARE(windows->document.excerpt(), (IntRect{21, 32, 121, 82}));
        QCOMPARE(windows->statusTexts().mid(0, 4), (QStringList{"x1:  21", "y1:  32", "x2: 121", "y2:  82"}));
        // Not on the running film.
        windows->action("VideoStart1").trigger();
        QTest::keyClick(&window(), Qt::Key_Right);
        QCOMPARE(windows->document.excerpt(), (IntRect{21, 32, 121, 82}));
    }

    // The window grows and the picture with it, its aspect kept and centred;
    // a drag on the larger picture still counts in film pixels.
    void theFilmViewGrowsWithTheWindow()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        const QSize smallest = window().size();
        window().resize(smallest + QSize(640, 480));
        QTRY_COMPARE(window().centralWidget()->size(), QSize(1280, 1006));
        // The video area doubles to 1280 x 960 and the film with it to 640 x 480, so it still
        // takes half of each side: (1280 - 640) / 2 = 320 and (960 - 480) / 2 = 240. The track bar
        // starts below the area at 960, the status bar at 1006 - 19 = 987.
        QCOMPARE(windows->panel().geometry(), QRect(320, 240, 640, 480));
        QCOMPARE(windows->trackBar().geometry(), QRect(0, 960, 1280, 30));
        QCOMPARE(windows->statusBar().geometry(), QRect(0, 987, 1280, 19));

        const QPoint origin(320, 240);
        mouse->click(Qt::LeftButton, origin + QPoint(10, 10));
        QCOMPARE(windows->picture().geometry(), QRect(320, 240, 640, 480));
        mouse->press(Qt::LeftButton, origin + QPoint(20, 40));
        mouse->move(origin + QPoint(100, 100));
        mouse->release(Qt::LeftButton, origin + QPoint(220, 140));
        // At twice the size each film pixel covers two screen pixels: the press at (20, 40) gives
        // (10, 20), the release at (220, 140) gives (110, 70).
        QCOMPARE(windows->document.excerpt(), (IntRect{10, 20, 110, 70}));

        // Never smaller than the smallest window; the picture back at its size.
        window().resize(100, 100);
        QTRY_COMPARE(window().centralWidget()->size(), QSize(640, 526));
        QCOMPARE(windows->picture().geometry(), QRect(FilmOrigin, QSize(320, 240)));
        QCOMPARE(windows->document.excerpt(), (IntRect{10, 20, 110, 70}));
    }

    // Ctrl + mouse wheel zooms the frozen picture about the pointer; the
    // middle button moves it; the excerpt stays in film pixels throughout.
    void theFrozenPictureZoomsAboutThePointerAndPans()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        freezeAt(FilmOrigin + QPoint(5, 5));
        windows->document.setExcerpt(IntRect{100, 100, 140, 120});
        auto &area = windows->find<QWidget>("FilmArea");
        const QPoint pointer = FilmOrigin + QPoint(100, 100);
        // Qt counts 120 units of angle for one notch of a common wheel. Several notches go out as
        // one event, so the zoom has to follow the amount and not the number of events.
        const auto wheel = [&](int notches, Qt::KeyboardModifiers keys) {
            QWheelEvent event(pointer, area.mapToGlobal(pointer), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              keys, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&area, &event);
        };
        // Without Ctrl the wheel must leave the picture alone.
        wheel(1, Qt::NoModifier);
        QCOMPARE(windows->picture().geometry(), QRect(FilmOrigin, QSize(320, 240)));
        wheel(3, Qt::ControlModifier);
        // 1.25 cubed: some twice as large, the film point (100, 100) still under the pointer.
        const QRect zoomed = windows->picture().geometry();
        // 1.25 cubed is 1.953: 320 * 1.953 = 625 and 240 * 1.953 = 468.75, rounded to 469.
        QCOMPARE(zoomed.size(), QSize(625, 469));
        // Film point 100 lies at 100 * 1.953 = 195 within the zoomed picture. Two pixels are
        // allowed for rounding the size and the position.
        QVERIFY((zoomed.topLeft() + QPoint(195, 195) - pointer).manhattanLength() <= 2);
        // The excerpt's frame is drawn where the excerpt is, zoomed.
        QImage plain = windows->document.player().currentFrame().scaled(zoomed.size()).convertToFormat(
            QImage::Format_RGB32);
        // The frame scales with the rounded picture size: 120 * 469 / 240 = 234.5 becomes 235,
        // where the plain factor would give 234. The right edge is 140 * 1.953 = 273.
        drawXorFocusRect(plain, IntRect{195, 195, 273, 235});
        QCOMPARE(windows->picture().picture(), plain);

        // A drag of the excerpt's right edge by 39 screen pixels: 20 film pixels.
        mouse->press(Qt::LeftButton, zoomed.topLeft() + QPoint(273, 210));
        mouse->move(zoomed.topLeft() + QPoint(290, 210));
        mouse->release(Qt::LeftButton, zoomed.topLeft() + QPoint(312, 210));
        QCOMPARE(windows->document.excerpt(), (IntRect{100, 100, 160, 120}));

        // The middle button moves the picture, not the excerpt.
        mouse->press(Qt::MiddleButton, pointer);
        mouse->move(pointer + QPoint(-30, 20));
        mouse->release(Qt::MiddleButton, pointer + QPoint(-30, 20));
        // Only the position changes, by exactly the pointer's travel; the size stays as zoomed.
        QCOMPARE(windows->picture().geometry(), zoomed.translated(-30, 20));
        QCOMPARE(windows->document.excerpt(), (IntRect{100, 100, 160, 120}));

        // Zoomed out again: the picture as unzoomed.
        wheel(-10, Qt::ControlModifier);
        // Ten notches out after three in would go below the unzoomed size, but the zoom stops
        // there. The shift made with the middle button is gone too, as the picture stands centred
        // again.
        QCOMPARE(windows->picture().geometry(), QRect(FilmOrigin, QSize(320, 240)));
    }

    void sceneCommandsWithoutAFilmChangeNothing()
    {
        BoxLog log;
        const QStringList before = windows->statusTexts();
        // Called directly as well as through the menu actions, so the window's own methods must
        // cope with the missing film and not rely on a command being off.
        window().markSceneStart();
        window().markSceneEnd();
        for (const char *command : {"AusschnittAnfangsetzen1", "AusschnittEndesetzen1"})
            windows->action(command).trigger();
        QCOMPARE(windows->document.scene(), (SceneWindow{0, 0}));
        QCOMPARE(windows->statusTexts(), before);
        QVERIFY(log.shown.isEmpty());
    }

    void errorInAHandlerEndsItInTheErrorBox()
    {
        BoxLog log;
        // Start without a film, as if its command had been left on.
        QAction &start = windows->action("VideoStart1");
        // A disabled action ignores trigger, and this one is off without a film, so the handler
        // would not even be reached.
        start.setEnabled(true);
        start.trigger();
        QCOMPARE(log.shown.size(), 1);
        QVERIFY(!log.shown.first().text.isEmpty());
        QCOMPARE(log.shown.first().icon, BoxIcon::Error);
        QCOMPARE(log.shown.first().caption, applicationTitle());
        // The error must not leave the document half started or take the window down: the state is
        // as before and the program goes on.
        QCOMPARE(windows->document.state(), RunState::NoFilm);
        QVERIFY(window().isVisible());
    }
};

// The test class is declared in a source file, not in a header, so the code moc generates for it
// is included at the end, after the full declaration.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
