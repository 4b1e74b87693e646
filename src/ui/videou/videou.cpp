/*
 * Runs the main window, where a film is loaded, played, limited to a scene and given a picture
 * excerpt drawn with the mouse. Timer1 carries the player's position to the track bar and status
 * bar; the track bar seeks only while the film is not playing, so the two do not drive each other
 * in a circle. Panel4 shows the live film, and a press on it swaps in Image1, a still copy on
 * which the excerpt is dragged. Mouse input reaches both through an event filter on the central
 * widget. A successful OpenVideo sets the sizes, limits and commands that the other handlers work
 * with.
 */
#include "ui/videou/videou.h"

#include "ui/common/GlyphMenuBarStyle.h"
#include "ui/common/Glyphs.h"
#include "ui/common/HandlerGuard.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/WindowFont.h"
#include "ui/layout/LayoutDialog.h"
#include "ui/print/WindowPrinter.h"
#include "ui/videou/FocusRect.h"
#include "ui/videou/Image.h"
#include "ui/videou/StatusBar.h"
#include "ui/videou/StripCaptureRun.h"
#include "ui/videou/TrackBar.h"
#include "ui/videou/VideoPanel.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace strobilo {

namespace {

constexpr int ClientWidth = 640;
constexpr int ClientHeight = 526;
constexpr int VideoAreaHeight = 480;
constexpr int MinimumSelection = 12;
constexpr int TimerPeriodMs = 100;
constexpr int LongestDroppedName = 254;
const QColor PlaceholderColour(255, 204, 204);
const QString NoFilmCaption = QStringLiteral("kein Film geladen");

// The widths add up to 640, the client width. Their order is that of StatusPanel below and of the
// names given to the status bar in createControls, so a change to one needs the same change in the
// others.
const std::vector<int> StatusPanelWidths = {70, 70, 70, 70, 120, 120, 120};
enum StatusPanel { PanelX1, PanelY1, PanelX2, PanelY2, PanelSceneStart, PanelSceneEnd, PanelPosition };

// Pads the number to three places, so 7 gives "x1:   7"; longer numbers are not cut.
QString withNumber(const char *label, int value)
{
    return QString::fromUtf8(label) + QString::asprintf(": %3d", value);
}

// "%4.1f" with the decimal separator of the user's locale.
QString fixedPoint(double value, int width)
{
    // Without this option a locale may group the thousands, and 1234.5 would gain an extra
    // separator.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 1).rightJustified(width, QLatin1Char(' '));
}

// The coordinate of a release, kept at least 12 pixels from the press.
int awayFromPress(int released, int pressed)
{
    // With a press at 100, a release at 95 becomes 88, one at 100 or 105 becomes 112, and one at
    // 130 stays. The direction of the drag is kept, and a plain click counts as a drag to the
    // right or downwards, so the excerpt does not collapse to nothing.
    const int distance = released - pressed;
    if (distance >= -(MinimumSelection - 1) && distance <= -1)
        return pressed - MinimumSelection;
    if (distance >= 0 && distance <= MinimumSelection - 1)
        return pressed + MinimumSelection;
    return released;
}

bool onlyLeftButton(const TShiftState &shift)
{
    // Shift, Alt and Ctrl are masked out one by one, so other flags, such as the one for the
    // numeric keypad, do not stop a drag.
    const Qt::KeyboardModifiers modifierKeys = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    return shift.buttons == Qt::LeftButton && !(shift.keys & modifierKeys);
}

QAction *menuBarItem(QMenuBar *bar, const QString &caption, MenuGlyph glyph, bool enabled)
{
    QAction *item = bar->addAction(caption);
    item->setIcon(QIcon(QPixmap::fromImage(menuGlyph(glyph))));
    item->setEnabled(enabled);
    return item;
}

}  // namespace

