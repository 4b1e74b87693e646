// The program's settings file: a round trip of everything it keeps, and
// files it must not trust.

#include "FileSizeLimit.h"

#include "core/image/ImageErrors.h"
#include "core/document/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace strobilo;
using strobilo::testing::FileSizeLimit;

namespace {

// Moves fields away from their defaults so that a lost one shows up in a comparison. The test of
// damaged files searches the saved text for line spacing 50, threshold 57 and the scale bar and
// crosses at 1, so these values have to change together with its search strings. The umlaut in the
// paths and the negative window position exercise text encoding and signs.
UserSettings changedSettings()
{
    UserSettings settings;
    settings.layout.orientation = 1;
    settings.layout.backColor = 0x0000FFFF;
    settings.layout.lineSpacing = 50;
    settings.layout.timeLapse = 7;
    settings.layout.labelWidth = 44;
    settings.layout.labelHeight = 19;
    settings.layout.threshold = 57;
    settings.layout.scaleBar = 1;
    settings.layout.positionCrosses = 1;
    settings.lastFilmFolder = QStringLiteral("/home/lehrer/Filme mit Ümlaut");
    settings.lastSaveFolder = QStringLiteral("/home/lehrer/Streifen");
    settings.mainWindowPosition = QPoint(-20, 35);
    settings.mainWindowSize = QSize(1400, 900);
    settings.mainWindowMaximised = true;
    settings.recentFilms = {QStringLiteral("/home/lehrer/Filme mit Ümlaut/fall.avi"), QStringLiteral("/tmp/b.mp4")};
    settings.layout.pixelFormat = 0;
    settings.measureRuns = true;
    return settings;
}

TEST(UserSettingsFile, KeepsEverythingItSaves)
{
    QTemporaryDir dir;
    // The folder sub does not exist yet, so save() has to create it, and the load() before that
    // has to answer a missing file with the defaults and not with an error.
    const UserSettingsFile file(dir.filePath(QStringLiteral("sub/settings.json")));
    EXPECT_EQ(file.load(), UserSettings{});
    ASSERT_NO_THROW(file.save(changedSettings()));
    EXPECT_EQ(file.load(), changedSettings());
}

// A file as version 0.1 wrote it, checked in so that renaming the fields
// in the code can never change what an existing file means.
TEST(UserSettingsFile, ReadsAFileOfTheFirstVersion)
{
    const UserSettings loaded = UserSettingsFile(QStringLiteral(STROBILO_TEST_DATA "/settings-0.1.json")).load();
    const LayoutSettings expected{
        .orientation = 1,
        .sequence = 1,
        .stampSide = 1,
        .pattern = 2,
        .pixelFormat = 1,
        .backColor = 0x0000FFFF,
        .lineSpacing = 50,
        .stripGap = 7,
        .timeLapse = 7,
        .labelWidth = 44,
        .labelHeight = 19,
    };
    // The layout is compared as a whole. Members that the initialiser above does not name, such as
    // the threshold, take their own default values, so the comparison covers them too.
    EXPECT_EQ(loaded.layout, expected);
    EXPECT_EQ(loaded.lastFilmFolder, QStringLiteral("/home/lehrer/Filme mit Ümlaut"));
    EXPECT_EQ(loaded.mainWindowPosition, QPoint(-20, 35));
    EXPECT_EQ(loaded.layoutDialogPosition, QPoint(300, 120));
    // What that version did not keep starts as for a new user: the
    // automatic threshold, nothing drawn in.
    EXPECT_EQ(loaded.mainWindowSize, std::nullopt);
    EXPECT_FALSE(loaded.mainWindowMaximised);
    EXPECT_TRUE(loaded.recentFilms.isEmpty());
    EXPECT_TRUE(loaded.lastSaveFolder.isEmpty());
    EXPECT_FALSE(loaded.measureRuns);
}

// New users start with true colours; a kept choice of 256 colours stays
// (changedSettings() keeps pixel format 0).
TEST(UserSettingsFile, NewUsersGetTrueColoursKeptSettingsKeepTheirs)
{
    EXPECT_EQ(UserSettings{}.layout.pixelFormat, 1);
    EXPECT_EQ(newUserLayoutSettings().pixelFormat, 1);
    QTemporaryDir dir;
    const UserSettingsFile file(dir.filePath(QStringLiteral("settings.json")));
    EXPECT_EQ(file.load().layout.pixelFormat, 1);
    ASSERT_NO_THROW(file.save(changedSettings()));
    EXPECT_EQ(file.load().layout.pixelFormat, 0);
}

TEST(UserSettings, RecentFilmsNewestFirstEachOnceAtMostEight)
{
    QStringList films;
    for (int i = 1; i <= 10; ++i)
        films = withRecentFilm(films, QStringLiteral("/f/%1.avi").arg(i));
    // After ten films the list holds 10 down to 3. Adding 5 again moves it to the front, and its
    // older entry goes before the cut to eight, which is why 3 is still last; cutting first would
    // have lost it.
    films = withRecentFilm(films, QStringLiteral("/f/5.avi"));
    EXPECT_EQ(films, (QStringList{"/f/5.avi", "/f/10.avi", "/f/9.avi", "/f/8.avi", "/f/7.avi", "/f/6.avi",
                                  "/f/4.avi", "/f/3.avi"}));
}

TEST(UserSettingsFile, DamagedOrForeignFilesGiveTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const UserSettingsFile file(path);
    ASSERT_NO_THROW(file.save(changedSettings()));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray good = written.readAll();
    written.close();

    QList<QByteArray> bad = {
        good.left(good.size() / 2),                                   // cut short
        QByteArray("\x00\xff\xfe garbage", 12),                      // not text
        QByteArray("{\"format\": \"other-program\", \"layout\": {}}"),  // foreign
        QByteArray("[1, 2, 3]"),
    };
    // Numbers no field can hold, some beyond a 32-bit integer, one that
    // would wrap round to the good 50.
    for (const char *number : {"500", "50.5", "-1e300", "1e300", "9007199254740992", "2147483648", "4294967346"}) {
        // The text is patched rather than the settings, because an integer member could not hold
        // several of these numbers. 4294967346 is 2^32 + 50, which a cut to 32 bits would turn
        // into 50.
        QByteArray outOfRange = good;
        outOfRange.replace("\"lineSpacing\": 50", QByteArray("\"lineSpacing\": ") + number);
        // replace() does nothing when the search text is absent. This stops the test in that case,
        // instead of counting an unharmed file as a damaged one.
        ASSERT_NE(outOfRange, good);
        bad.append(outOfRange);
    }
    const std::pair<const char *, const char *> beyondRange[] = {{"\"threshold\": 57", "\"threshold\": 766"},
                                                                  {"\"scaleBar\": 1", "\"scaleBar\": 2"},
                                                                  {"\"positionCrosses\": 1", "\"positionCrosses\": -1"}};
    for (const auto &[kept, beyond] : beyondRange) {
        QByteArray outOfRange = good;
        outOfRange.replace(kept, beyond);
        ASSERT_NE(outOfRange, good);
        bad.append(outOfRange);
    }
    for (const QByteArray &content : bad) {
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(content);
        damaged.close();
        // One bad value discards the whole file: fields that are still readable, such as the
        // folders, are expected at their defaults too.
        EXPECT_EQ(file.load(), UserSettings{}) << content.left(40).toStdString();
    }
    // Saving replaces a damaged file with a good one.
    ASSERT_NO_THROW(file.save(changedSettings()));
    EXPECT_EQ(file.load(), changedSettings());
}

// A file that cannot be opened gives the same empty result as an empty one, so a caller that
// compares two results has to make sure the first is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat() looks at the link itself where stat() would follow it, so a link replaced by a regular
// file is noticed. S_IFMT strips the permission bits, and 0 means that the path could not be
// examined, for instance because nothing is there.
mode_t fileType(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A link to /dev/null is how a user keeps no settings: whatever is no
// regular file stays as it is, and saving is no error.
TEST(UserSettingsFile, WhatIsNoRegularFileIsLeftAloneAndNothingSaved)
{
    QTemporaryDir dir;
    // Nothing holds the other end of this pipe open. A plain blocking open, to read or to write,
    // would wait for a partner, so a save() or load() that simply opened the path would hang the
    // test.
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString toNull = dir.filePath(QStringLiteral("null/settings.json"));
    const QString toFifo = dir.filePath(QStringLiteral("fifo/settings.json"));
    const QString folder = dir.filePath(QStringLiteral("folder/settings.json"));
    for (const char *sub : {"null", "fifo", "folder/settings.json"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), toNull));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QStringList before = entries(dir.path());
    for (const QString &path : {toNull, toFifo, folder}) {
        const mode_t type = fileType(path);
        EXPECT_NO_THROW(UserSettingsFile(path).save(changedSettings())) << qPrintable(path);
        // A save that renames a new file over the path would turn the link into a regular file, so
        // the type has to be the same before and after.
        EXPECT_EQ(fileType(path), type) << qPrintable(path);
        EXPECT_EQ(entries(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("settings.json")});
        EXPECT_EQ(UserSettingsFile(path).load(), UserSettings{}) << qPrintable(path);
    }
    // The targets behind the links are checked as well, since writing through a link would leave
    // the link itself as it was.
    EXPECT_EQ(fileType(fifo), mode_t(S_IFIFO));
    EXPECT_EQ(fileType(QStringLiteral("/dev/null")), mode_t(S_IFCHR));
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(entries(folder).isEmpty());
}

TEST(UserSettingsFile, ALinkToARegularFileIsWrittenThroughAndStaysALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("kept/settings.json"));
    const QString link = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kept")));
    // The target is relative to the folder of the link, not to the working directory, so save()
    // has to resolve it from there.
    ASSERT_TRUE(QFile::link(QStringLiteral("kept/settings.json"), link));  // dangling until the first save
    UserSettingsFile(link).save(changedSettings());
    EXPECT_EQ(fileType(link), mode_t(S_IFLNK));
    EXPECT_EQ(UserSettingsFile(real).load(), changedSettings());
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("kept"))), QStringList{QStringLiteral("settings.json")});
}

// A full disk (here the file size limit, which fails a write the same way
// and needs no root) keeps the old file byte for byte and says why.
TEST(UserSettingsFile, AWriteTheSystemRefusesKeepsTheOldFileAndGivesTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const UserSettingsFile file(path);
    file.save(UserSettings{});
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    try {
        // The limit is destroyed by unwinding before the handler runs, so the checks below work
        // without it. 64 bytes are too few for the changed settings, whose paths alone are longer.
        FileSizeLimit limit(64);
        file.save(changedSettings());
        ADD_FAILURE() << "the refused write passed";
    } catch (const FileWriteError &error) {
        EXPECT_EQ(error.fileName(), path);
        EXPECT_EQ(error.systemError(), EFBIG);
        EXPECT_EQ(error.systemReason(), QStringLiteral("File too large"));
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("settings.json")});
}

}  // namespace
