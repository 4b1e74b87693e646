/*
 * Holds the state behind the user's work on one film and drives the shared player through it.
 * Commands change the player or the stored state first and emit the matching signal afterwards, so
 * a listener that reads back sees the new values. Strip, overlay and series runs share one
 * pattern: beginRun stops playback and marks the run, a scope guard calls endRun on every way out,
 * and a stepper and a picture source on the same player feed the capture. Between frames the
 * caller's callback may run, and that is where a cancel request can arrive.
 */
#include "core/document/Document.h"

#include "core/film/FilmError.h"
#include "core/film/FilmPlayer.h"
#include "core/strip/LabelText.h"
#include "core/overlay/OverlayCapture.h"
#include "core/strip/PlayerCapture.h"
#include "core/strip/SeriesExport.h"
#include "core/strip/SeriesNames.h"
#include "core/strip/StripCapture.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace strobilo {

Document::Document(FilmPlayer &player, QObject *parent)
    : QObject(parent)
    , player_(player)
{
    // Playback that reached the end by itself starts over from the first
    // frame; a seek or step to the end stays there.
    connect(&player_, &FilmPlayer::playedOut, this, [this] {
        // A run moves the player itself; rewinding here would change the frame under it.
        if (run_)
            return;
        player_.rewind();
        emit stateChanged();
    });
}

RunState Document::state() const
{
    // The order of the tests decides: a run hides everything else, and playing hides frozen, since
    // play() leaves frozen_ set. A frozen film that is played therefore reports Frozen again once
    // it stops.
    if (run_)
        return *run_;
    if (!film_)
        return RunState::NoFilm;
    if (player_.isPlaying())
        return RunState::Playing;
    return frozen_ ? RunState::Frozen : RunState::Stopped;
}

int Document::position() const
{
    return player_.position();
}

double Document::recordingRate() const
{
    if (userRecordingRate_ > 0)
        return userRecordingRate_;
    return film().recordingRate();
}

PaperCaption Document::paperCaption() const
{
    return PaperCaption{QFileInfo(fileName_).fileName(), scene_.start, scene_.end, settings_.timeLapse,
                        recordingRate(), std::nullopt};
}

void Document::setRecordingRate(double framesPerSecond)
{
    // Zero, negative and NaN all end up as 0, which the readers take as "not set by the user".
    userRecordingRate_ = framesPerSecond > 0 ? framesPerSecond : 0;
    emit recordingRateChanged();
}

void Document::openFilm(const QString &fileName, const std::function<bool(double)> &progress)
{
    // The player keeps the open film until the new one is open, so a film
    // that fails leaves everything as it was.
    const FilmFacts opened = player_.open(fileName, progress);
    // Reached only when open() did not throw; everything tied to the previous film is reset from
    // here on, before the first signal goes out.
    frozen_ = false;
    userRecordingRate_ = 0;
    pixelsPerMetre_ = 0;
    film_ = opened;
    fileName_ = fileName;
    excerpt_ = initialExcerptBand(film_->width, film_->height);
    excerptChosen_ = false;
    // The end is the end position, one past the last numbered picture, so the scene starts as the
    // whole film.
    scene_ = SceneWindow{0, film_->frames};
    emit filmChanged();
    emit excerptChanged();
    emit sceneChanged();
    play();
}

void Document::play()
{
    player_.play();
    emit stateChanged();
}

void Document::stop()
{
    // Must be asked before stop() is called, as afterwards the player would never count as playing
    // and every stop would rewind.
    if (!player_.isPlaying())
        player_.rewind();
    player_.stop();
    emit stateChanged();
}

void Document::seek(int frame)
{
    player_.seek(frame);
    emit stateChanged();
}

void Document::step(int frames)
{
    player_.step(frames);
    emit stateChanged();
}

void Document::markSceneStart()
{
    // Together with the test in markSceneEnd this keeps start <= end; a scene with both on the
    // same frame is allowed.
    if (!film_ || position() > scene_.end)
        return;
    setScene(SceneWindow{position(), scene_.end});
}

void Document::markSceneEnd()
{
    if (!film_ || position() < scene_.start)
        return;
    setScene(SceneWindow{scene_.start, position()});
}

void Document::setScene(SceneWindow scene)
{
    scene_ = scene;
    emit sceneChanged();
}

void Document::freeze()
{
    frozen_ = true;
    emit stateChanged();
}

void Document::unfreeze()
{
    if (!frozen_)
        return;
    frozen_ = false;
    emit stateChanged();
}

void Document::setExcerpt(const IntRect &excerpt)
{
    excerpt_ = excerpt;
    excerptChosen_ = true;
    emit excerptChanged();
}

