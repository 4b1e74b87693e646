#pragma once

#include <QString>
#include <QStringList>

namespace strobilo::bench {

// A film made for measuring, with the encoder arguments that make it.
struct BenchFilm {
    QString label;
    QString fileName;
    QStringList encoding;
};

// Makes the film under folder with the ffmpeg program unless it is there;
// answers its path, or an empty string when ffmpeg failed.
QString makeBenchFilm(const QString &folder, const BenchFilm &film, int seconds);

// Repeats a film by stream copy until it reaches about targetBytes.
QString makeLargeCopy(const QString &source, const QString &target, qint64 targetBytes);

// Wall time of "ffmpeg -benchmark -i FILM -f null -", as ffmpeg reports it.
double ffmpegDecodeSeconds(const QString &path);

}  // namespace strobilo::bench
