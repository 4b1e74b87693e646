/*
 * Runs one capture from the form's film: execute locks the controls, builds the scene, the player
 * stepper and the picture source, then makes either one strip or a series of files. Both kinds
 * process events while they run, so the form stays painted and its handlers can run in between.
 * RunInputGuard keeps drops away during that time, and closing too for a series. Results go back
 * through the form's fields and the result window.
 */
#include "ui/videou/StripCaptureRun.h"

#include "core/LabelText.h"
#include "core/RectConversion.h"
#include "core/SeriesExport.h"
#include "core/SeriesNames.h"
#include "core/PlayerCapture.h"
#include "ui/result/ResultWindow.h"
#include "ui/common/MessageBoxes.h"
#include "ui/videou/Image.h"
#include "ui/videou/VideoPanel.h"
#include "ui/videou/videou.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace strobilo {

// The region and the display's geometry share the coordinates of the display's parent. What lies
// outside the display stays black: for a region starting at x = -10 and a display at 0, the first
// 10 columns are black and the display is drawn from column 10.
ShownRegion LiveDisplayPicture::shownRegion(const IntRect &orderedRegion)
{
    const QRect region = toQRect(orderedRegion);
    QImage picture(region.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QRect covered = region & display_.geometry();
    if (!covered.isEmpty()) {
        const QRegion inDisplay(covered.translated(-display_.pos()));
        display_.render(&picture, covered.topLeft() - region.topLeft(), inDisplay);
    }
    return ShownRegion{picture, IntPoint{region.left(), region.top()}};
}

RunInputGuard::RunInputGuard(QWidget &window)
    : window_(window)
{
    window_.installEventFilter(this);
}

RunInputGuard::~RunInputGuard()
{
    window_.removeEventFilter(this);
}

// Returning true keeps the event from the window altogether. Drops are refused for the guard's
// whole life, closing only while refuseClosing_ is set.
bool RunInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    case QEvent::Close:
        if (!refuseClosing_)
            break;
        event->ignore();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

StripCaptureRun::StripCaptureRun(TForm1 &form, ResultWindow &result)
    : form_(form)
    , result_(result)
{
}

// Takes the first result window among the top-level widgets, so later runs reuse it. A new one
// belongs to the form and is deleted with it.
ResultWindow &StripCaptureRun::resultWindowFor(TForm1 &form)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *result = qobject_cast<ResultWindow *>(window))
            return *result;
    auto *result = new ResultWindow(&form);
    // An open result window does not count when Qt decides whether the last window has closed.
    result->setAttribute(Qt::WA_QuitOnClose, false);
    return *result;
}

// The buttons are enabled again on both ways out, and an error is passed on to the caller after
// that. The guard lives inside the try block, so it is already gone when the catch block runs.
void StripCaptureRun::execute()
{
    form_.Image1->hide();
    form_.Panel4->show();
    form_.EnableButtons(2, false);
    try {
        RunInputGuard guard(form_);
        const CaptureScene scene = captureScene(form_.SceneStart, form_.SceneEnd, form_.LengthFrames);
        PlayerStepper player(form_.MediaPlayer1);
        LiveDisplayPicture pictures(*form_.Panel4);
        // Orientation 2 selects the series of single pictures; other values make a strip.
        if (form_.LayoutSettings.Orientation == 2) {
            guard.refuseClosing(true);
            exportSeries(player, pictures, scene);
        } else {
            captureStrip(player, pictures, scene);
        }
    } catch (...) {
        result_.hide();
        form_.EnableButtons(2, true);
        throw;
    }
    form_.EnableButtons(2, true);
}

void StripCaptureRun::captureStrip(FrameStepper &player, PictureSource &pictures, const CaptureScene &scene)
{
    // The run keeps to the settings it started with, whatever the layout
    // dialog commits while it goes on.
    const TLayoutSettings settings = form_.LayoutSettings;
    const StripPlanInput input{settings,
                               scene.first,
                               scene.last,
                               form_.Selection,
                               IntPoint{form_.Image1->x(), form_.Image1->y()},
                               form_.LengthMs,
                               form_.LengthFrames};
    ensureStripCanBeCreated(input);
    const TStripPlan plan = computeStripPlan(input);
    // The question is whether to cancel, so Yes ends the run quietly, without an error and before
    // StampStep is changed.
    if (plan.OrientationMismatch
        && MessageDlg(QStringLiteral("Streifen passt nicht zu Orientierung. Abbrechen?"), DialogKind::Confirmation,
                      ButtonYes | ButtonNo)
               == ResultYes)
        return;
    form_.StampStep = plan.StampStep;

    StripCapture capture(player, pictures, LabelDrawing{formatLabelTime, drawRotatedLabel, rotatedLabelExtent});
    // A form that was hidden from the start must not count as closed, or its run would end at the
    // first check.
    const bool shownAtStart = form_.isVisible();
    const std::optional<StripImage> image = capture.run(plan, settings, scene, [&] {
        QCoreApplication::processEvents();
        // Closing the window through its close question ends the run.
        return !shownAtStart || form_.isVisible();
    });
    // Stored even when the run ended without an image.
    form_.DestRect = capture.lastDestRect();
    if (image)
        result_.presentAndOfferSave(*image);
}

// The request is filled completely before the run starts. The callback always answers true, so it
// never stops the series; this goes with execute refusing to close the form.
void StripCaptureRun::exportSeries(FrameStepper &player, PictureSource &pictures, const CaptureScene &scene)
{
    SeriesRequest request;
    request.scene = scene;
    request.timeLapse = form_.LayoutSettings.TimeLapse;
    request.pixelFormat = form_.LayoutSettings.PixelFormat;
    const QRect picture = form_.Image1->geometry();
    request.pictureRect = toIntRect(picture);
    form_.DestRect = IntRect{0, 0, picture.width(), picture.height()};
    request.base = seriesBase(form_.filmFileName());
    // Painted, but deaf to input until the last file is written.
    SeriesExport(player, pictures).run(request, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
}

}  // namespace strobilo
