#pragma once

#include "core/document/ResultFileName.h"
#include "core/image/ImageFile.h"
#include "core/paper/PaperLayout.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QFileDialog;
class QLineF;
class QMenu;
class QTimer;

namespace strobilo {

class Document;
class MotionMeasurement;
class StripImage;
class FrozenPicture;
class LayoutDialog;
class MeasureWindow;
class PictureMeasuring;
class PictureMouse;
class RunProgress;
class ResultWindow;
class StatusPanels;
class TrackBar;
class VideoPanel;

// The main window: the film area with its frozen picture, the track bar,
// the status bar, the menus. A view of the document: it shows the
// document's state and turns the user's input into its commands.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Document &document, MotionMeasurement &measurement, LayoutDialog &layoutDialog,
               ResultWindow &resultWindow, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The short guide of "&Hilfe", lines separated by single carriage returns.
    static QString helpText();

    // The commands of the menus, as the user gives them.
    void chooseAndOpenFilm();
    void openFilm(const QString &fileName);
    void openDroppedFiles(const QStringList &fileNames);
    void play();
    void stop();
    void markSceneStart();
    void markSceneEnd();
    void showLayoutDialog();
    void makeStrip();
    void printWindow();
    void showHelp();
    // Asks for the rate the film was recorded at (slow motion, high-speed
    // cameras), for the strips' time labels.
    void askRecordingRate();
    // Measuring on the frozen picture: the scale from a line drawn over a
    // known length, the origin from a click, the position of the frame shown
    // from a click while hand marking is on.
    void drawScaleLine();
    void clickOrigin();
    void setHandMarking(bool on);
    void removeMark();
    // Asks whether to quit; answers the user's choice.
    bool confirmQuit();
    // "Messwerte …": the measurement of the scene as it is now, measured
    // first when it is not.
    void showMeasureValues();
    // Shows a frame on the frozen picture, as stepping there does.
    void showMeasuredFrame(int frame);

    // "Messen": whether every strip and overlay run also measures and shows
    // the measurement afterwards.
    bool measuresRuns() const;
    void setMeasuresRuns(bool on);

    // Where the file dialogs start: the folder of the film loaded last.
    QString lastFilmFolder() const { return lastFilmFolder_; }
    void setLastFilmFolder(const QString &folder) { lastFilmFolder_ = folder; }
    // The films opened last, newest first, offered under "La&den".
    const QStringList &recentFilms() const { return recentFilms_; }
    void setRecentFilms(const QStringList &films);
    // Shows the window where it was left last time instead of centred.
    void restorePosition(QPoint topLeft);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createContextMenu();
    void createMeasuringItems();
    void createMeasureValueItems();
    void connectDocument();

    // Places the controls in the client area, the film's picture as large
    // as the film area allows.
    void arrangeControls();
    void fitPicture();
    void showFilm();
    void showCaption();
    void showRecentFilms();
    void showNoFilm();
    void showExcerpt();
    void showScene();
    void updateCommands();
    void followPosition();
    void seekToTrackBar();
    void stepFrozenOrStopped(int frames);
    void showFrozenOrStopped(int frame);
    void askScaleLength(const QLineF &line);
    void showNextCapturedFrame();
    void showRunProgress();
    void showCurrentFrame();

    void placeRunProgress();
    // Lets events through during a run; closing the window through its
    // close question ends the run.
    std::function<void()> runEvents();
    void exportSeries();
    void showResult(const StripImage &image, ResultKind kind, const PaperPicture &onPaper);

    Document &document_;
    MotionMeasurement &measurement_;
    LayoutDialog &layoutDialog_;
    ResultWindow &resultWindow_;

    QWidget *filmArea_ = nullptr;
    FrozenPicture *frozenPicture_ = nullptr;
    StatusPanels *statusPanels_ = nullptr;
    TrackBar *trackBar_ = nullptr;
    VideoPanel *videoPanel_ = nullptr;
    RunProgress *runProgress_ = nullptr;
    MeasureWindow *measureWindow_ = nullptr;
    PictureMouse *pictureMouse_ = nullptr;
    PictureMeasuring *pictureMeasuring_ = nullptr;
    QFileDialog *openDialog_ = nullptr;
    QTimer *positionTimer_ = nullptr;
    QMenu *contextMenu_ = nullptr;
    QMenu *recentMenu_ = nullptr;

    QAction *openAction_ = nullptr;
    QAction *playAction_ = nullptr;
    QAction *stopAction_ = nullptr;
    QAction *sceneStartAction_ = nullptr;
    QAction *sceneEndAction_ = nullptr;
    QAction *layoutAction_ = nullptr;
    QAction *stripAction_ = nullptr;
    QAction *printAction_ = nullptr;
    QAction *quitAction_ = nullptr;
    QAction *helpAction_ = nullptr;
    QAction *excerptStartAction_ = nullptr;
    QAction *excerptEndAction_ = nullptr;
    QAction *cancelAction_ = nullptr;
    QAction *recordingRateAction_ = nullptr;
    QAction *timeMarksAction_ = nullptr;
    QAction *scaleAction_ = nullptr;
    QAction *originAction_ = nullptr;
    QAction *handMarkingAction_ = nullptr;
    QAction *removeMarkAction_ = nullptr;
    QAction *measureRunsAction_ = nullptr;
    QAction *measureValuesAction_ = nullptr;

    // During a run, when the picture was last shown and whether a newer
    // frame waits to be.
    QElapsedTimer frameShown_;
    bool framePending_ = false;
    bool centred_ = false;
    // Where the file dialogs start: the folder of the film loaded last.
    QString lastFilmFolder_;
    QStringList recentFilms_;
    // The format the last image series was written in.
    std::optional<ImageFileFormat> lastSeriesFormat_;
};

}  // namespace strobilo
