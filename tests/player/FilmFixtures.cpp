/*
 * Loads what a test expects of a film from text files in the fixture folder: films.txt names the
 * films, and each film's .frames, .times and .info files share its base name. One line reader
 * serves them all; it drops blank lines and throws when a file cannot be opened, so a missing
 * fixture never passes for empty expectations.
 */
#include "FilmFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <stdexcept>

namespace strobilo::testing {

namespace {

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("missing test film file " + path).toStdString());
    QStringList lines;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

}  // namespace

QString fixturePath(const QString &name)
{
    return QStringLiteral(STROBILO_FIXTURE_DIR) + '/' + name;
}

FilmFixture filmFixture(const QString &fileName)
{
    FilmFixture film;
    film.fileName = fileName;
    const QString base = QFileInfo(fileName).completeBaseName();
    for (const QString &line : readLines(fixturePath(base + ".frames")))
        film.frameCodes.push_back(line.toInt());
    for (const QString &line : readLines(fixturePath(base + ".times")))
        film.frameTimes.push_back(line.toDouble());
    for (const QString &line : readLines(fixturePath(base + ".info"))) {
        // The first colon alone splits the line, so a value may hold colons: "a: b:c" gives key
        // "a" and value "b:c".
        const int colon = line.indexOf(':');
        film.info[line.left(colon).trimmed()] = line.mid(colon + 1).trimmed();
    }
    return film;
}

std::vector<FilmFixture> filmFixtures()
{
    std::vector<FilmFixture> films;
    for (const QString &name : readLines(fixturePath("films.txt")))
        films.push_back(filmFixture(name));
    return films;
}

}  // namespace strobilo::testing