void Document::setStartingExcerpt(const IntRect &excerpt)
{
    excerpt_ = excerpt;
    excerptChosen_ = false;
    emit excerptChanged();
}

void Document::setLayoutSettings(const LayoutSettings &settings)
{
    settings_ = settings;
    emit layoutSettingsChanged();
}

StripJob Document::planStrip() const
{
    const FilmFacts facts = film();
    const CaptureScene scene = captureScene(scene_.start, scene_.end, facts.frames);
    // The excerpt is already in the film's own pixels, so the picture's offset is the zero point.
    StripPlanInput input{settings_, scene.first, scene.last, excerpt_, IntPoint{}, facts.lengthMs, facts.frames};
    // May stay 0 when neither the user nor the film names a rate; the plan then takes frames per
    // length instead.
    input.captureFps = userRecordingRate_ > 0 ? userRecordingRate_ : facts.captureFramesPerSecond;
    // Has to come before computeStripPlan, whose 32-bit fields could not hold an oversized canvas.
    ensureStripCanBeCreated(input);
    return StripJob{settings_, computeStripPlan(input), scene.first, scene.last};
}

void Document::beginRun(RunState kind, int total)
{
    if (player_.isOpen())
        player_.stop();
    frozen_ = false;
    run_ = kind;
    runDone_ = 0;
    runTotal_ = total;
    // A cancel asked for before the run began does not count against it.
    cancelRequested_ = false;
    emit stateChanged();
    emit runProgressed();
}

void Document::endRun()
{
    run_.reset();
    cancelRequested_ = false;
    emit stateChanged();
}

bool Document::frameDone(const BetweenFrames &betweenFrames)
{
    return framesDone(runDone_ + 1, betweenFrames);
}

bool Document::framesDone(int done, const BetweenFrames &betweenFrames)
{
    // Takes the total done rather than adding one, so a capture that starts over can set the count
    // back.
    runDone_ = done;
    emit runProgressed();
    if (betweenFrames)
        betweenFrames();
    // Read after the callback, so a cancelRun() made while events were let through ends the run at
    // this very frame.
    return !cancelRequested_;
}

std::optional<StripImage> Document::makeStrip(const StripJob &job, const BetweenFrames &betweenFrames)
{
    beginRun(RunState::StripRun, job.plan.slotCount());
    // Declared before the stepper and the capture, hence destroyed after them: the run counts as
    // under way until they are gone, also when an exception leaves the function.
    const auto ended = qScopeGuard([this] { endRun(); });
    PlayerStepper stepper(player_);
    CurrentFramePicture pictures(player_);
    StripCapture capture(stepper, pictures, timeLabels());
    capture.setFrameTimes(recordedFrameTimes(player_, film(), userRecordingRate_));
    capture.setScaleBar(scaleBarPixelsPerMetre(job.settings));
    // A layout whose labels reach back is captured a second time; the count
    // starts again with it.
    return capture.run(job.plan, job.settings, CaptureScene{job.firstFrame, job.lastFrame}, [&] {
        return framesDone(capture.stripsCaptured(), betweenFrames);
    });
}

OverlaySettings Document::overlaySettings() const
{
    const FilmFacts facts = film();
    OverlaySettings settings;
    // As on the command line: the whole picture unless the user chose a part.
    settings.sourceRect = excerptChosen_ ? excerpt_ : IntRect{0, 0, facts.width, facts.height};
    settings.timeLapse = settings_.timeLapse;
    settings.timeStep = stampStep(settings_.timeLapse, facts.lengthMs, facts.frames,
                                   userRecordingRate_ > 0 ? userRecordingRate_ : facts.captureFramesPerSecond);
    settings.frameTimes = recordedFrameTimes(player_, facts, userRecordingRate_);
    settings.pixelFormat = settings_.pixelFormat;
    settings.timeMarks = overlayTimeMarks_;
    settings.backColor = settings_.backColor;
    settings.threshold = settings_.threshold;
    settings.scaleBarPixelsPerMetre = scaleBarPixelsPerMetre(settings_);
    settings.positionCrosses = settings_.positionCrosses != 0;
    return settings;
}

double Document::scaleBarPixelsPerMetre(const LayoutSettings &settings) const
{
    return settings.scaleBar != 0 ? pixelsPerMetre_ : 0;
}

