/*
 * Joins the document's film, excerpt, scene and measurement to one window of menus, picture area,
 * track bar and status panels. Commands go from menu, keys or mouse to the document, whose signals
 * come back and refresh captions, panels and enabled states. The user sees either the live video
 * panel or the frozen picture, which share one rectangle. Long runs let events through between
 * frames, so other handlers can be entered while a run's own handler is still on the call stack;
 * the state checks in the handlers and in updateCommands() matter for that reason.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/PictureFit.h"
#include "core/document/Document.h"
#include "core/document/UserSettings.h"
#include "core/film/FilmError.h"
#include "core/film/FilmFileTypes.h"
#include "core/film/FilmPlayer.h"
#include "core/film/RecordingRate.h"
#include "core/film/SampleFilmFolder.h"
#include "core/measure/LengthText.h"
#include "core/measure/MotionMeasurement.h"
#include "core/strip/SeriesNames.h"
#include "ui/common/FilmErrorText.h"
#include "ui/common/GlyphMenuBarStyle.h"
#include "ui/common/Glyphs.h"
#include "ui/common/HandlerGuard.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/WindowFont.h"
#include "ui/layout/LayoutDialog.h"
#include "ui/measure/MeasureWindow.h"
#include "ui/mainwindow/FrozenPicture.h"
#include "ui/mainwindow/MeasurementMarks.h"
#include "ui/mainwindow/PictureMeasuring.h"
#include "ui/mainwindow/PictureMouse.h"
#include "ui/mainwindow/RunInputGuard.h"
#include "ui/mainwindow/RunProgress.h"
#include "ui/mainwindow/SeriesDialog.h"
#include "ui/mainwindow/StatusPanels.h"
#include "ui/mainwindow/TrackBar.h"
#include "ui/mainwindow/VideoPanel.h"
#include "ui/print/WindowPrinter.h"
#include "ui/result/ResultWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QSessionManager>
#include <QTimer>

#include <cmath>
#include <optional>
#include <utility>

namespace strobilo {

namespace {

// The smallest client area; the window grows from there.
constexpr int ClientWidth = 640;
constexpr int ClientHeight = 526;
constexpr int VideoAreaHeight = 480;
constexpr int TrackBarHeight = 30;
// Video area, track bar and status bar add up to 480 + 30 + 19 = 529 pixels, three more than the
// client height of 526. The status bar covers the track bar by those three pixels, so a change to
// one height shifts the overlap.
constexpr int StatusBarHeight = 19;
// The track bar's blank lower rim lies under the status bar.
constexpr int BelowVideoArea = ClientHeight - VideoAreaHeight;
// Ten times a second the position panel and the track bar are read afresh from the document; the
// picture itself follows the player's frameChanged signal instead. showFilm() starts this timer
// and showNoFilm() stops it.
constexpr int TimerPeriodMs = 100;
// Counted over the whole native path in UTF-16 units, not over the bare file name: a path of 254
// is opened, one of 255 is passed over without a message.
constexpr int LongestDroppedName = 254;
const QColor PlaceholderColour(255, 204, 204);
const QString NoFilmCaption = QStringLiteral("kein Film geladen");
// The window's own caption, whatever the program file is called (message
// boxes take theirs from the file name).
const QString ProgramCaption = QStringLiteral("Strobilo");

// The position names its frame's time as well ("akt. Position: 1234
// (123,45 s)"): the coordinates and scene panels give it the room. At the
// window's least width the panels narrow to their texts, so the excerpt's
// size shows there too.
const std::vector<int> StatusPanelWidths = {60, 60, 60, 60, 115, 115, 170, 110};
// The values index StatusPanelWidths and the captions handed to StatusPanels in createControls().
// All three lists hold eight entries in the same order, so a new panel has to be added to each at
// the same place.
enum StatusPanel {
    PanelX1,
    PanelY1,
    PanelX2,
    PanelY2,
    PanelSceneStart,
    PanelSceneEnd,
    PanelPosition,
    PanelExcerptSize
};

// Pads the number to three places, so that the text keeps its length for values up to 999: "x1"
// with 7 and "x1" with 320 both come out seven characters long. The label is read as UTF-8.
QString withNumber(const char *label, int value)
{
    return QString::fromUtf8(label) + QString::asprintf(": %3d", value);
}

// "%4.1f" with the decimal separator of the user's locale.
QString fixedPoint(double value, int width)
{
    // Without this option a German locale would write 1234.5 as "1.234,5"; the group separators
    // would clutter the caption and break the fixed width.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 1).rightJustified(width, QLatin1Char(' '));
}

// "%.2f" with the decimal separator of the user's locale.
QString secondsText(double seconds)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(seconds, 'f', 2);
}

// Puts the action straight on the bar, so that a click triggers it with no menu in between; only
// "La&den" gets a menu attached afterwards. The plain object name lets findChild() reach the item
// whatever its caption says.
QAction *menuBarItem(QMenuBar *bar, const QString &caption, MenuGlyph glyph, const char *name)
{
    QAction *item = bar->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setIcon(QIcon(QPixmap::fromImage(menuGlyph(glyph))));
    return item;
}

// Every kind of film the player opens; cameras often write upper-case endings.
QString filmNameFilter()
{
    QStringList patterns;
    for (const QString &ending : filmFileEndings())
        patterns << QStringLiteral("*.") + ending << QStringLiteral("*.") + ending.toUpper();
    // QFileDialog expects the patterns inside the brackets parted by blanks. An ending "avi" gives
    // "*.avi *.AVI" there.
    return QStringLiteral("Video-Dateien (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Builds the title from the film's facts. 250 frames over 10000 ms give 250 / 10000 * 1000 = 25
// pictures a second; a film that reports no length gets a rate of 0 instead of a division by zero.
QString filmCaption(const QString &fileName, const FilmFacts &film, double recordingRate)
{
    // The rate shown is the one the length implies, as the film reports both.
    const double rate = film.lengthMs > 0 ? double(film.frames) / film.lengthMs * 1000 : 0.0;
    QString caption = fileName + QString::asprintf("  Länge: %4d (", film.frames)
                      + fixedPoint(film.lengthMs / 1000.0, 4) + QStringLiteral(" s)  Bilder/sec: ") + fixedPoint(rate, 4)
                      + QString::asprintf("  Breite: %3d  Höhe: %3d", film.width, film.height);
    if (film.variableRate)
        caption += QStringLiteral("  Bildrate schwankt");
    // The comparison is with the rate the film states, not with the one computed above.
    // Differences too small for the one decimal shown stay out: 25.04 against 25 adds nothing, 120
    // against 25 adds the recording rate.
    if (std::abs(recordingRate - film.framesPerSecond) >= 0.05)
        caption += QStringLiteral("  Aufnahme: ") + fixedPoint(recordingRate, 4) + QStringLiteral(" Bilder/sec");
    return caption;
}

}  // namespace

// The document, the measurement, the layout dialog and the result window are kept as references,
// so they must outlive this window. The order of the steps counts: the window's height is taken
// from the filled menu bar, and updateCommands() comes last because it touches controls and
// actions from all three create methods.
MainWindow::MainWindow(Document &document, MotionMeasurement &measurement, LayoutDialog &layoutDialog,
                       ResultWindow &resultWindow, QWidget *parent)
    : QMainWindow(parent)
    , document_(document)
    , measurement_(measurement)
    , layoutDialog_(layoutDialog)
    , resultWindow_(resultWindow)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(ProgramCaption);
    setWindowIcon(applicationIcon());
    setFont(windowFont());
    createControls();
    createMenus();
    createContextMenu();
    // The menu bar's height can depend on how its items fit into the width, so it is asked for at
    // 640 pixels and after createMenus(). Added to the client height, it lets the client area
    // start at its least size.
    resize(ClientWidth, menuBar()->heightForWidth(ClientWidth) + ClientHeight);
    // At the end of a desktop session the question of closeEvent() is put here too. Where the
    // session manager allows no interaction, nothing is asked and the session goes on ending.
    // release() hands the right to interact back, whatever the answer, before cancel() stops the
    // logout.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!manager.allowsInteraction())
            return;
        bool canClose = true;
        runHandler([&] { canClose = confirmQuit(); });
        manager.release();
        if (!canClose)
            manager.cancel();
    });
    connect(&layoutDialog_, &LayoutDialog::settingsCommitted, &document_, &Document::setLayoutSettings);
    // Handed over as a callback and not as a value, so the dialog gets the overlay view that is
    // current at the moment it asks. The callback uses this window, so it may be called only while
    // the window exists.
    layoutDialog_.setOverlayViewSource([this] { return document_.overlayView(); });
    connectDocument();
    setAcceptDrops(true);
    updateCommands();
}

MainWindow::~MainWindow() = default;

// Builds the client area by hand, without a layout; arrangeControls() sets the positions from then
// on. The order matters in two ways: Qt stacks later siblings above earlier ones, and the mouse
// and measuring helpers take references to widgets made before them.
void MainWindow::createControls()
{
    auto *client = new QWidget(this);
    client->setMinimumSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    // The film panel and the frozen picture; a zoomed picture is cut off at
    // the area's edges.
    filmArea_ = new QWidget(client);
    filmArea_->setObjectName(QStringLiteral("FilmArea"));
    filmArea_->setGeometry(0, 0, ClientWidth, VideoAreaHeight);

    frozenPicture_ = new FrozenPicture(filmArea_);
    frozenPicture_->setObjectName(QStringLiteral("Image1"));
    frozenPicture_->setGeometry(0, 30, 105, 41);
    // Mouse events pass through the frozen picture, and likewise through the video panel, to the
    // film area beneath. A drag therefore meets the same widget whichever of the two is showing.
    frozenPicture_->setAttribute(Qt::WA_TransparentForMouseEvents);

    statusPanels_ = new StatusPanels(StatusPanelWidths,
                                     {"x1", "y1", "x2", "y2", "Szenenanfang", "Szenenende", "akt. Position", ""}, client);
    statusPanels_->setObjectName(QStringLiteral("StatusBar2"));

    trackBar_ = new TrackBar(client);
    trackBar_->setObjectName(QStringLiteral("TrackBar1"));
    connect(trackBar_, &TrackBar::userMoved, this, guarded([this] { seekToTrackBar(); }));
    // Its lower rim is blank; the status bar's panels stay whole above it.
    statusPanels_->raise();

    // Made after the frozen picture and so stacked above it, in the same rectangle. Each place
    // below that hides the frozen picture therefore shows this panel again as well; leaving out
    // either half would show the wrong picture or none.
    videoPanel_ = new VideoPanel(filmArea_);
    videoPanel_->setObjectName(QStringLiteral("Panel4"));
    videoPanel_->setGeometry(0, 0, ClientWidth, VideoAreaHeight);
    videoPanel_->setCaption(NoFilmCaption);
    QPalette panelColours = videoPanel_->palette();
    panelColours.setColor(QPalette::Window, PlaceholderColour);
    videoPanel_->setPalette(panelColours);
    videoPanel_->setAttribute(Qt::WA_TransparentForMouseEvents);

    openDialog_ = new QFileDialog(this);
    openDialog_->setObjectName(QStringLiteral("OpenDialog1"));
    openDialog_->setOption(QFileDialog::DontUseNativeDialog);
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts names that do not exist, so a missing film comes to light in openFilm()
    // and not in the dialog. With the default suffix, a typed "lauf" becomes "lauf.AVI".
    openDialog_->setFileMode(QFileDialog::AnyFile);
    openDialog_->setNameFilters({filmNameFilter(), QStringLiteral("Alle Dateien (*)")});
    openDialog_->setDefaultSuffix(QStringLiteral("AVI"));

    runProgress_ = new RunProgress(client);
    runProgress_->setObjectName(QStringLiteral("RunProgress"));
    runProgress_->hide();

    measureWindow_ = new MeasureWindow(measurement_, document_, this);
    connect(measureWindow_, &MeasureWindow::frameChosen, this,
            [this](int frame) { runHandler([&] { showMeasuredFrame(frame); }); });

    pictureMouse_ = new PictureMouse(document_, *filmArea_, *videoPanel_, *frozenPicture_, this);
    connect(pictureMouse_, &PictureMouse::contextMenuRequested, this,
            [this](QPoint globalPos) { contextMenu_->popup(globalPos); });
    // Measuring is plugged into the mouse handling as its tool. A finished line comes back as
    // scaleLineDrawn and leads to the question for its length; a set mark comes back as markSet
    // and moves the film on to the next frame of the scene.
    pictureMeasuring_ = new PictureMeasuring(document_, measurement_, this);
    pictureMouse_->setTool(pictureMeasuring_);
    connect(pictureMeasuring_, &PictureMeasuring::scaleLineDrawn, this,
            [this](const QLineF &line) { runHandler([&] { askScaleLength(line); }); });
    connect(pictureMeasuring_, &PictureMeasuring::markSet, this, guarded([this] { showNextCapturedFrame(); }));
    new MeasurementMarks(document_, measurement_, *pictureMeasuring_, *pictureMouse_, *frozenPicture_);

    positionTimer_ = new QTimer(this);
    positionTimer_->setObjectName(QStringLiteral("Timer1"));
    positionTimer_->setInterval(TimerPeriodMs);
    connect(positionTimer_, &QTimer::timeout, this, guarded([this] { followPosition(); }));

    // The controls follow the client area's size from now on.
    client->installEventFilter(this);
    // The first placing is done by hand, without waiting for a resize event. arrangeControls()
    // reaches the film area, both pictures, the track bar, the panels and the run progress, and
    // with a film PictureMouse too, so all of them have to exist before the event filter and this
    // call.
    arrangeControls();
}

void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // setStyle() takes no ownership of the style, so the window is made its parent and deletes it.
    auto *glyphStyle = new GlyphMenuBarStyle;
    glyphStyle->setParent(this);
    bar->setStyle(glyphStyle);
    // A native bar, as on macOS, would be drawn by the system outside the window. It would pass by
    // the glyph style and upset the window height worked out in the constructor.
    bar->setNativeMenuBar(false);

    openAction_ = menuBarItem(bar, QStringLiteral("La&den"), MenuGlyph::OpenFolder, "Videoladen1");
    playAction_ = menuBarItem(bar, QStringLiteral("St&art"), MenuGlyph::Play, "VideoStart1");
    stopAction_ = menuBarItem(bar, QStringLiteral("St&op"), MenuGlyph::Stop, "VideoStop1");
    sceneStartAction_ = menuBarItem(bar, QStringLiteral("&Beginn"), MenuGlyph::SceneStart, "SelStart1");
    sceneEndAction_ = menuBarItem(bar, QStringLiteral("&Ende"), MenuGlyph::SceneEnd, "SelEnd1");
    layoutAction_ = menuBarItem(bar, QStringLiteral("&Layout"), MenuGlyph::Layout, "Layout1");
    stripAction_ = menuBarItem(bar, QStringLiteral("&Streifen"), MenuGlyph::Floppy, "Dateischreiben1");
    printAction_ = menuBarItem(bar, QStringLiteral("Druc&k"), MenuGlyph::Printer, "Drucken1");
    quitAction_ = menuBarItem(bar, QStringLiteral("&Quit"), MenuGlyph::Door, "Beenden1");
    helpAction_ = menuBarItem(bar, QStringLiteral("&Hilfe"), MenuGlyph::Help, "Hilfe1");

    // "La&den" offers the open dialog and the films opened last.
    auto *openMenu = new QMenu(this);
    openMenu->setObjectName(QStringLiteral("LadenMenu"));
    openMenu->setFont(windowFont());
    QAction *chooseFilm = openMenu->addAction(QStringLiteral("Film &öffnen …"));
    chooseFilm->setObjectName(QStringLiteral("FilmOeffnen"));
    chooseFilm->setShortcut(QKeySequence::Open);
    // The action is added to the window as well as to the menu, which ties its shortcut to the
    // window and not just to a popup that is closed most of the time.
    addAction(chooseFilm);
    recentMenu_ = openMenu->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    recentMenu_->setObjectName(QStringLiteral("ZuletztGeoeffnet"));
    openAction_->setMenu(openMenu);
    connect(chooseFilm, &QAction::triggered, this, guarded([this] { chooseAndOpenFilm(); }));
    connect(openAction_, &QAction::triggered, this, guarded([this] { chooseAndOpenFilm(); }));
    showRecentFilms();
    connect(playAction_, &QAction::triggered, this, guarded([this] { play(); }));
    connect(stopAction_, &QAction::triggered, this, guarded([this] { stop(); }));
    connect(sceneStartAction_, &QAction::triggered, this, guarded([this] { markSceneStart(); }));
    connect(sceneEndAction_, &QAction::triggered, this, guarded([this] { markSceneEnd(); }));
    connect(layoutAction_, &QAction::triggered, this, guarded([this] { showLayoutDialog(); }));
    connect(stripAction_, &QAction::triggered, this, guarded([this] { makeStrip(); }));
    connect(printAction_, &QAction::triggered, this, guarded([this] { printWindow(); }));
    connect(quitAction_, &QAction::triggered, this, guarded([this] { close(); }));
    connect(helpAction_, &QAction::triggered, this, guarded([this] { showHelp(); }));
}

void MainWindow::createContextMenu()
{
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    contextMenu_->setFont(windowFont());
    excerptStartAction_ = contextMenu_->addAction(QStringLiteral("Ausschnitt-Anfang setzen"));
    excerptStartAction_->setObjectName(QStringLiteral("AusschnittAnfangsetzen1"));
    excerptEndAction_ = contextMenu_->addAction(QStringLiteral("Ausschnitt-Ende setzen"));
    excerptEndAction_->setObjectName(QStringLiteral("AusschnittEndesetzen1"));
    cancelAction_ = contextMenu_->addAction(QStringLiteral("Abbruch"));
    cancelAction_->setObjectName(QStringLiteral("Abbruch1"));
    contextMenu_->addSeparator();
    recordingRateAction_ = contextMenu_->addAction(QStringLiteral("Aufnahmerate …"));
    recordingRateAction_->setObjectName(QStringLiteral("RecordingRate"));
    connect(recordingRateAction_, &QAction::triggered, this, guarded([this] { askRecordingRate(); }));
    timeMarksAction_ = contextMenu_->addAction(QStringLiteral("Zeitmarken in der Überlagerung"));
    timeMarksAction_->setObjectName(QStringLiteral("OverlayTimeMarks"));
    timeMarksAction_->setCheckable(true);
    // The check is taken over from the document before toggled is connected, so setting it here
    // does not send the value back as if the user had changed it.
    timeMarksAction_->setChecked(document_.overlayTimeMarks());
    connect(timeMarksAction_, &QAction::toggled, &document_, &Document::setOverlayTimeMarks);
    connect(excerptStartAction_, &QAction::triggered, this, guarded([this] { markSceneStart(); }));
    connect(excerptEndAction_, &QAction::triggered, this, guarded([this] { markSceneEnd(); }));
    // Chosen during a run, this arrives through the events that the run lets in between frames;
    // the handler that started the run is still on the call stack and returns once the run has
    // ended.
    connect(cancelAction_, &QAction::triggered, &document_, &Document::cancelRun);
    createMeasuringItems();
    createMeasureValueItems();
}

void MainWindow::createMeasureValueItems()
{
    contextMenu_->addSeparator();
    // Nothing is connected to this item: its check mark is itself the stored setting.
    // measuresRuns() reads it when makeStrip() starts, so a change takes effect with the next run.
    measureRunsAction_ = contextMenu_->addAction(QStringLiteral("Messen"));
    measureRunsAction_->setObjectName(QStringLiteral("MeasureRuns"));
    measureRunsAction_->setCheckable(true);
    measureValuesAction_ = contextMenu_->addAction(QStringLiteral("Messwerte …"));
    measureValuesAction_->setObjectName(QStringLiteral("MeasureValues"));
    connect(measureValuesAction_, &QAction::triggered, this, guarded([this] { showMeasureValues(); }));
}

void MainWindow::createMeasuringItems()
{
    contextMenu_->addSeparator();
    scaleAction_ = contextMenu_->addAction(QStringLiteral("Maßstab setzen …"));
    scaleAction_->setObjectName(QStringLiteral("SetScale"));
    connect(scaleAction_, &QAction::triggered, this, guarded([this] { drawScaleLine(); }));
    originAction_ = contextMenu_->addAction(QStringLiteral("Ursprung setzen"));
    originAction_->setObjectName(QStringLiteral("SetOrigin"));
    connect(originAction_, &QAction::triggered, this, guarded([this] { clickOrigin(); }));
    handMarkingAction_ = contextMenu_->addAction(QStringLiteral("Positionen von Hand setzen"));
    handMarkingAction_->setObjectName(QStringLiteral("HandMarking"));
    handMarkingAction_->setCheckable(true);
    connect(handMarkingAction_, &QAction::toggled, this, [this](bool on) { runHandler([&] { setHandMarking(on); }); });
    removeMarkAction_ = contextMenu_->addAction(QStringLiteral("Position entfernen"));
    removeMarkAction_->setObjectName(QStringLiteral("RemoveMark"));
    connect(removeMarkAction_, &QAction::triggered, this, guarded([this] { removeMark(); }));
    // Whether "Position entfernen" is offered depends on the marks, so a change of the measurement
    // has to refresh the commands just as a change of the document's state does.
    connect(&measurement_, &MotionMeasurement::changed, this, [this] { updateCommands(); });
}

// Carries the way back from the document to the window. Handlers that change the film, excerpt,
// scene or recording rate leave the display to these connections, so a change made elsewhere shows
// up in the same way.
void MainWindow::connectDocument()
{
    connect(&document_, &Document::filmChanged, this, [this] { document_.hasFilm() ? showFilm() : showNoFilm(); });
    connect(&document_, &Document::excerptChanged, this, [this] { showExcerpt(); });
    connect(&document_, &Document::sceneChanged, this, [this] { showScene(); });
    // The end of a run is a change of state, so a frame that showCurrentFrame() held back is made
    // up for here. Without this the picture could stay on an earlier frame than the last one of
    // the run.
    connect(&document_, &Document::stateChanged, this, [this] {
        updateCommands();
        if (framePending_)
            showCurrentFrame();
    });
    connect(&document_, &Document::runProgressed, this, [this] { showRunProgress(); });
    connect(&document_, &Document::recordingRateChanged, this, [this] { showCaption(); });
    connect(&document_.player(), &FilmPlayer::frameChanged, this, [this] { showCurrentFrame(); });
}

void MainWindow::showCurrentFrame()
{
    // A run moves on faster than anyone can watch; each picture shown costs
    // a whole conversion and a smooth scaling of a frame on the thread that
    // makes the strip, so it shows the film some four times a second, enough
    // to see it go on, and its last frame at the end.
    constexpr qint64 runFrameMs = 250;
    // Frames arriving 0, 100, 200 and 260 ms into a run show the first and the last; the two
    // between only set framePending_. A timer not yet started is not valid and lets the first
    // frame through. Outside a run nothing is held back.
    if (document_.isRunning() && frameShown_.isValid() && frameShown_.elapsed() < runFrameMs) {
        framePending_ = true;
        return;
    }
    framePending_ = false;
    frameShown_.start();
    videoPanel_->setFrame(document_.player().currentFrame());
}

// The lines are built once and joined on each call. They are parted by carriage returns, not line
// feeds, so whatever shows the text has to take those as line breaks; an empty entry gives a blank
// line.
QString MainWindow::helpText()
{
    static const QStringList lines = {
        QStringLiteral("K u r z a n l e i t u n g :"),
        QString(),
        QStringLiteral("Als erstes einen Film öffnen: Laden, dann \"Film öffnen …\" oder einen der"),
        QStringLiteral("zuletzt geöffneten Filme; ein Film kann auch ins Fenster gezogen werden."),
        QStringLiteral("Das Fenster lässt sich beliebig vergrößern, das Bild wächst mit."),
        QStringLiteral("Mit Start und Stop läuft der Film; mit Beginn und Ende (oder im Menü der"),
        QStringLiteral("rechten Maustaste) wird die Szene festgelegt. Mit dem Schieberegler und"),
        QStringLiteral("den Tasten \",\" und \".\" geht der angehaltene Film bildweise vor und zurück."),
        QStringLiteral("Ein Klick ins Bild hält es an und zeigt den Ausschnitt. Außerhalb des"),
        QStringLiteral("Ausschnitts ziehen zeichnet einen neuen, im Ausschnitt ziehen verschiebt"),
        QStringLiteral("ihn, an Rand und Ecken ziehen ändert seine Größe; die Pfeiltasten"),
        QStringLiteral("verschieben ihn um ein Filmpixel (mit Umschalt um zehn), Esc nimmt das"),
        QStringLiteral("Ziehen zurück. Ein bloßer Klick lässt den Ausschnitt, wie er ist."),
        QStringLiteral("Unter Layout werden Anordnung, Zeitstempel, Farben und \"Zeitraffer\""),
        QStringLiteral("gewählt; die Vorschau zeigt das Ergebnis. \"Überlagerung\" macht ein"),
        QStringLiteral("Stroboskopbild: das bewegte Objekt jedes Bildes auf dem ruhenden"),
        QStringLiteral("Hintergrund, ohne gewählten Ausschnitt aus dem ganzen Bild."),
        QStringLiteral("Streifen erzeugt das Bild; es lässt sich als BMP oder PNG speichern und"),
        QStringLiteral("im Ergebnisfenster mit Strg + Mausrad oder Strg++ / Strg+- zoomen."),
        QStringLiteral("Hinweis: je nach Datenquelle kann es sein, dass jeweils zwei oder mehr"),
        QStringLiteral("aufeinanderfolgende Bilder gleich sind; dann \"Zeitraffer\" erhöhen."),
        QStringLiteral("Für Zeitlupenfilme setzt \"Aufnahmerate …\" im Menü der rechten Maustaste"),
        QStringLiteral("die Bilder pro Sekunde der Aufnahme, damit die Zeiten stimmen."),
        QStringLiteral("Zum Messen im angehaltenen Bild: \"Maßstab setzen …\", dann eine Linie über eine"),
        QStringLiteral("bekannte Länge ziehen und die Länge in Metern eingeben; \"Ursprung setzen\","),
        QStringLiteral("dann ins Bild klicken. Bei \"Positionen von Hand setzen\" setzt jeder Klick die"),
        QStringLiteral("Position im gezeigten Bild und zeigt das nächste Bild der Szene."),
        QStringLiteral("\"Messwerte …\" zeigt Zeit, Ort, Geschwindigkeit und Beschleunigung des"),
        QStringLiteral("Objekts als Tabelle und Diagramm mit angepasster Kurve; ein Klick auf eine"),
        QStringLiteral("Zeile zeigt ihr Bild. Mit \"Messen\" misst jeder Lauf mit. Was bei der"),
        QStringLiteral("Überlagerung als Objekt zählt, stellt \"Empfindlichkeit\" unter Layout ein."),
        QStringLiteral("Druck gibt das Fenster auf dem Standarddrucker aus;"),
        QStringLiteral("Esc bricht das Erzeugen der Streifen ab."),
    };
    return lines.join(QLatin1Char('\r'));
}

// Derives every state set here afresh from the document, so it may be called at any time once the
// actions exist, and twice in a row does no harm. Stop and the scene marks also work while the
// film plays; start, strip, track bar and measuring need it at rest; opening works without a film
// but neither during playback nor during a run.
void MainWindow::updateCommands()
{
    const RunState state = document_.state();
    const bool running = document_.isRunning();
    const bool filmAtRest = state == RunState::Stopped || state == RunState::Frozen;
    const bool hasFilm = state != RunState::NoFilm;
    openAction_->setEnabled(!running && state != RunState::Playing);
    playAction_->setEnabled(filmAtRest);
    stripAction_->setEnabled(filmAtRest);
    trackBar_->setEnabled(filmAtRest);
    videoPanel_->setEnabled(!running && state != RunState::Playing);
    layoutAction_->setEnabled(!running);
    stopAction_->setEnabled(hasFilm && !running);
    sceneStartAction_->setEnabled(hasFilm && !running);
    sceneEndAction_->setEnabled(hasFilm && !running);
    cancelAction_->setEnabled(running);
    recordingRateAction_->setEnabled(hasFilm && !running);
    scaleAction_->setEnabled(filmAtRest);
    originAction_->setEnabled(filmAtRest);
    handMarkingAction_->setEnabled(filmAtRest);
    removeMarkAction_->setEnabled(filmAtRest && measurement_.marks().contains(document_.position()));
    measureValuesAction_->setEnabled(filmAtRest);
    // Placed before it is shown, so that the progress does not appear for a moment at the spot of
    // an earlier run.
    placeRunProgress();
    runProgress_->setVisible(running);
}

void MainWindow::placeRunProgress()
{
    // Over the panels right of the excerpt's; their room follows their
    // texts at the least width.
    const QRect bar = statusPanels_->geometry();
    // panelLeft() counts from the status bar's own edge, hence bar.left() is added below. If the
    // bar is 640 wide and the scene panel begins at 240, the progress covers the remaining 400
    // pixels and leaves the four coordinates readable.
    const int left = statusPanels_->panelLeft(PanelSceneStart);
    runProgress_->setGeometry(bar.left() + left, bar.top(), bar.width() - left, bar.height());
}

void MainWindow::showRunProgress()
{
    // Placed anew at each step, as the panels' widths can follow their texts and the position text
    // changes while the run goes on.
    placeRunProgress();
    runProgress_->showProgress(document_.runDone(), document_.runTotal());
}

// The document counts frames from 0, the panel from 1: position 1233 is shown as 1234, with the
// time of frame 1233. The track bar gets the document's number unchanged. Called by the timer, and
// directly after a seek so that the display need not wait for the next tick.
void MainWindow::followPosition()
{
    if (!document_.hasFilm())
        return;
    const int position = document_.position();
    statusPanels_->setPanelText(PanelPosition, withNumber("akt. Position", position + 1) + QStringLiteral(" (")
                                                   + secondsText(document_.player().frameTime(position))
                                                   + QStringLiteral(" s)"));
    trackBar_->setPosition(position);
}

// Answers a move of the track bar by the user and thaws a frozen picture. Code that moves the bar
// while the picture should stay frozen blocks the bar's signals first, as showMeasuredFrame() and
// showFrozenOrStopped() do. The seek comes before the video panel is shown, so the panel appears
// after the film has moved.
void MainWindow::seekToTrackBar()
{
    if (document_.hasFilm() && document_.state() != RunState::Playing)
        document_.seek(trackBar_->position());
    if (!frozenPicture_->isHidden()) {
        frozenPicture_->hide();
        videoPanel_->show();
    }
    document_.unfreeze();
}

void MainWindow::showExcerpt()
{
    const IntRect &excerpt = document_.excerpt();
    statusPanels_->setPanelText(PanelX1, withNumber("x1", excerpt.left));
    statusPanels_->setPanelText(PanelY1, withNumber("y1", excerpt.top));
    statusPanels_->setPanelText(PanelX2, withNumber("x2", excerpt.right));
    statusPanels_->setPanelText(PanelY2, withNumber("y2", excerpt.bottom));
    // The size is positive whichever way round the corners lie: left 300 and right 120 give 180.
    statusPanels_->setPanelText(PanelExcerptSize, QStringLiteral("%1 × %2")
                                                      .arg(std::abs(excerpt.right - excerpt.left))
                                                      .arg(std::abs(excerpt.bottom - excerpt.top)));
}

void MainWindow::showScene()
{
    const SceneWindow scene = document_.scene();
    statusPanels_->setPanelText(PanelSceneStart, withNumber("Szenenanfang", scene.start));
    statusPanels_->setPanelText(PanelSceneEnd, withNumber("Szenenende", scene.end));
    trackBar_->setSelectionStart(scene.start);
    trackBar_->setSelectionEnd(scene.end);
}

// Installed on the client area in createControls(). The resize is only observed: the base class's
// answer is returned, so the client area still handles the event itself.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        arrangeControls();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::arrangeControls()
{
    // Before the first show the client area may not have its size yet.
    const QSize client = centralWidget()->size().expandedTo(centralWidget()->minimumSize());
    // At the least height of 526 this gives 480. A client height of 600 gives 554: the track bar
    // then reaches from 554 to 584, and the status bar begins at 581, so the overlap stays the
    // same at every size.
    const int videoHeight = client.height() - BelowVideoArea;
    filmArea_->setGeometry(0, 0, client.width(), videoHeight);
    trackBar_->setGeometry(0, videoHeight, client.width(), TrackBarHeight);
    statusPanels_->setGeometry(0, client.height() - StatusBarHeight, client.width(), StatusBarHeight);
    placeRunProgress();
    fitPicture();
}

// Works out where the film lies in the area after a resize or a new film. PictureMouse gets the
// new fit before the frozen picture is drawn again, and the video panel gets its frame before
// frame() is read for that drawing. Without a film there is no fit, and the panel fills the whole
// area.
void MainWindow::fitPicture()
{
    if (!document_.hasFilm()) {
        videoPanel_->setGeometry(filmArea_->rect());
        return;
    }
    const PictureFit fit(document_.film().size(), filmArea_->size(), QSize(ClientWidth, VideoAreaHeight));
    pictureMouse_->setFit(fit);
    videoPanel_->setGeometry(fit.shownRect());
    frozenPicture_->setGeometry(fit.shownRect());
    videoPanel_->setFrame(document_.player().currentFrame());
    if (!frozenPicture_->isHidden())
        pictureMouse_->showFrozenFrame(videoPanel_->frame());
}

// Brings the whole window over to a newly opened film. fitPicture() has to come before the
// starting excerpt, which is taken from the fit that PictureMouse has just been given; an unscaled
// picture keeps the excerpt the document already has.
void MainWindow::showFilm()
{
    const FilmFacts film = document_.film();
    const QString &fileName = document_.filmFileName();
    frozenPicture_->hide();
    fitPicture();
    if (pictureMouse_->unzoomedFit().isScaled())
        document_.setStartingExcerpt(pictureMouse_->unzoomedFit().initialBand());
    videoPanel_->show();
    showCaption();
    lastFilmFolder_ = QFileInfo(fileName).absolutePath();
    // Kept as an absolute path, so that the entry still finds the film when the program runs in
    // another working folder.
    setRecentFilms(withRecentFilm(recentFilms_, QFileInfo(fileName).absoluteFilePath()));
    trackBar_->setMaximumPosition(film.frames);
    // Whole-number division: 1550 frames give 15, and a film of fewer than 100 frames gives 0.
    trackBar_->setFrequency(film.frames / 100);
    videoPanel_->setCaption(fileName);
    // A remembered frame and a half-finished measuring step belong to the previous film's picture
    // and must not carry over to this one.
    pictureMouse_->forgetFrame();
    pictureMeasuring_->cancel();
    positionTimer_->start();
}

// Cuts the list to the number kept, so callers may pass a longer one, and rebuilds the submenu to
// match. Entries beyond the limit drop off the end.
void MainWindow::setRecentFilms(const QStringList &films)
{
    recentFilms_ = films.mid(0, UserSettings::RecentFilmCount);
    showRecentFilms();
}

void MainWindow::showRecentFilms()
{
    // clear() also deletes the old entries, which the menu owns, and their connections go with
    // them. The list is rebuilt whole instead of being patched.
    recentMenu_->clear();
    recentMenu_->setEnabled(!recentFilms_.isEmpty());
    for (int i = 0; i < recentFilms_.size(); ++i) {
        // Copied into the handler on purpose: opening the film leads through showFilm() to
        // setRecentFilms(), which replaces recentFilms_ while openFilm() is still using the name.
        const QString film = recentFilms_[i];
        // Entries count from 1, and the ampersand makes the number the key that picks the entry.
        // The path is filled in last, so a "%1" within it is not taken for a placeholder.
        QAction *item = recentMenu_->addAction(QStringLiteral("&%1  %2").arg(i + 1).arg(QDir::toNativeSeparators(film)));
        connect(item, &QAction::triggered, this, guarded([this, film] { openFilm(film); }));
    }
}

void MainWindow::showCaption()
{
    setWindowTitle(filmCaption(document_.filmFileName(), document_.film(), document_.recordingRate()));
}

void MainWindow::askRecordingRate()
{
    if (!document_.hasFilm())
        return;
    // Typed as text: a spin box would take "119,88" under an English locale
    // for 11988 and keep only the decimals it shows.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Three decimals are written and the needless zeros cut off again: "119,880" becomes "119,88"
    // and "25,000" becomes "25". As the decimals are always there, the zeros of a whole number
    // survive: "100,000" becomes "100".
    QString typed = locale.toString(document_.recordingRate(), 'f', 3);
    typed.remove(QRegularExpression(QStringLiteral("[.,]?0+$")));
    // Asks until the text can be read or the user cancels. The text typed goes back into the
    // field, so that a slip can be corrected instead of typed anew.
    for (;;) {
        bool accepted = false;
        typed = QInputDialog::getText(this, QStringLiteral("Aufnahmerate"),
                                      QStringLiteral("Bilder pro Sekunde bei der Aufnahme:"), QLineEdit::Normal, typed,
                                      &accepted);
        if (!accepted)
            return;
        if (const std::optional<double> rate = parseRecordingRate(typed)) {
            document_.setRecordingRate(*rate);
            return;
        }
        showErrorBox(QStringLiteral("Die Aufnahmerate muss eine Zahl von 1 bis 100000 Bildern pro Sekunde sein, "
                                    "mit höchstens drei Stellen nach dem Komma"));
    }
}

// Counterpart of showFilm(): the panel fills the whole area again with its placeholder caption,
// the title falls back to the program's name, and whatever mouse or measuring step was under way
// on the old film is dropped.
void MainWindow::showNoFilm()
{
    positionTimer_->stop();
    frozenPicture_->hide();
    videoPanel_->setGeometry(filmArea_->rect());
    videoPanel_->setCaption(NoFilmCaption);
    videoPanel_->show();
    setWindowTitle(ProgramCaption);
    pictureMouse_->forgetFrame();
    pictureMeasuring_->cancel();
}

void MainWindow::chooseAndOpenFilm()
{
    // While no folder of an earlier film is known, the dialog starts in the sample films' folder.
    openDialog_->setDirectory(lastFilmFolder_.isEmpty() ? sampleFilmFolder(QCoreApplication::applicationDirPath())
                                                        : lastFilmFolder_);
    if (openDialog_->exec() != QDialog::Accepted || openDialog_->selectedFiles().isEmpty())
        return;
    openFilm(openDialog_->selectedFiles().first());
}

// Common way in for the dialog, the recent films and dropped files. It shows only progress and
// failure; the new film itself reaches the window through filmChanged and showFilm().
void MainWindow::openFilm(const QString &fileName)
{
    // Paints before it returns. An update() would wait for the event loop, which the reading of
    // the film may hold up, and leave the spot of a closed dialog or menu unpainted.
    repaint();
    setCursor(Qt::WaitCursor);
    // Films without an index of their own are read whole; when that takes
    // a while, the user sees how far it is and may stop it.
    QProgressDialog opening(QStringLiteral("Film wird geöffnet …"), QStringLiteral("Abbrechen"), 0, 1000, this);
    opening.setObjectName(QStringLiteral("OpeningProgress"));
    opening.setWindowTitle(applicationTitle());
    opening.setWindowModality(Qt::ApplicationModal);
    // A film that opens quickly brings up no progress dialog at all. Auto reset is off because
    // reaching 1000 would otherwise reset and close the dialog while the opening may still be
    // finishing.
    opening.setMinimumDuration(500);
    opening.setAutoReset(false);
    const auto progress = [&](double fraction) {
        opening.setValue(static_cast<int>(fraction * 1000));
        // User input is held back until the progress dialog is visible, so the window's commands
        // cannot be used in the middle of opening. Once it is up, input is let in for its
        // "Abbrechen" button; being application modal, it keeps that input from the other windows.
        // The fraction 0.42 stands at 420 of its 1000 steps.
        QCoreApplication::processEvents(opening.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        return !opening.wasCanceled();
    };
    try {
        document_.openFilm(fileName, progress);
    } catch (const FilmError &error) {
        unsetCursor();
        // Stopped by the user's own wish, so no message follows.
        if (error.problem() == FilmProblem::OpeningCancelled)
            return;
        // The film that was open stays, as it was.
        showMessage(filmLoadFailureText(error, fileName));
        return;
    } catch (...) {
        // The waiting cursor has to go on each way out, so other exceptions are caught just long
        // enough to reset it and then passed on to the caller's guard.
        unsetCursor();
        throw;
    }
    unsetCursor();
}

// Opens the files one after the other, each in place of the one before. With several dropped at
// once, the last that can be opened stays.
void MainWindow::openDroppedFiles(const QStringList &fileNames)
{
    for (const QString &name : fileNames) {
        if (name.size() <= LongestDroppedName)
            openFilm(name);
    }
}

void MainWindow::play()
{
    document_.play();
}

void MainWindow::stop()
{
    document_.stop();
}

void MainWindow::markSceneStart()
{
    document_.markSceneStart();
}

void MainWindow::markSceneEnd()
{
    document_.markSceneEnd();
}

void MainWindow::showLayoutDialog()
{
    layoutDialog_.showOrRaise(document_.layoutSettings());
}

void MainWindow::showHelp()
{
    showMessage(helpText());
}

// Shared by closeEvent() and the end of a desktop session. Only the OK answer counts as consent,
// so any other result keeps the program running.
bool MainWindow::confirmQuit()
{
    return askUser(QStringLiteral("Soll das Programm beendet werden?"), DialogKind::Information,
                      ButtonNo | ButtonOK)
           == ResultOK;
}

// Makes the callback that a run calls between its frames. The first call handles events at once,
// later ones when 40 ms have passed: with a frame every 10 ms that is every fourth call. The timer
// lives inside the callback, so each run starts with a fresh one.
std::function<void()> MainWindow::runEvents()
{
    const bool shownAtStart = isVisible();
    // Some 25 times a second answers the user at once; handling events
    // after every frame of a fast run costs it a tenth of its time.
    constexpr qint64 runEventsMs = 40;
    return [this, shownAtStart, since = QElapsedTimer()]() mutable {
        if (since.isValid() && since.elapsed() < runEventsMs)
            return;
        since.start();
        QCoreApplication::processEvents();
        // A window that was visible at the start and is hidden now was closed or put away during
        // the run, so the run ends. A window that was not visible to begin with does not cancel
        // its own run.
        if (shownAtStart && !isVisible())
            document_.cancelRun();
    };
}

// Makes whichever result the layout asks for: a series of files, an overlay or a strip. The live
// picture is put back first. The guard lives to the end of the function, so it also spans the
// questions and the showing of the result.
void MainWindow::makeStrip()
{
    frozenPicture_->hide();
    videoPanel_->show();
    document_.unfreeze();
    RunInputGuard guard(*this);
    const int orientation = document_.layoutSettings().orientation;
    if (orientation == ImageSeries) {
        guard.refuseClosing(true);
        exportSeries();
        return;
    }
    const auto betweenFrames = runEvents();
    const bool measuring = measuresRuns();
    if (orientation == OverlayPicture) {
        // With "Messen" on, the measurement makes the overlay itself, so one run gives both
        // picture and values. An empty result leaves the result window as it was.
        const std::optional<StripImage> image =
            measuring ? measurement_.makeOverlay(betweenFrames) : document_.makeOverlay(betweenFrames);
        if (!image)
            return;
        showResult(*image, ResultKind::Overlay, wholePicture(image->pixels().size()));
        if (measuring)
            measureWindow_->showOrRaise();
        return;
    }
    // The job holds plan and settings together. Strip and paper sheet are both made from it, so
    // they agree even if other settings are committed while events are handled during the run.
    const StripJob job = document_.planStrip();
    // The question is whether to cancel, so Yes leaves without a strip and No makes it in spite of
    // the mismatch.
    if (job.plan.orientationMismatch
        && askUser(QStringLiteral("Streifen passt nicht zu Orientierung. Abbrechen?"), DialogKind::Confirmation,
                      ButtonYes | ButtonNo)
               == ResultYes)
        return;
    const std::optional<StripImage> image = document_.makeStrip(job, betweenFrames);
    if (!image)
        return;
    // The strip's frames are not the overlay's: measuring takes a run of its
    // own, and a cancelled one still leaves the strip shown.
    const bool measured =
        measuring && (measurement_.measuresCurrentScene() || measurement_.measureScene(betweenFrames));
    // A scene that is already measured is not run through again. The strip is shown in either
    // case; the values open only when there is a complete measurement to show.
    showResult(*image, ResultKind::Strip, stripPicture(job.plan, job.settings));
    if (measured)
        measureWindow_->showOrRaise();
}

bool MainWindow::measuresRuns() const
{
    return measureRunsAction_->isChecked();
}

void MainWindow::setMeasuresRuns(bool on)
{
    measureRunsAction_->setChecked(on);
}

// Uses the measurement at hand when it still fits the current scene and makes a new run otherwise.
// The guard belongs to the inner block, so it is released before the measure window opens; a run
// that was cancelled opens nothing.
void MainWindow::showMeasureValues()
{
    if (!document_.hasFilm() || document_.isRunning())
        return;
    if (!measurement_.measuresCurrentScene()) {
        frozenPicture_->hide();
        videoPanel_->show();
        document_.unfreeze();
        RunInputGuard guard(*this);
        if (!measurement_.measureScene(runEvents()))
            return;
    }
    measureWindow_->showOrRaise();
}

// Follows a choice in the measure window to its frame and leaves the picture frozen there.
// Playback is stopped before the seek, as it would otherwise run on from the frame just reached.
void MainWindow::showMeasuredFrame(int frame)
{
    if (!document_.hasFilm() || document_.isRunning())
        return;
    if (document_.state() == RunState::Playing)
        document_.stop();
    document_.seek(frame);
    {
        // The track bar follows; it is not the user moving it, which would
        // thaw the frozen picture.
        const QSignalBlocker quiet(trackBar_);
        followPosition();
    }
    // A live picture is frozen first, one already frozen stays so. In both cases the frame reached
    // by the seek is then drawn into the frozen picture.
    if (document_.state() != RunState::Frozen)
        pictureMouse_->freezePicture();
    pictureMouse_->showFrozenFrame(videoPanel_->frame());
}

void MainWindow::showResult(const StripImage &image, ResultKind kind, const PaperPicture &onPaper)
{
    // Sheet and film name go in first, so that the result window already has them when showImage()
    // brings the picture up.
    resultWindow_.setPaperSheet(onPaper, document_.paperCaption());
    resultWindow_.setInputFilm(document_.filmFileName(), kind);
    resultWindow_.showImage(image);
}

void MainWindow::exportSeries()
{
    // Proposed: beside the film, where the user finds them, in the format
    // last chosen.
    SeriesDialog choice(QFileInfo(document_.filmFileName()).absolutePath(),
                        lastSeriesFormat_.value_or(resultWindow_.lastSavedFormat()), this);
    if (choice.exec() != QDialog::Accepted)
        return;
    const QString folder = choice.folder();
    const ImageFileFormat format = choice.format();
    // Remembered as soon as the dialog is accepted, so the choice is proposed again even if the
    // user then declines to replace files.
    lastSeriesFormat_ = format;
    const QString base = seriesBase(document_.filmFileName());
    // Only files of the same base name and format in that folder count. The question names their
    // number and the first of them, and anything but Yes leaves the folder untouched.
    const QList<int> existing = existingSeriesNumbers(folder, base, format);
    if (!existing.isEmpty()) {
        const QString question = QStringLiteral("In %1 gibt es schon %2 Bilder namens %3 usw. Sollen sie ersetzt werden?")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .arg(existing.size())
                                     .arg(seriesFileName(base, existing.first(), format));
        if (askUser(question, DialogKind::Confirmation, ButtonYes | ButtonNo) != ResultYes)
            return;
    }
    // makeStrip() has asked its guard to refuse closing for this case, so the callback only
    // handles events and does not watch for a hidden window as runEvents() does.
    const SeriesOutcome outcome = document_.exportSeries(folder, format, [] { QCoreApplication::processEvents(); });
    const QString written = QStringLiteral("%1 Bilder wurden in %2 gespeichert.")
                                .arg(outcome.filesWritten)
                                .arg(QDir::toNativeSeparators(outcome.folder));
    // A cancelled export reports the same count and folder, with a note in front, so the user
    // knows what is already on the disk.
    showMessage(outcome.cancelled ? QStringLiteral("Export abgebrochen. ") + written : written);
}

void MainWindow::printWindow()
{
    // Frozen before printing, so that the window is printed with a still picture; it stays frozen
    // afterwards.
    pictureMouse_->freezePicture();
    WindowPrinter().print(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Starts as true, so only an answer other than OK can keep the window open; if the question
    // ends without giving an answer, closing goes ahead.
    bool canClose = true;
    runHandler([&] { canClose = confirmQuit(); });
    event->setAccepted(canClose);
}

// Takes a position over only if the point 10 pixels below the top edge, at half the width, lies on
// a screen, so that the title bar can be reached. For a window 640 wide and a single screen
// beginning at 0, (-300, 0) tests (20, 10) and is taken; (-400, 0) tests (-80, 10) and is not,
// which leaves the centring to showEvent().
void MainWindow::restorePosition(QPoint topLeft)
{
    if (!QGuiApplication::screenAt(topLeft + QPoint(width() / 2, 10)))
        return;
    centred_ = true;
    move(topLeft);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Reads the old value and sets the mark in one step, so centring happens at the first show
    // only, and not at all after restorePosition() has placed the window.
    if (std::exchange(centred_, true))
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // move() sets the corner of the frame, title bar and borders included, so the frame is
        // what gets centred; its size is reliable only after the base class has handled the show.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // A second way to the menu besides the request from PictureMouse. Without a film no menu
    // opens, but the event is accepted all the same, so it goes no further.
    if (document_.hasFilm())
        contextMenu_->popup(event->globalPos());
    event->accept();
}

// Checks run from the most specific use of a key to the most general, and a key that was used does
// not reach the base class. The arrow keys move the excerpt only while the picture is frozen;
// otherwise they pass on as usual.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Holding the key down sends repeats; only the first press switches panning on.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        pictureMouse_->setPanKeyHeld(true);
        return;
    }
    // One Escape undoes one thing: a drag first, then a measuring step, and only when neither was
    // under way does it cancel the run below.
    if (event->key() == Qt::Key_Escape && (pictureMouse_->cancelDrag() || pictureMeasuring_->cancel()))
        return;
    if (event->key() == Qt::Key_Escape && document_.isRunning()) {
        document_.cancelRun();
        return;
    }
    if (document_.state() == RunState::Frozen) {
        // One film pixel at a time, ten with Shift.
        const int by = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
        switch (event->key()) {
        case Qt::Key_Left: pictureMouse_->nudgeExcerpt(-by, 0); return;
        case Qt::Key_Right: pictureMouse_->nudgeExcerpt(by, 0); return;
        case Qt::Key_Up: pictureMouse_->nudgeExcerpt(0, -by); return;
        case Qt::Key_Down: pictureMouse_->nudgeExcerpt(0, by); return;
        default: break;
        }
    }
    // The keys are used up in every state, but showFrozenOrStopped() moves the film only when it
    // is stopped or frozen.
    if (event->key() == Qt::Key_Comma || event->key() == Qt::Key_Period) {
        runHandler([&] { stepFrozenOrStopped(event->key() == Qt::Key_Comma ? -1 : 1); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat sends releases as well as presses. Taking those for real would end the panning
    // while the key is still held.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        pictureMouse_->setPanKeyHeld(false);
    QMainWindow::keyReleaseEvent(event);
}

void MainWindow::stepFrozenOrStopped(int frames)
{
    // A seek, not a step: at the end position a step would start over.
    showFrozenOrStopped(document_.position() + frames);
}

// Goes to a frame without changing the mode: a stopped film stays live, a frozen one is drawn
// again with the new frame. In any other state the call does nothing.
void MainWindow::showFrozenOrStopped(int frame)
{
    const RunState state = document_.state();
    if (state != RunState::Stopped && state != RunState::Frozen)
        return;
    document_.seek(frame);
    {
        // The track bar follows the step; it is not the user moving it,
        // which would thaw a frozen picture.
        const QSignalBlocker quiet(trackBar_);
        followPosition();
    }
    if (state == RunState::Frozen) {
        pictureMouse_->showFrozenFrame(videoPanel_->frame());
    }
}

// The line is drawn on a still picture, so a live one is frozen first; a picture already frozen is
// left as it is. clickOrigin() proceeds in the same way.
void MainWindow::drawScaleLine()
{
    if (frozenPicture_->isHidden())
        pictureMouse_->freezeForSelecting();
    pictureMeasuring_->drawScaleLine();
}

void MainWindow::clickOrigin()
{
    if (frozenPicture_->isHidden())
        pictureMouse_->freezeForSelecting();
    pictureMeasuring_->clickOrigin();
}

// Switching on freezes a live picture, provided there is a film; switching off only ends the
// marking and leaves the picture frozen.
void MainWindow::setHandMarking(bool on)
{
    if (on && frozenPicture_->isHidden() && document_.hasFilm())
        pictureMouse_->freezeForSelecting();
    pictureMeasuring_->setHandMarking(on);
}

void MainWindow::removeMark()
{
    measurement_.removeMark(document_.position());
}

// Asks for the real length of the line just drawn and proposes the length of the present scale, if
// there is one. Nothing is set until the text can be read as a length, so cancelling keeps the old
// scale in force.
void MainWindow::askScaleLength(const QLineF &line)
{
    // Typed as text, either decimal separator taken whatever the locale.
    QString typed = measurement_.scale() ? metresText(measurement_.scale()->metres) : QString();
    for (;;) {
        bool accepted = false;
        typed = QInputDialog::getText(this, QStringLiteral("Maßstab"),
                                      QStringLiteral("Länge der gezeichneten Linie in Metern:"), QLineEdit::Normal,
                                      typed, &accepted);
        if (!accepted)
            return;
        if (const std::optional<double> metres = parseMetres(typed)) {
            measurement_.setScale(Scale{line.p1(), line.p2(), *metres});
            return;
        }
        showErrorBox(QStringLiteral("Die Länge muss eine Zahl größer als 0 sein, in Metern, zum Beispiel 2,0"));
    }
}

// Called after each mark set by hand. When no captured frame follows, the picture stays where it
// is, on the frame just marked.
void MainWindow::showNextCapturedFrame()
{
    // Clicking through the scene: the frames a run captures, one by one.
    if (const std::optional<int> next = document_.nextCapturedFrame(document_.position()))
        showFrozenOrStopped(*next);
}

// Any address is welcome here, whatever its kind; dropEvent() does the sorting.
void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList names;
    // Addresses that are not local files are passed over. The others go on as native paths, the
    // form in which openDroppedFiles() measures their length; if none is left, nothing is opened.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            names << QDir::toNativeSeparators(url.toLocalFile());
    }
    event->acceptProposedAction();
    runHandler([&] { openDroppedFiles(names); });
}

}  // namespace strobilo
