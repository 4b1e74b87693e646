// What an installed program relies on: the sample films found from its own
// folder, and a desktop entry that announces every film the program opens.

#include "core/film/FilmFileTypes.h"
#include "core/film/SampleFilmFolder.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strobilo;

TEST(Installation, SampleFilmsAreFoundBesideTheProgramOrInItsShareFolder)
{
    QTemporaryDir root;
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("build/bin")) && top.mkpath(QStringLiteral("usr/bin"))
                && top.mkpath(QStringLiteral("usr/share/strobilo")) && top.mkpath(QStringLiteral("bare/bin")));
    const auto film = [&](const QString &folder) {
        QFile file(top.filePath(folder + QStringLiteral("/freier_fall.avi")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    film(QStringLiteral("build/bin"));
    film(QStringLiteral("usr/share/strobilo"));

    EXPECT_EQ(sampleFilmFolder(top.filePath(QStringLiteral("build/bin"))), top.filePath(QStringLiteral("build/bin")));
    EXPECT_EQ(sampleFilmFolder(top.filePath(QStringLiteral("usr/bin"))),
              top.filePath(QStringLiteral("usr/share/strobilo")));
    // Without films anywhere the dialog starts beside the program.
    EXPECT_EQ(sampleFilmFolder(top.filePath(QStringLiteral("bare/bin"))), top.filePath(QStringLiteral("bare/bin")));
}

TEST(Installation, DesktopEntryAnnouncesEveryFilmTypeTheOpenDialogLists)
{
    QFile entry(QStringLiteral(STROBILO_SOURCE_DIR "/packaging/strobilo.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(entry.readAll());
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption).match(text);
    ASSERT_TRUE(line.hasMatch());
    const QStringList announced = line.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);

    const QMimeDatabase types;
    for (const QString &ending : filmFileEndings()) {
        // Some endings name other files too (.ts: translations); one of
        // the types must be a video type the entry announces.
        bool found = false;
        for (const QMimeType &type : types.mimeTypesForFileName(QStringLiteral("film.") + ending))
            found = found || (type.name().startsWith(QStringLiteral("video/")) && announced.contains(type.name()));
        EXPECT_TRUE(found) << ending.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=strobilo %f\n")));
}
