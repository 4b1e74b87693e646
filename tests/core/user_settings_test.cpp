// The program's settings file: a round trip of everything it keeps, and
// files it must not trust.

#include "core/document/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strobilo;

namespace {

UserSettings changedSettings()
{
    UserSettings settings;
    settings.layout.orientation = 1;
    settings.layout.backColor = 0x0000FFFF;
    settings.layout.lineSpacing = 50;
    settings.layout.timeLapse = 7;
    settings.layout.labelWidth = 44;
    settings.layout.labelHeight = 19;
    settings.lastFilmFolder = QStringLiteral("/home/lehrer/Filme mit Ümlaut");
    settings.mainWindowPosition = QPoint(-20, 35);
    return settings;
}

TEST(UserSettingsFile, KeepsEverythingItSaves)
{
    QTemporaryDir dir;
    const UserSettingsFile file(dir.filePath(QStringLiteral("sub/settings.json")));
    EXPECT_EQ(file.load(), UserSettings{});
    ASSERT_TRUE(file.save(changedSettings()));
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
    EXPECT_EQ(loaded.layout, expected);
    EXPECT_EQ(loaded.lastFilmFolder, QStringLiteral("/home/lehrer/Filme mit Ümlaut"));
    EXPECT_EQ(loaded.mainWindowPosition, QPoint(-20, 35));
    EXPECT_EQ(loaded.layoutDialogPosition, QPoint(300, 120));
}

TEST(UserSettingsFile, DamagedOrForeignFilesGiveTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const UserSettingsFile file(path);
    ASSERT_TRUE(file.save(changedSettings()));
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
        QByteArray outOfRange = good;
        outOfRange.replace("\"lineSpacing\": 50", QByteArray("\"lineSpacing\": ") + number);
        ASSERT_NE(outOfRange, good);
        bad.append(outOfRange);
    }
    for (const QByteArray &content : bad) {
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(content);
        damaged.close();
        EXPECT_EQ(file.load(), UserSettings{}) << content.left(40).toStdString();
    }
    // Saving replaces a damaged file with a good one.
    ASSERT_TRUE(file.save(changedSettings()));
    EXPECT_EQ(file.load(), changedSettings());
}

TEST(UserSettingsFile, AFolderInTheWayFailsToSaveWithoutHarm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("settings.json")));
    const UserSettingsFile file(path);
    EXPECT_FALSE(file.save(changedSettings()));
    EXPECT_EQ(file.load(), UserSettings{});
}

}  // namespace