// The return type is deduced, so this definition must stand above the functions that call it.
template <typename Capture>
auto Document::runOverlay(const BetweenFrames &betweenFrames, Capture &&capture)
{
    // The total is not known yet; the overlay supplies it with its first progress report.
    beginRun(RunState::StripRun, 0);
    const auto ended = qScopeGuard([this] { endRun(); });
    PlayerStepper stepper(player_);
    CurrentFramePicture pictures(player_);
    OverlayCapture overlay(stepper, pictures, timeLabels());
    OverlayProgress progress;
    progress.report = [this](int done, int total) {
        runDone_ = done;
        runTotal_ = total;
        emit runProgressed();
    };
    // The question doubles as the pause between frames: events go through first, then the flag is
    // read.
    progress.cancelled = [&] {
        if (betweenFrames)
            betweenFrames();
        return cancelRequested_;
    };
    return capture(overlay, overlaySettings(), captureScene(scene_.start, scene_.end, film().frames), progress);
}

std::optional<StripImage> Document::makeOverlay(const BetweenFrames &betweenFrames, const FrameObject &alsoTell)
{
    return runOverlay(betweenFrames, [&](OverlayCapture &overlay, const OverlaySettings &settings,
                                         const CaptureScene &scene, const OverlayProgress &progress) {
        return overlay.run(settings, scene, progress, alsoTell);
    });
}

bool Document::findSceneObjects(const FrameObject &tell, const BetweenFrames &betweenFrames)
{
    return runOverlay(betweenFrames, [&](OverlayCapture &overlay, const OverlaySettings &settings,
                                         const CaptureScene &scene, const OverlayProgress &progress) {
        return overlay.findObjects(settings, scene, progress, tell);
    });
}

std::optional<OverlayView> Document::overlayView()
{
    if (!film_ || run_)
        return std::nullopt;
    player_.stop();
    // Read after stopping, so playback cannot move on between noting the frame and returning to
    // it.
    const int shown = position();
    PlayerStepper stepper(player_);
    CurrentFramePicture pictures(player_);
    OverlayCapture overlay(stepper, pictures, timeLabels());
    const OverlaySettings settings = overlaySettings();
    OverlayView view;
    // Taken while the shown frame is still current, before the still ground is worked out from the
    // scene.
    view.frame = overlay.currentExcerpt(settings.sourceRect);
    view.ground = overlay.stillGround(settings, captureScene(scene_.start, scene_.end, film_->frames));
    player_.seek(shown);
    emit stateChanged();
    return view;
}

double Document::sceneTime(int frame) const
{
    // Recorded time: the film's clock stretched for slow motion.
    const FilmFacts facts = film();
    const double recorded = recordingRate();
    // A film played at 30 frames per second but recorded at 240 gives 30 / 240 = 0.125, so 2 s of
    // film time are 0.25 s of recorded time. Without usable rates the film's clock is taken as it
    // is. Frames before the scene's first give negative times.
    const double stretch = recorded > 0 && facts.framesPerSecond > 0 ? facts.framesPerSecond / recorded : 1.0;
    const int first = captureScene(scene_.start, scene_.end, facts.frames).first;
    return (player_.frameTime(frame) - player_.frameTime(first)) * stretch;
}

std::optional<int> Document::nextCapturedFrame(int frame) const
{
    const CaptureScene scene = captureScene(scene_.start, scene_.end, film().frames);
    // Keeps the division below from dividing by zero.
    const int step = std::max(1, settings_.timeLapse);
    // Strictly after frame, even when frame is itself captured: with first 10 and step 5, frame 12
    // gives 10 + (2 / 5 + 1) * 5 = 15, and frame 15 gives 20.
    const int next = frame < scene.first ? scene.first : scene.first + ((frame - scene.first) / step + 1) * step;
    if (next > scene.last)
        return std::nullopt;
    return next;
}

SeriesOutcome Document::exportSeries(const QString &folder, ImageFileFormat format, const BetweenFrames &betweenFrames)
{
    const FilmFacts facts = film();
    SeriesRequest request;
    request.scene = captureScene(scene_.start, scene_.end, facts.frames);
    request.timeLapse = settings_.timeLapse;
    request.pixelFormat = settings_.pixelFormat;
    request.pictureRect = IntRect{0, 0, facts.width, facts.height};
    request.base = seriesBase(fileName_);
    request.folder = folder;
    request.film = fileName_;
    request.format = format;

    // Both ends count: frames 0 to 10 with time lapse 4 give 10 / 4 + 1 = 3, namely 0, 4 and 8.
    beginRun(RunState::SeriesExport, (request.scene.last - request.scene.first) / request.timeLapse + 1);
    const auto ended = qScopeGuard([this] { endRun(); });
    PlayerStepper stepper(player_);
    CurrentFramePicture pictures(player_);
    SeriesOutcome outcome{0, folder, false};
    outcome.filesWritten = SeriesExport(stepper, pictures).run(request, [&] {
        // Noted here because run() returns just the number of files, which does not tell a
        // cancelled export from a complete one.
        outcome.cancelled = !frameDone(betweenFrames);
        return !outcome.cancelled;
    });
    return outcome;
}

}  // namespace strobilo