// Leaves the smaller value in A; equal values are swapped without effect.
void OrderPair(std::int32_t &A, std::int32_t &B)
{
    if (A >= B)
        std::swap(A, B);
}

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    // CustomizeWindowHint makes the listed buttons count in place of the default set. The maximise
    // button is left out, in keeping with the fixed size set below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Strobilo"));
    setWindowIcon(applicationIcon());
    setFont(windowFont());
    createControls();
    createMenus();
    createContextMenu();
    // Needs the menu bar made by createMenus. Its height depends on the width, as its items may
    // wrap into further rows, and it is added so that the client area keeps its 526 pixels.
    setFixedSize(ClientWidth, MainMenu1->heightForWidth(ClientWidth) + ClientHeight);
    // When the desktop session ends, the same question is put as for closing the window. The
    // session manager must allow interaction before a dialog may appear, and gets that right back
    // through release().
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!manager.allowsInteraction())
            return;
        // Stays true when the question ends without an answer, so the shutdown then goes on.
        bool canClose = true;
        runHandler([&] { FormCloseQuery(canClose); });
        manager.release();
        if (!canClose)
            manager.cancel();
    });
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    auto *client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    // Image1 and Panel4 are made transparent for the mouse below, so their events land on this
    // widget, where eventFilter sorts them out by position.
    client->installEventFilter(this);

    Image1 = new TImage(client);
    Image1->setGeometry(0, 30, 105, 41);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    StatusBar2 = new TStatusBar(StatusPanelWidths,
                                {"x1", "y1", "x2", "y2", "Szenenanfang", "Szenenende", "akt. Position"}, client);
    StatusBar2->setGeometry(0, 507, ClientWidth, 19);

    TrackBar1 = new TTrackBar(client);
    TrackBar1->setGeometry(0, 480, ClientWidth, 30);
    TrackBar1->setEnabled(false);
    connect(TrackBar1, &TTrackBar::Change, this, guarded([this] { TrackBar1Change(); }));
    // Its lower rim is blank; the status bar's panels stay whole above it.
    StatusBar2->raise();

    Panel4 = new TVideoPanel(client);
    Panel4->setGeometry(0, 0, ClientWidth, VideoAreaHeight);
    Panel4->setCaption(NoFilmCaption);
    QPalette panelColours = Panel4->palette();
    panelColours.setColor(QPalette::Window, PlaceholderColour);
    Panel4->setPalette(panelColours);
    Panel4->setAttribute(Qt::WA_TransparentForMouseEvents);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a typed name that does not exist; such a name goes on to OpenVideo like
    // one that was picked.
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setNameFilter(QStringLiteral("Video-Dateien (*.mpg *.mpeg *.avi)"));
    // Completes a name typed without a suffix: "film" becomes "film.AVI".
    OpenDialog1->setDefaultSuffix(QStringLiteral("AVI"));

    Timer1 = new QTimer(this);
    Timer1->setInterval(TimerPeriodMs);
    connect(Timer1, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
}

