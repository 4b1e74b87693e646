#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <stdexcept>

namespace strobilo {

class VideoDisplay;
class FilmSource;

// Raised by Open() when a film cannot be opened, and by every operation
// that needs an open film when none is open.
class EMCIDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char *NoDeviceOpenText = "Kein MCI-Gerät geöffnet";

enum class TimeFormat { Milliseconds, Frames };

// Mode answers as the program compares them.
enum PlayerMode : int {
    ModeNotReady = 0,
    ModeStopped = 1,
    ModePlaying = 2,
    ModeRecording = 3,
    ModeSeeking = 4,
    ModePaused = 5,
    ModeOpen = 6,
};

// The film player: one film at a time on one frame grid. Frame n is the
// picture due at n / rate; position LengthFrames is the end position (the
// film has played out and the last frame is shown).
//
// All operations are synchronous except Play(), which returns at once and
// advances the position in real time from the event loop.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    // The file Open() opens.
    QString FileName;
    // Frames advanced by Step().
    int Frames = 1;

    // The widget the current frame is drawn into; may be null.
    void setDisplay(VideoDisplay *display);
    VideoDisplay *display() const;

    // Closes any open film first. On failure: EMCIDeviceError, nothing open.
    void Open();
    // No film open afterwards; does nothing when none is open.
    void Close();
    bool isOpen() const;

    // Needs an open film (else EMCIDeviceError with NoDeviceOpenText).
    void Play();    // at the end position, rewinds first
    void Stop();
    void Step();    // by Frames; at the end position, rewinds first
    void Seek(int position);  // in the time format in force, clamped to 0..length
    void Rewind();  // to frame 0
    int Length() const;       // in the time format in force

    // No check: answer 0 when no film is open.
    int Position() const;     // in the time format in force
    int Mode() const;         // PlayerMode

    void setTimeFormat(TimeFormat format);
    TimeFormat timeFormat() const;

    // The picture's natural size at (0, 0); empty without an open film or video.
    QRect DisplayRect() const;
    bool hasVideo() const;

    // The picture of the current position at natural size (RGB32), upright;
    // null without an open film or video.
    QImage currentFrame() const;
    // The part of that picture holding at least the pixels of region that
    // lie inside it, each exactly as currentFrame() has it; origin receives
    // the picture coordinates of the answer's top-left pixel. Converts only
    // what it answers, so a narrow band costs little. Null as currentFrame().
    QImage currentFramePart(const QRect &region, QPoint &origin) const;

    // The grid rate of the open film (frames per second); 0 without one.
    double framesPerSecond() const;

signals:
    // The shown frame changed (seek, step, rewind, playback, open, close).
    void frameChanged();

private:
    void requireOpen() const;
    void stopPlayback();
    void showFrame(int frame);
    void updateDisplay();

    class Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace strobilo
