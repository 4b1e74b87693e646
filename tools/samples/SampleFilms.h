#pragma once

#include "fixtures/FilmWriter.h"

#include <QImage>
#include <QString>

#include <vector>

namespace strobilo::samples {

// A demonstration film: its encoding, its length and the scene it shows at
// each moment.
struct SampleFilm {
    QString fileName;
    fixtures::VideoSettings settings;
    double seconds;
    void (*paintScene)(QImage &picture, double t);
};

const std::vector<SampleFilm> &sampleFilms();

}  // namespace strobilo::samples
