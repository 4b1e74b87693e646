#pragma once

#include "core/StripCapture.h"

#include <QObject>

class QWidget;

namespace strobilo {

class TForm1;
class ResultWindow;

// The live display as the main window draws it, rendered off-screen at
// natural size: whatever stands in front of the window, and whether the
// display is shown at the moment, the pixels are those of the player's
// current frame.
class LiveDisplayPicture : public PictureSource {
public:
    explicit LiveDisplayPicture(QWidget &display) : display_(display) {}

    // The region in the client area's coordinates; the parts that the
    // display does not cover come out black.
    ShownRegion shownRegion(const IntRect &orderedRegion) override;

private:
    QWidget &display_;
};

// The "&Streifen" command: a strip image of the scene, shown in the result
// window with the offer to save it, or, with Orientation 2, the scene as an
// image series in the current folder. The commands stay off for the whole
// run and come on again however it ends; after an error the result window
// is hidden as well.
class StripCaptureRun {
public:
    StripCaptureRun(TForm1 &form, ResultWindow &result);

    void execute();

    // The program's result window; made once, beside the main window, when
    // the program has not made one.
    static ResultWindow &resultWindowFor(TForm1 &form);

private:
    void captureStrip(FrameStepper &player, PictureSource &pictures, const CaptureScene &scene);
    void exportSeries(FrameStepper &player, PictureSource &pictures, const CaptureScene &scene);

    TForm1 &form_;
    ResultWindow &result_;
};

// Keeps files dropped on the window out while a run holds the commands
// (the drag shows that they are not taken), and, while taking no input,
// the close box too.
class RunInputGuard : public QObject {
    Q_OBJECT
public:
    explicit RunInputGuard(QWidget &window);
    ~RunInputGuard() override;

    void refuseClosing(bool refuse) { refuseClosing_ = refuse; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &window_;
    bool refuseClosing_ = false;
};

}  // namespace strobilo
