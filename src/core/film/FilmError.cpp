/*
 * Gives each FilmProblem an English sentence and builds FilmError's what() text from it. The
 * exception carries the reason twice: as finished text for logs, and as the enumerator and raw
 * detail, from which an interface can form its own wording.
 */
#include "core/film/FilmError.h"

namespace strobilo {

namespace {

// Called while the base class is being initialised, before problem_ and detail_ exist, so it has
// to work from the arguments alone. FileEmpty with the detail "x" gives "the file is empty (x)";
// without a detail the brackets are left out.
std::string describe(FilmProblem problem, const QString &detail)
{
    QString text = englishReason(problem);
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text.toStdString();
}

}  // namespace

FilmError::FilmError(FilmProblem problem, const QString &detail)
    : std::runtime_error(describe(problem, detail))
    , problem_(problem)
    , detail_(detail)
{
}

QString englishReason(FilmProblem problem)
{
    // With no default label, a compiler can warn when a new enumerator has no sentence here. The
    // return after the switch serves values outside the enumeration.
    switch (problem) {
    case FilmProblem::NoFilmOpen: return QStringLiteral("no film is open");
    case FilmProblem::FileMissing: return QStringLiteral("the file does not exist");
    case FilmProblem::FileUnreadable: return QStringLiteral("the file cannot be read");
    case FilmProblem::FileEmpty: return QStringLiteral("the file is empty");
    case FilmProblem::UnknownFormat: return QStringLiteral("the file format is unknown");
    case FilmProblem::UnreadableStreams: return QStringLiteral("the file's tracks cannot be read");
    case FilmProblem::NoVideoTrack: return QStringLiteral("the file has no video track");
    case FilmProblem::UnknownPictureSize: return QStringLiteral("the video track's picture size is unknown");
    case FilmProblem::NoDecoder: return QStringLiteral("there is no decoder for the video format");
    case FilmProblem::DecoderWontOpen: return QStringLiteral("the video track's decoder cannot be opened");
    case FilmProblem::UnreadableVideoTrack: return QStringLiteral("the video track cannot be read");
    case FilmProblem::NoDecodablePicture: return QStringLiteral("no picture of the video track can be decoded");
    case FilmProblem::BadTimeBase: return QStringLiteral("the video track's time base is invalid");
    case FilmProblem::NoPictures: return QStringLiteral("the video track holds no pictures");
    case FilmProblem::UnknownLength: return QStringLiteral("the film's length cannot be determined");
    case FilmProblem::OutOfMemory: return QStringLiteral("not enough memory for the film");
    case FilmProblem::OpeningCancelled: return QStringLiteral("opening was cancelled");
    case FilmProblem::RepeatingEditList: return QStringLiteral("the film's edit list shows its pictures over and over");
    }
    return QStringLiteral("unknown problem");
}

}  // namespace strobilo