void TForm1::createMenus()
{
    MainMenu1 = menuBar();
    auto *glyphStyle = new GlyphMenuBarStyle;
    // setStyle does not take ownership of a style, so the form becomes its parent and deletes it.
    glyphStyle->setParent(this);
    MainMenu1->setStyle(glyphStyle);
    // Keeps the bar inside the window on platforms with a global menu bar; the window height
    // computed in the constructor counts on it being there.
    MainMenu1->setNativeMenuBar(false);

    Videoladen1 = menuBarItem(MainMenu1, QStringLiteral("La&den"), MenuGlyph::OpenFolder, true);
    VideoStart1 = menuBarItem(MainMenu1, QStringLiteral("St&art"), MenuGlyph::Play, false);
    VideoStop1 = menuBarItem(MainMenu1, QStringLiteral("St&op"), MenuGlyph::Stop, false);
    SelStart1 = menuBarItem(MainMenu1, QStringLiteral("&Beginn"), MenuGlyph::SceneStart, false);
    SelEnd1 = menuBarItem(MainMenu1, QStringLiteral("&Ende"), MenuGlyph::SceneEnd, false);
    Layout1 = menuBarItem(MainMenu1, QStringLiteral("&Layout"), MenuGlyph::Layout, true);
    Dateischreiben1 = menuBarItem(MainMenu1, QStringLiteral("&Streifen"), MenuGlyph::Floppy, false);
    Drucken1 = menuBarItem(MainMenu1, QStringLiteral("Druc&k"), MenuGlyph::Printer, true);
    Beenden1 = menuBarItem(MainMenu1, QStringLiteral("&Quit"), MenuGlyph::Door, true);
    Hilfe1 = menuBarItem(MainMenu1, QStringLiteral("&Hilfe"), MenuGlyph::Help, true);

    connect(Videoladen1, &QAction::triggered, this, guarded([this] { SpeedButton1Click(); }));
    connect(VideoStart1, &QAction::triggered, this, guarded([this] { VideoStart1Click(); }));
    connect(VideoStop1, &QAction::triggered, this, guarded([this] { VideoStop1Click(); }));
    connect(SelStart1, &QAction::triggered, this, guarded([this] { SpeedButton3Click(); }));
    connect(SelEnd1, &QAction::triggered, this, guarded([this] { SpeedButton4Click(); }));
    connect(Layout1, &QAction::triggered, this, guarded([this] { Layout1Click(); }));
    connect(Dateischreiben1, &QAction::triggered, this, guarded([this] { SpeedButton2Click(); }));
    connect(Drucken1, &QAction::triggered, this, guarded([this] { Drucken1Click(); }));
    connect(Beenden1, &QAction::triggered, this, guarded([this] { SpeedButton5Click(); }));
    connect(Hilfe1, &QAction::triggered, this, guarded([this] { SpeedButton6Click(); }));
}

void TForm1::createContextMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setFont(windowFont());
    AusschnittAnfangsetzen1 = PopupMenu1->addAction(QStringLiteral("Ausschnitt-Anfang setzen"));
    AusschnittEndesetzen1 = PopupMenu1->addAction(QStringLiteral("Ausschnitt-Ende setzen"));
    // Has no handler: choosing it just closes the menu.
    Abbruch1 = PopupMenu1->addAction(QStringLiteral("Abbruch"));
    connect(AusschnittAnfangsetzen1, &QAction::triggered, this, guarded([this] { SpeedButton3Click(); }));
    connect(AusschnittEndesetzen1, &QAction::triggered, this, guarded([this] { SpeedButton4Click(); }));
}

void TForm1::setLayoutDialog(LayoutDialog *dialog)
{
    layoutDialog_ = dialog;
    // The form works with its own copy of the settings, replaced each time the dialog commits;
    // Layout1Click hands that copy back to the dialog.
    connect(dialog, &LayoutDialog::settingsCommitted, this,
            [this](const TLayoutSettings &settings) { LayoutSettings = settings; });
}

void TForm1::FormCreate()
{
    LayoutSettings = defaultLayoutSettings();
    Busy = false;
    // Carries the picture from player to panel. If the player reports a change with no film open,
    // the panel drops its frame and shows its caption again.
    connect(&MediaPlayer1, &MediaPlayer::frameChanged, this, [this] {
        if (MediaPlayer1.isOpen())
            Panel4->setFrame(MediaPlayer1.currentFrame());
        else
            Panel4->clearFrame();
    });
    setAcceptDrops(true);
}

