#pragma once

#include "core/film/FilmFacts.h"
#include "core/image/ImageFile.h"
#include "core/strip/LayoutSettings.h"
#include "core/overlay/OverlayCapture.h"
#include "core/paper/PaperPages.h"
#include "core/image/StripImage.h"
#include "core/strip/StripPlan.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace strobilo {

class FilmPlayer;

// What the user can do at the moment follows from this alone.
enum class RunState { NoFilm, Stopped, Playing, Frozen, StripRun, SeriesExport };

// First and last frame of the scene a run covers.
struct SceneWindow {
    int start = 0;
    int end = 0;

    friend bool operator==(const SceneWindow &, const SceneWindow &) = default;
};

// A strip run planned and not yet started.
struct StripJob {
    LayoutSettings settings{};
    StripPlan plan;
    int firstFrame = 0;
    int lastFrame = 0;
};

// How a series export ended.
struct SeriesOutcome {
    int filesWritten = 0;
    QString folder;
    bool cancelled = false;
};

// What the overlay sees of the frame shown: its excerpt and the scene's
// still ground, to show which pixels count as the object.
struct OverlayView {
    QImage frame;  // Format_RGB888
    StillGround ground;
};

// What the user works on: the open film, the scene window, the excerpt (in
// the film's own pixels), the committed layout settings and the state of
// runs. Windows show it and turn user input into its commands; it raises
// FilmError for film problems and core errors for image problems.
class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(FilmPlayer &player, QObject *parent = nullptr);

    RunState state() const;
    bool hasFilm() const { return film_.has_value(); }
    // A strip, overlay or series run is under way.
    bool isRunning() const { return state() == RunState::StripRun || state() == RunState::SeriesExport; }
    // All zero without a film.
    FilmFacts film() const { return film_.value_or(FilmFacts{}); }
    const QString &filmFileName() const { return fileName_; }
    SceneWindow scene() const { return scene_; }
    // Corners as the user dragged them; right and bottom excluded.
    const IntRect &excerpt() const { return excerpt_; }
    bool isFrozen() const { return frozen_; }
    const LayoutSettings &layoutSettings() const { return settings_; }
    int position() const;
    // The rate strip labels count time at: the one the user set for this
    // film, else the one the film names, else its frame rate.
    double recordingRate() const;
    // What a page of a picture made now says of it: the film's name, the
    // scene, the time lapse and the recording rate.
    PaperCaption paperCaption() const;
    // Until another film is loaded; 0 goes back to the film's own.
    void setRecordingRate(double framesPerSecond);

    // The frames done and all frames of the run under way.
    int runDone() const { return runDone_; }
    int runTotal() const { return runTotal_; }

    const FilmPlayer &player() const { return player_; }

    // Opens fileName in place of the film shown and starts playing it. On
    // FilmError the film shown stays, with its position, scene and excerpt.
    // progress hears of an opening that reads the whole film and may cancel it.
    void openFilm(const QString &fileName, const std::function<bool(double)> &progress = {});
    void play();
    // Stops playback; when already stopped, goes back to the first frame.
    void stop();
    void seek(int frame);
    void step(int frames);
    // No effect after the scene's end / before its start, or without a film.
    void markSceneStart();
    void markSceneEnd();
    void freeze();
    void unfreeze();
    // The excerpt the user chose.
    void setExcerpt(const IntRect &excerpt);
    // An excerpt offered before the user chose one, as after loading.
    void setStartingExcerpt(const IntRect &excerpt);
    // Whether the user has chosen the excerpt since the film was loaded.
    bool excerptChosen() const { return excerptChosen_; }
    void setLayoutSettings(const LayoutSettings &settings);

    // The strip run of the scene with the committed settings; raises
    // ImageTooLarge for an image that cannot be made.
    StripJob planStrip() const;
    // Called between frames of a run, so the caller can let events through.
    using BetweenFrames = std::function<void()>;
    // Captures the planned strip; nothing when the run was cancelled.
    std::optional<StripImage> makeStrip(const StripJob &job, const BetweenFrames &betweenFrames = {});
    // Whether the stroboscopic picture labels each position with its time.
    bool overlayTimeMarks() const { return overlayTimeMarks_; }
    void setOverlayTimeMarks(bool on) { overlayTimeMarks_ = on; }

    // The stroboscopic picture of the scene's excerpt (the whole picture
    // while the user has chosen none) with the committed time lapse, pixel
    // format and colours; nothing when cancelled. Each
    // frame's object is also told to alsoTell, for measuring on the way.
    std::optional<StripImage> makeOverlay(const BetweenFrames &betweenFrames = {}, const FrameObject &alsoTell = {});
    // The same frames' objects told to tell, without making the picture;
    // false when cancelled.
    bool findSceneObjects(const FrameObject &tell, const BetweenFrames &betweenFrames = {});
    // The frame shown as the overlay sees it, with the scene's still ground;
    // nothing without a film or during a run. Stops playback and comes back
    // to the frame shown.
    std::optional<OverlayView> overlayView();
    // Picture pixels to the metre, of a film whose scale is known (0: none),
    // for the scale bars; forgotten when another film is loaded.
    double pixelsPerMetre() const { return pixelsPerMetre_; }
    void setPixelsPerMetre(double pixelsPerMetre) { pixelsPerMetre_ = pixelsPerMetre > 0 ? pixelsPerMetre : 0; }
    // Seconds from the scene's first frame to frame, in recorded time.
    double sceneTime(int frame) const;
    // The first frame after frame that a run of the scene captures (every
    // time lapse'th from its start), or nothing past its last.
    std::optional<int> nextCapturedFrame(int frame) const;
    // Writes every frame of the scene whole as numbered files into folder.
    SeriesOutcome exportSeries(const QString &folder, ImageFileFormat format,
                               const BetweenFrames &betweenFrames = {});
    // Ends the run under way after the frame it is at.
    void cancelRun() { cancelRequested_ = true; }

signals:
    void filmChanged();
    void stateChanged();
    void sceneChanged();
    void excerptChanged();
    void layoutSettingsChanged();
    void recordingRateChanged();
    void runProgressed();

private:
    void setScene(SceneWindow scene);
    void beginRun(RunState kind, int total);
    void endRun();
    // Counts a frame of the run done, lets the caller's events through and
    // answers whether the run goes on.
    bool frameDone(const BetweenFrames &betweenFrames);
    // The same, with done frames of the run done in all.
    bool framesDone(int done, const BetweenFrames &betweenFrames);
    OverlaySettings overlaySettings() const;
    // Per metre of a scale bar the settings ask for; 0 for none.
    double scaleBarPixelsPerMetre(const LayoutSettings &settings) const;
    // Runs capture as an overlay run of the scene, with its progress.
    template <typename Capture>
    auto runOverlay(const BetweenFrames &betweenFrames, Capture &&capture);

    FilmPlayer &player_;
    std::optional<FilmFacts> film_;
    QString fileName_;
    SceneWindow scene_;
    IntRect excerpt_;
    bool excerptChosen_ = false;
    bool frozen_ = false;
    double userRecordingRate_ = 0;
    bool overlayTimeMarks_ = true;
    double pixelsPerMetre_ = 0;
    LayoutSettings settings_ = defaultLayoutSettings();
    std::optional<RunState> run_;
    int runDone_ = 0;
    int runTotal_ = 0;
    bool cancelRequested_ = false;
};

}  // namespace strobilo
