/*
 * Words a film error in two ways from the same FilmProblem. reasonFor() names the precise cause as
 * a fragment, and plainLoadFailure() gives a full sentence with the file name that lumps rarer
 * causes together. filmLoadFailureText() puts the sentence first and the cause below it, while
 * germanReason() gives the cause alone for places without a file name.
 */
#include "ui/common/FilmErrorText.h"

namespace strobilo {

namespace {

// The texts carry no full stop, because filmLoadFailureText() may still add a detail in brackets
// before it closes the sentence.
QString reasonFor(FilmProblem problem)
{
    switch (problem) {
    case FilmProblem::NoFilmOpen: return QStringLiteral("Kein MCI-Gerät geöffnet");
    case FilmProblem::FileMissing: return QStringLiteral("Die Datei existiert nicht");
    case FilmProblem::FileUnreadable: return QStringLiteral("Die Datei ist nicht lesbar");
    case FilmProblem::FileEmpty: return QStringLiteral("Die Datei ist leer");
    case FilmProblem::UnknownFormat: return QStringLiteral("Das Dateiformat ist unbekannt");
    case FilmProblem::UnreadableStreams: return QStringLiteral("Die Spuren der Datei sind nicht lesbar");
    case FilmProblem::NoVideoTrack: return QStringLiteral("Die Datei enthält keine Videospur");
    case FilmProblem::UnknownPictureSize: return QStringLiteral("Die Bildgröße der Videospur ist unbekannt");
    case FilmProblem::NoDecoder: return QStringLiteral("Für das Videoformat ist kein Decoder vorhanden");
    case FilmProblem::DecoderWontOpen: return QStringLiteral("Der Decoder für die Videospur lässt sich nicht öffnen");
    case FilmProblem::UnreadableVideoTrack: return QStringLiteral("Die Videospur ist nicht lesbar");
    case FilmProblem::NoDecodablePicture: return QStringLiteral("Kein Bild der Videospur lässt sich decodieren");
    case FilmProblem::BadTimeBase: return QStringLiteral("Ungültige Zeitbasis der Videospur");
    case FilmProblem::NoPictures: return QStringLiteral("Die Videospur enthält keine Bilder");
    case FilmProblem::UnknownLength: return QStringLiteral("Die Länge des Films ist nicht bestimmbar");
    case FilmProblem::OutOfMemory: return QStringLiteral("Nicht genug Speicher für den Film");
    case FilmProblem::OpeningCancelled: return QStringLiteral("Das Öffnen wurde abgebrochen");
    case FilmProblem::RepeatingEditList: return QStringLiteral("Die Schnittliste des Films zeigt seine Bilder immer wieder");
    }
    // Only a value that matches none of the cases gets here. The switch has no default label, so
    // compilers can point out a problem added without a text.
    return QStringLiteral("Unbekannter Fehler");
}

// The sentence a user can act on, by what went wrong.
QString plainLoadFailure(FilmProblem problem, const QString &fileName)
{
    switch (problem) {
    case FilmProblem::FileMissing: return QStringLiteral("Die Datei %1 gibt es nicht.").arg(fileName);
    case FilmProblem::FileUnreadable:
        return QStringLiteral("Die Datei %1 lässt sich nicht lesen: kein Zugriff.").arg(fileName);
    case FilmProblem::NoVideoTrack:
        return QStringLiteral("Die Datei %1 enthält keine Bildspur (nur Ton oder andere Daten).").arg(fileName);
    case FilmProblem::NoDecoder:
        // The marker stands twice, and a single arg() fills both places. The carriage return
        // inside makes this message three lines long once the reason is added.
        return QStringLiteral("Das Bildformat der Datei %1 wird nicht unterstützt.\r"
                              "Für die Datei %1 sind keine geeigneten Treiber installiert.")
            .arg(fileName);
    case FilmProblem::DecoderWontOpen:
        return QStringLiteral("Das Bildformat der Datei %1 wird nicht unterstützt.").arg(fileName);
    case FilmProblem::OutOfMemory:
        return QStringLiteral("Für den Film %1 reicht der Speicher nicht.").arg(fileName);
    case FilmProblem::OpeningCancelled: return QStringLiteral("Das Öffnen wurde abgebrochen.");
    // Takes the problems without a sentence of their own, such as an empty file, an unknown format
    // or a bad time base. The reason on the next line still tells them apart.
    default: return QStringLiteral("Die Datei %1 ist kein Film oder ist beschädigt.").arg(fileName);
    }
}

}  // namespace

QString filmLoadFailureText(const FilmError &error, const QString &fileName)
{
    const QString plain = plainLoadFailure(error.problem(), fileName);
    QString reason = germanReason(error);
    // An empty file without detail gives "Die Datei … ist kein Film oder ist beschädigt.", a
    // carriage return and "Die Datei ist leer."; a detail would stand in brackets before that last
    // full stop.
    if (!error.detail().isEmpty())
        reason += QStringLiteral(" (") + error.detail() + QLatin1Char(')');
    return plain + QLatin1Char('\r') + reason + QLatin1Char('.');
}

QString germanReason(const FilmError &error)
{
    return reasonFor(error.problem());
}

}  // namespace strobilo