QString TForm1::helpText()
{
    static const QStringList lines = {
        QStringLiteral("K u r z a n l e i t u n g :"),
        QString(),
        QStringLiteral("Als erstes eine Video-Datei öffnen (Menüpunkt Laden)."),
        QStringLiteral("Wahlweise kann auch per \"Drag and Drop\" eine Videodatei in das"),
        QStringLiteral("Fenster gezogen werden."),
        QStringLiteral("Filmbetrachtung ist mit Start und Stop möglich."),
        QStringLiteral("Bei laufendem Film kann mit Beginn und Ende das relevante"),
        QStringLiteral("Zeitfenster festgelegt werden."),
        QStringLiteral("(Alternativ mit der rechten Maustaste das Popup-Menu verlangen.)"),
        QStringLiteral("Zur Feinjustierung den Film mit dem Trackbar am unteren Rand"),
        QStringLiteral("an die gewünschte Position fahren und die Markierungen setzen."),
        QStringLiteral("Zur Festlegung des relevanten Bildausschnittes in das Bild klicken."),
        QStringLiteral("Mit der Maus den gewünschten Bildausschnitt (je nach Richtung des"),
        QStringLiteral("Bewegungsvorgangs waagerecht oder senkrecht) umfahren."),
        QStringLiteral("Um die Streifenfolge zu erzeugen, Menupunkt Streifen anklicken."),
        QStringLiteral("Vorgabe für den Bildnamen ist \"serie.bmp\" (kann geändert werden)."),
        QStringLiteral("Hinweis: je nach Datenquelle kann es sein, daß jeweils zwei oder"),
        QStringLiteral("mehr aufeinanderfolgende Bilder gleich sind. Dann ist der Wert bei"),
        QStringLiteral("\"Zeitraffer\" im Layout-Menu entsprechend zu erhöhen."),
        QStringLiteral("Dort kann auch die Anordnung der Streifen und Zeitstempel"),
        QStringLiteral("modifiziert werden."),
        QStringLiteral("Mit Druck wird das gesamte Fenster mit dem aktuell angezeigten"),
        QStringLiteral("Videobild auf dem Standarddrucker ausgedruckt."),
    };
    return lines.join(QLatin1Char('\r'));
}

// Runs every 100 ms from the first successful load on, also while the film is stopped, so the
// display follows positions that were not reached by playing.
void TForm1::Timer1Timer()
{
    // After a failed load no film is open and there is no position to follow.
    if (!MediaPlayer1.isOpen())
        return;
    const int position = MediaPlayer1.position();
    // Positions count from 0 but are shown from 1: the first picture reads "akt. Position:   1".
    StatusBar2->setPanelText(PanelPosition, withNumber("akt. Position", position + 1));
    // A changed value comes back through TrackBar1Change, which does not seek while the film is
    // playing; otherwise each tick would set the player back to the position just read.
    TrackBar1->setPosition(position);
    // Busy is set by EnableButtons with a mode other than 1 and on = false; while it holds,
    // reaching the end does not stop or rewind the film.
    if (position >= LengthFrames && !Busy) {
        VideoStop1Click();
        // VideoStop1Click leaves a playing film where it stopped, so the return to the start needs
        // this separate call.
        MediaPlayer1.rewind();
    }
}

void TForm1::TrackBar1Change()
{
    if (MediaPlayer1.isOpen() && !MediaPlayer1.isPlaying())
        MediaPlayer1.seek(TrackBar1->Position());
    // A still picture no longer matches once the position moves, so the live panel takes its place
    // again. This also happens when Timer1 moves the track bar during playback.
    if (!Image1->isHidden()) {
        Image1->hide();
        Panel4->show();
    }
}

// Moves the dotted frame by inverting pixels: drawing the old rectangle a second time restores the
// picture beneath it, then the new one is drawn. PrevSelection must therefore be exactly what was
// drawn last, or traces of the old frame remain.
void TForm1::DottedLine()
{
    if (!Selecting)
        return;
    Ameisen(PrevSelection);
    Ameisen(Selection);
    // Selection already holds these values. The calls bring the status panels into line, which
    // matters after Image1MouseUp has swapped edges directly.
    SetSourceTopLeft(Selection.left, Selection.top);
    SetSourceBottomRight(Selection.right, Selection.bottom);
    PrevSelection = Selection;
}

void TForm1::Ameisen(const IntRect &R)
{
    // Works on a copy, because during a drag Selection keeps the press point in left and top even
    // when the mouse is above or left of it. Ordering Selection itself here would lose the point
    // the drag started from.
    IntRect ordered = R;
    OrderPair(ordered.left, ordered.right);
    OrderPair(ordered.top, ordered.bottom);
    drawXorFocusRect(Image1->Picture(), ordered);
    Image1->pictureChanged();
}

void TForm1::Image1MouseDown(Qt::MouseButton, TShiftState, int X, int Y)
{
    SetSourceTopLeft(X, Y);
}

