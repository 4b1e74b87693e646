#pragma once

#include <QString>

#include <stdexcept>

namespace strobilo {

// Why the player could not do what it was asked. The player states the
// reason only; each interface words it in its own language.
enum class FilmProblem {
    NoFilmOpen,
    FileMissing,
    FileUnreadable,
    FileEmpty,
    UnknownFormat,
    UnreadableStreams,
    NoVideoTrack,
    UnknownPictureSize,
    NoDecoder,
    DecoderWontOpen,
    UnreadableVideoTrack,
    NoDecodablePicture,
    BadTimeBase,
    NoPictures,
    UnknownLength,
    OutOfMemory,
    OpeningCancelled,
    RepeatingEditList,
};

// Raised when a film cannot be opened, and by every operation that needs an
// open film when none is open. detail() holds the film library's own
// reason where it gave one.
class FilmError : public std::runtime_error {
public:
    explicit FilmError(FilmProblem problem, const QString &detail = {});

    FilmProblem problem() const { return problem_; }
    const QString &detail() const { return detail_; }

private:
    FilmProblem problem_;
    QString detail_;
};

// The reason in English, for logs and the command-line tool.
QString englishReason(FilmProblem problem);

}  // namespace strobilo
