#pragma once

#include "core/LayoutSettings.h"
#include "core/StripPlan.h"
#include "player/MediaPlayer.h"

#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <optional>

class QAction;
class QFileDialog;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QTimer;

namespace strobilo {

class LayoutDialog;
class TImage;
class TStatusBar;
class TTrackBar;
class TVideoPanel;

// If A >= B the two swap values; otherwise both stay.
void OrderPair(std::int32_t &A, std::int32_t &B);

// The mouse buttons and modifier keys down at a mouse event.
struct TShiftState {
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers keys;
};

// The main window: the film area with its frozen-frame picture, the track
// bar, the status bar, the menus and every command of the program.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Components, in the order they are created.
    TImage *Image1;
    TStatusBar *StatusBar2;
    TTrackBar *TrackBar1;
    TVideoPanel *Panel4;
    MediaPlayer MediaPlayer1;
    QFileDialog *OpenDialog1;
    QTimer *Timer1;
    QMenu *PopupMenu1;
    QMenuBar *MainMenu1;

    QAction *Videoladen1;
    QAction *VideoStart1;
    QAction *VideoStop1;
    QAction *SelStart1;
    QAction *SelEnd1;
    QAction *Layout1;
    QAction *Dateischreiben1;
    QAction *Drucken1;
    QAction *Beenden1;
    QAction *Hilfe1;

    QAction *AusschnittAnfangsetzen1;
    QAction *AusschnittEndesetzen1;
    QAction *Abbruch1;

    // State; rectangles are left, top, right, bottom with right and bottom
    // excluded, in Image1's pixels.
    IntRect PrevSelection;
    IntRect Selection;
    IntRect DestRect;
    std::int32_t LengthMs = 0;
    std::int32_t LengthFrames = 0;
    std::int32_t SceneStart = 0;
    std::int32_t SceneEnd = 0;
    std::int32_t VideoWidth = 0;
    std::int32_t VideoHeight = 0;
    double StampStep = 0;
    double FrameRate = 0;
    bool Busy = false;
    bool Selecting = false;
    // The committed layout settings that runs use.
    TLayoutSettings LayoutSettings{};

    // Whether a right click opens PopupMenu1; off until a film has loaded.
    bool popupOnRightClick() const { return popupAutoPopup_; }
    QString filmFileName() const { return FileName_; }

    // The layout dialog that "&Layout" shows; created after this window.
    // What it commits becomes LayoutSettings.
    void setLayoutDialog(LayoutDialog *dialog);

    // The short guide of "&Hilfe", lines separated by single carriage returns.
    static QString helpText();

    void FormCreate();
    void Timer1Timer();
    void TrackBar1Change();
    void DottedLine();
    void Ameisen(const IntRect &R);
    void Image1MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseMove(TShiftState Shift, int X, int Y);
    void Image1MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void Panel4MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void Panel4Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void VideoStart1Click();
    void VideoStop1Click();
    void Layout1Click();
    void OpenVideo(const QString &FileName);
    void EnableButtons(int mode, bool on);
    void Drucken1Click();
    void FormCloseQuery(bool &CanClose);
    void SetSourceTopLeft(int X, int Y);
    void SetSourceBottomRight(int X, int Y);
    void SetSceneLimits(int First, int Last);
    // Opens dropped files one after another.
    void DropFiles(const QStringList &FileNames);

    // The picture copy of a freeze: Panel4's area of the client area, as
    // the window shows it now, into Image1's picture buffer, stretched to
    // Image1's size when the sizes differ.
    void CopyPanelPicture();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class MouseTarget { None, Panel, Image };

    void createControls();
    void createMenus();
    void createContextMenu();
    MouseTarget targetAt(QPoint clientPos) const;
    void routeMousePress(const QMouseEvent &event, bool doubleClick);
    void routeMouseMove(const QMouseEvent &event);
    void routeMouseRelease(const QMouseEvent &event);
    QPoint toTarget(MouseTarget target, QPoint clientPos) const;

    LayoutDialog *layoutDialog_ = nullptr;
    QString FileName_;
    bool popupAutoPopup_ = false;
    bool centred_ = false;
    // The control that holds the mouse while the left button is down
    // (MouseTarget::None: the window itself holds it).
    std::optional<MouseTarget> captured_;
    bool panelClickPending_ = false;
};

}  // namespace strobilo