void TForm1::Image1MouseMove(TShiftState Shift, int X, int Y)
{
    if (!onlyLeftButton(Shift))
        return;
    SetSourceBottomRight(X, Y);
    DottedLine();
}

void TForm1::Image1MouseUp(Qt::MouseButton, TShiftState, int X, int Y)
{
    // Selection.left and top still hold the press point here, so the edges may be put in order
    // only after both distances have been checked. Press at (100, 50) and release at (40, 55): X
    // stays 40, Y becomes 62, and the ordered excerpt runs from (40, 50) to (100, 62).
    X = awayFromPress(X, Selection.left);
    Y = awayFromPress(Y, Selection.top);
    SetSourceBottomRight(X, Y);
    OrderPair(Selection.left, Selection.right);
    OrderPair(Selection.top, Selection.bottom);
    DottedLine();
}

void TForm1::Panel4MouseDown(Qt::MouseButton, TShiftState, int, int)
{
    Panel4Click();
}

// Renders the central widget in the area of Panel4, so the copy holds whichever of the two
// pictures is showing there. Callers do this before hiding the panel, since hidden widgets are not
// drawn.
void TForm1::CopyPanelPicture()
{
    const QRect source = Panel4->geometry();
    QImage shown = centralWidget()->grab(source).toImage().convertToFormat(QImage::Format_RGB32);
    // On a scaled screen the grab comes out in device pixels: 320x240 at a ratio of 2 gives
    // 640x480. Scaling it back to the size of Image1 makes one picture pixel match one mouse
    // coordinate again.
    if (shown.size() != Image1->size())
        shown = shown.scaled(Image1->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Image1->setPicture(shown);
}

void TForm1::Panel4Click()
{
    CopyPanelPicture();
    Panel4->hide();
    Image1->show();
    // The fresh copy carries no dotted frame, so there is no old one to take away; a leftover
    // rectangle would be drawn instead of erased.
    PrevSelection = IntRect{};
    // From here on DottedLine draws; OpenVideo switches it off again.
    Selecting = true;
}

void TForm1::SpeedButton1Click()
{
    OpenDialog1->setDirectory(QCoreApplication::applicationDirPath());
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    OpenVideo(OpenDialog1->selectedFiles().first());
}

void TForm1::SpeedButton2Click()
{
    StripCaptureRun(*this, StripCaptureRun::resultWindowFor(*this)).execute();
}

void TForm1::SpeedButton5Click()
{
    close();
}

void TForm1::SpeedButton6Click()
{
    ShowMessage(helpText());
}

void TForm1::SpeedButton3Click()
{
    // After a failed load there is no film and so no position to mark.
    if (!MediaPlayer1.isOpen())
        return;
    const int position = MediaPlayer1.position();
    // Keeps SceneStart at or below SceneEnd; equal values are allowed. To move a scene from
    // 100-150 to 200-250 the end must be set first, as a start at 200 is refused while the end is
    // 150.
    if (position > SceneEnd)
        return;
    SetSceneLimits(position, SceneEnd);
    TrackBar1->setSelStart(position);
}

void TForm1::SpeedButton4Click()
{
    if (!MediaPlayer1.isOpen())
        return;
    const int position = MediaPlayer1.position();
    // The mirror of the check for the start: to move a scene to an earlier place, set the start
    // first.
    if (position < SceneStart)
        return;
    SetSceneLimits(SceneStart, position);
    TrackBar1->setSelEnd(position);
}

void TForm1::VideoStart1Click()
{
    // Mode 1 leaves Stop, Beginn and Ende as they are, so a scene can be marked while the film
    // plays.
    EnableButtons(1, false);
    MediaPlayer1.play();
}

void TForm1::VideoStop1Click()
{
    // Makes the command work in two steps: the first call halts a playing film at its position, a
    // second one, with the film halted, goes back to the start.
    if (!MediaPlayer1.isPlaying())
        MediaPlayer1.rewind();
    MediaPlayer1.stop();
    EnableButtons(1, true);
}

void TForm1::Layout1Click()
{
    if (layoutDialog_)
        layoutDialog_->showOrRaise(LayoutSettings);
}

// Replaces the current film and starts the new one. The old film is closed before the new one is
// tried, so a failure leaves no film open and the panel hidden, and the handlers that need a
// position test isOpen() for that reason.
void TForm1::OpenVideo(const QString &FileName)
{
    repaint();
    try {
        MediaPlayer1.stop();
    } catch (...) {
        // On the first load there is nothing to stop.
    }
    MediaPlayer1.close();
    Panel4->hide();
    FileName_ = FileName;
    setCursor(Qt::WaitCursor);
    FilmFacts facts;
    try {
        facts = MediaPlayer1.open(FileName);
    } catch (const FilmError &) {
        unsetCursor();
        ShowMessage(QStringLiteral("Für die Datei ") + FileName
                    + QStringLiteral(" sind keine geeigneten Treiber installiert."));
        return;
    } catch (...) {
        // Other errors go on to the caller, but the wait cursor must be taken back first.
        unsetCursor();
        throw;
    }
    unsetCursor();

    LengthMs = facts.lengthMs;
    LengthFrames = facts.frames;
    // No frame rate can be computed from a length of 0 ms. In C++ the division below would quietly
    // give infinity or not-a-number instead of an error, so the case is raised by hand, with
    // separate messages for 0/0 and n/0. Sizes, limits and commands are not yet touched at this
    // point.
    if (LengthMs == 0)
        throw std::domain_error(LengthFrames == 0 ? "Ungültige Gleitkommaoperation" : "Gleitkommadivision durch Null");
    // Frames per second from milliseconds: 250 frames in 10000 ms give 25.0. The cast keeps the
    // division from being done in integers.
    FrameRate = double(LengthFrames) / LengthMs * 1000;

    VideoWidth = facts.width;
    VideoHeight = facts.height;
    // Centres the film in the 640x480 area: 320x240 lands at (160, 120). A film 720 wide starts at
    // -40 and loses 40 pixels of its display on each side.
    Panel4->move((ClientWidth - VideoWidth) / 2, (VideoAreaHeight - VideoHeight) / 2);
    Panel4->show();
    Panel4->resize(VideoWidth, VideoHeight);
    // Same place and size as the panel, so a mouse position in Image1 is directly a pixel of the
    // film, and Selection needs no conversion.
    Image1->setGeometry(Panel4->x(), Panel4->y(), VideoWidth, VideoHeight);

    // Gives a new film an excerpt to start with, which holds until the user drags another.
    const IntRect band = initialExcerptBand(VideoWidth, VideoHeight);
    SetSourceTopLeft(band.left, band.top);
    SetSourceBottomRight(band.right, band.bottom);

    setWindowTitle(FileName + QString::asprintf("  Länge: %4d (", LengthFrames) + fixedPoint(LengthMs / 1000.0, 4)
                   + QStringLiteral(" s)  Bilder/sec: ") + fixedPoint(FrameRate, 4)
                   + QString::asprintf("  Breite: %3d  Höhe: %3d", VideoWidth, VideoHeight));

    SetSceneLimits(0, LengthFrames);
    EnableButtons(2, true);
    TrackBar1->setMax(LengthFrames);
    TrackBar1->setSelStart(0);
    TrackBar1->setSelEnd(LengthFrames);
    // About a hundred ticks over the film: 250 frames give a tick every 2 positions. Below 100
    // frames the result is 0, which leaves the spacing to the style.
    TrackBar1->setFrequency(LengthFrames / 100);
    TrackBar1->setEnabled(true);
    // The context menu stays off until a first film has loaded; nothing here turns it off again.
    popupAutoPopup_ = true;
    Panel4->setCaption(FileName);
    Panel4->show();
    Selecting = false;
    Timer1->start();
    // Comes last because it switches off part of what EnableButtons(2, true) has just switched on,
    // as fits a playing film.
    VideoStart1Click();
}

// Mode 1 switches the controls that playing rules out. Another mode also switches Layout, Beginn,
// Ende and Stop and sets Busy, which mode 1 leaves unchanged. With the panel off, a click on the
// film has no effect.
void TForm1::EnableButtons(int mode, bool on)
{
    Videoladen1->setEnabled(on);
    VideoStart1->setEnabled(on);
    Dateischreiben1->setEnabled(on);
    TrackBar1->setEnabled(on);
    Panel4->setEnabled(on);
    if (mode == 1)
        return;
    Layout1->setEnabled(on);
    SelStart1->setEnabled(on);
    SelEnd1->setEnabled(on);
    VideoStop1->setEnabled(on);
    Busy = !on;
}

// Prints the window with a still copy in place of the live panel. The copy stays in front
// afterwards, until TrackBar1Change brings the panel back.
void TForm1::Drucken1Click()
{
    CopyPanelPicture();
    Panel4->hide();
    Image1->show();
    WindowPrinter().print(this);
}

void TForm1::FormCloseQuery(bool &CanClose)
{
    // Any answer but OK keeps the program open.
    CanClose = MessageDlg(QStringLiteral("Soll das Progamm beendet werden?"), DialogKind::Information,
                          ButtonNo | ButtonOK)
               == ResultOK;
}

void TForm1::SetSourceTopLeft(int X, int Y)
{
    Selection.left = X;
    Selection.top = Y;
    StatusBar2->setPanelText(PanelX1, withNumber("x1", X));
    StatusBar2->setPanelText(PanelY1, withNumber("y1", Y));
}

void TForm1::SetSourceBottomRight(int X, int Y)
{
    Selection.right = X;
    Selection.bottom = Y;
    StatusBar2->setPanelText(PanelX2, withNumber("x2", X));
    StatusBar2->setPanelText(PanelY2, withNumber("y2", Y));
}

void TForm1::SetSceneLimits(int First, int Last)
{
    SceneStart = First;
    SceneEnd = Last;
    StatusBar2->setPanelText(PanelSceneStart, withNumber("Szenenanfang", SceneStart));
    StatusBar2->setPanelText(PanelSceneEnd, withNumber("Szenenende", SceneEnd));
}

// Opens the names one after another, each replacing the film before it, so after several good
// files the last one plays. Names of more than 254 characters are passed over without a message,
// and an exception from OpenVideo ends the loop.
void TForm1::DropFiles(const QStringList &FileNames)
{
    for (const QString &name : FileNames) {
        if (name.size() <= LongestDroppedName)
            OpenVideo(name);
    }
}

TForm1::MouseTarget TForm1::targetAt(QPoint clientPos) const
{
    // The panel is a window of its own: where it is shown it takes the
    // mouse, or, while switched off, swallows it.
    if (!Panel4->isHidden() && Panel4->geometry().contains(clientPos))
        return Panel4->isEnabled() ? MouseTarget::Panel : MouseTarget::None;
    // Reached where the panel is hidden or does not cover the point.
    if (!Image1->isHidden() && Image1->geometry().contains(clientPos))
        return MouseTarget::Image;
    return MouseTarget::None;
}

// Turns a client position into one counted from the target's own corner: with the panel at (160,
// 120), client (200, 150) becomes (40, 30). Without a target it stays as it is.
QPoint TForm1::toTarget(MouseTarget target, QPoint clientPos) const
{
    switch (target) {
    case MouseTarget::Panel: return clientPos - Panel4->pos();
    case MouseTarget::Image: return clientPos - Image1->pos();
    case MouseTarget::None: break;
    }
    return clientPos;
}

// A left press ties the mouse to the target beneath it until the left button is released. On the
// panel it swaps in Image1 at once, but the tie stays with the panel, so the rest of that movement
// draws nothing; the excerpt needs a new press on the still picture.
void TForm1::routeMousePress(const QMouseEvent &event, bool doubleClick)
{
    const QPoint pos = event.position().toPoint();
    const MouseTarget target = captured_ ? *captured_ : targetAt(pos);
    // None is captured as well, so a drag begun beside the picture does not start drawing when it
    // crosses it.
    if (event.button() == Qt::LeftButton && !captured_) {
        captured_ = target;
        // Arms the click that routeMouseRelease completes; the second press of a double click does
        // not arm it.
        panelClickPending_ = target == MouseTarget::Panel && !doubleClick;
    }
    const TShiftState shift{event.buttons(), event.modifiers()};
    const QPoint local = toTarget(target, pos);
    if (target == MouseTarget::Panel)
        Panel4MouseDown(event.button(), shift, local.x(), local.y());
    else if (target == MouseTarget::Image)
        Image1MouseDown(event.button(), shift, local.x(), local.y());
}

void TForm1::routeMouseMove(const QMouseEvent &event)
{
    const QPoint pos = event.position().toPoint();
    // While captured, the position may lie outside Image1, so the coordinates passed on can be
    // negative or larger than the picture.
    const MouseTarget target = captured_ ? *captured_ : targetAt(pos);
    if (target != MouseTarget::Image)
        return;
    const QPoint local = toTarget(target, pos);
    Image1MouseMove(TShiftState{event.buttons(), event.modifiers()}, local.x(), local.y());
}

void TForm1::routeMouseRelease(const QMouseEvent &event)
{
    const QPoint pos = event.position().toPoint();
    // Has to be read before the capture is reset below, or a drag that ends outside Image1 would
    // never reach Image1MouseUp.
    const MouseTarget target = captured_ ? *captured_ : targetAt(pos);
    const QPoint local = toTarget(target, pos);
    if (event.button() == Qt::LeftButton) {
        captured_.reset();
        const bool clicked = std::exchange(panelClickPending_, false);
        // Counts as a click only when the button also comes up inside the panel's area. The panel
        // may already be hidden by the press, hence the test against its size and not its
        // visibility.
        if (clicked && target == MouseTarget::Panel && QRect(QPoint(), Panel4->size()).contains(local))
            Panel4Click();
    }
    if (target == MouseTarget::Image)
        Image1MouseUp(event.button(), TShiftState{event.buttons(), event.modifiers()}, local.x(), local.y());
    if (event.button() == Qt::RightButton && popupAutoPopup_)
        PopupMenu1->popup(event.globalPosition().toPoint());
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != centralWidget())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Exceptions must not travel through Qt's event dispatch, so handler calls are wrapped;
        // returning true then keeps the event from being handled a second time.
        runHandler([&] {
            routeMousePress(*static_cast<QMouseEvent *>(event), event->type() == QEvent::MouseButtonDblClick);
        });
        return true;
    case QEvent::MouseMove:
        runHandler([&] { routeMouseMove(*static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::MouseButtonRelease:
        runHandler([&] { routeMouseRelease(*static_cast<QMouseEvent *>(event)); });
        return true;
    // Mouse requests are swallowed, or the menu would open twice. Those from the keyboard pass on
    // and reach contextMenuEvent of the form.
    case QEvent::ContextMenu:
        // A right click in the client area opens the menu on its release.
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse;
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery assigns its answer only after the dialog has returned; if it fails before
    // that, the window closes.
    bool canClose = true;
    runHandler([&] { FormCloseQuery(canClose); });
    event->setAccepted(canClose);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Centres the window on its first showing only; later ones keep the place the user gave it.
    if (std::exchange(centred_, true))
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Uses the frame and not the client area, so title bar and borders count towards the
        // centring.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

void TForm1::contextMenuEvent(QContextMenuEvent *event)
{
    if (popupAutoPopup_)
        PopupMenu1->popup(event->globalPos());
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    // Looks only for the presence of URLs; dropEvent sorts out which of them are local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    QStringList names;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Web addresses and the like are dropped from the list. If none is left, DropFiles gets an
        // empty list and the current film stays.
        if (url.isLocalFile())
            names << QDir::toNativeSeparators(url.toLocalFile());
    }
    event->acceptProposedAction();
    runHandler([&] { DropFiles(names); });
}

}  // namespace strobilo
