#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace strobilo::testing {

// A test film with what it must show: the frame code at each frame, each
// frame's time (its picture's own) and its measurements.
struct FilmFixture {
    QString fileName;
    std::vector<int> frameCodes;
    std::vector<double> frameTimes;
    QMap<QString, QString> info;
};

QString fixturePath(const QString &name);
// The films listed in the fixture folder, with their expectations.
std::vector<FilmFixture> filmFixtures();
FilmFixture filmFixture(const QString &fileName);

}  // namespace strobilo::testing
