// Outputs that cannot destroy anything: devices, pipes, folders and the film
// being read are refused and left as they were; symbolic links are written
// through; a place that takes no file is found before any frame is sought.

#include "CountingPlayer.h"
#include "CoreLimit.h"
#include "FileSizeLimit.h"

#include "core/image/BmpFile.h"
#include "core/image/ImageErrors.h"
#include "core/image/ImageFile.h"
#include "core/image/OutputFile.h"
#include "core/strip/SeriesExport.h"
#include "core/strip/SeriesNames.h"
#include "core/image/StripImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace strobilo;

namespace {

// Six by four pixels, so the link test can tell this picture by its size from the 2 x 2 one it
// replaces.
StripImage smallImage()
{
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 60));
    return StripImage::fromRgb(picture, 1);
}

// A file that cannot be opened reads as empty. Callers compare with non-empty text, so a lost file
// fails the comparison just as a changed one does.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat does not follow links, so a symbolic link reports S_IFLNK whatever it points to. 0 means
// that the path names nothing.
mode_t fileType(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// The names in a folder, hidden ones too: no temporary file may stay behind.
QStringList entries(const QString &folder)
{
    // QDir::System is needed for pipes, device nodes and dangling links, which Qt otherwise leaves
    // out. Sorting by name lets callers compare with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the write and hands back why it was refused. Only FileWriteError is caught; another
// exception leaves the helper and fails the test.
FileWriteError::Reason refusal(const std::function<void()> &write)
{
    try {
        write();
    } catch (const FileWriteError &error) {
        return error.reason();
    }
    ADD_FAILURE() << "nothing refused";
    // Reached only when nothing was thrown. The failure is already recorded, and this value
    // differs from both reasons the callers expect.
    return FileWriteError::Reason::CannotCreate;
}

TEST(OutputFile, WhatIsNoRegularFileIsRefusedAndLeftAsItWas)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.bmp");
    // Opening a pipe only for writing normally waits for a reader, and there is none here, so the
    // refusal has to come from looking at the file's type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = dir.filePath("folder.png");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    QStringList targets{fifo, folder, QStringLiteral("/dev/null")};
    const QString device = dir.filePath("device.bmp");
    // Making a device node needs a privilege that ordinary users lack, so a failure here only
    // drops this one target.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        targets << device;
    else
        std::fprintf(stderr, "no device node made (%s); /dev/null stands for it\n", std::strerror(errno));
    // The link itself is harmless; what it leads to must decide. The later type check also shows
    // that the link was not replaced by a file.
    const QString link = dir.filePath("link-to-pipe.bmp");
    ASSERT_TRUE(QFile::link(fifo, link));
    targets << link;

    // Taken once all targets exist, so the comparison after the loop shows both a target that
    // vanished and a temporary file left over.
    const QStringList before = entries(dir.path());
    for (const QString &target : targets) {
        // Renaming a finished temporary file over the target would turn a pipe or device into a
        // regular file; the type before and after reveals that.
        const mode_t type = fileType(target);
        EXPECT_EQ(refusal([&] { ensureOutputCanBeCreated(target); }), FileWriteError::Reason::NotARegularFile)
            << qPrintable(target);
        EXPECT_EQ(refusal([&] { saveImageFile(smallImage(), target); }), FileWriteError::Reason::NotARegularFile)
            << qPrintable(target);
        EXPECT_EQ(fileType(target), type) << qPrintable(target);
    }
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(entries(folder).isEmpty());
}

TEST(OutputFile, TheFilmReadIsNeverWrittenOverByAnyPath)
{
    QTemporaryDir dir;
    const QString film = dir.filePath("film.avi");
    {
        // The inner block closes the file, so its text is on disk before links to it are made and
        // its bytes are compared.
        QFile file(film);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really a film");
    }
    // A hard link is a second name for the same inode. No cleaning up of paths connects it with
    // the film, only the file's identity does.
    const QString hardLink = dir.filePath("same.bmp");
    ASSERT_EQ(::link(QFile::encodeName(film).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString symLink = dir.filePath("points.png");
    ASSERT_TRUE(QFile::link(film, symLink));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // The folder "sub" must exist by now, or the path through "sub/.." would not resolve to the
    // film.
    const QStringList names{film, dir.path() + "/sub/../film.avi", hardLink, symLink,
                            QDir(QDir::currentPath()).relativeFilePath(film)};
    for (const QString &name : names) {
        EXPECT_EQ(refusal([&] { ensureOutputCanBeCreated(name, film); }), FileWriteError::Reason::IsTheInput)
            << qPrintable(name);
        EXPECT_EQ(refusal([&] { saveImageFile(smallImage(), name, film); }), FileWriteError::Reason::IsTheInput)
            << qPrintable(name);
    }
    EXPECT_EQ(fileBytes(film), QByteArray("not really a film"));
    // Another file of the same name elsewhere is no reason to refuse.
    EXPECT_NO_THROW(saveImageFile(smallImage(), dir.filePath("sub/film.avi"), film));
}

TEST(OutputFile, ALinkIsWrittenThroughAtomicallyAndStaysALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    const QString file = dir.filePath("real/strip.bmp");
    saveImageFile(StripImage::fromRgb(QImage(2, 2, QImage::Format_RGB32), 0), file);
    // Two hops: outer.bmp leads to inner.bmp, and that to real/strip.bmp. Following one link only
    // would replace inner.bmp and leave the 2 x 2 picture in place.
    const QString inner = dir.filePath("inner.bmp"), outer = dir.filePath("outer.bmp");
    ASSERT_TRUE(QFile::link("real/strip.bmp", inner));  // relative, to the link's folder
    ASSERT_TRUE(QFile::link(inner, outer));
    // The target does not exist yet, so the save has to create real/new.png and not put a file in
    // the link's place.
    const QString dangling = dir.filePath("new.png");
    ASSERT_TRUE(QFile::link(dir.filePath("real/new.png"), dangling));

    saveImageFile(smallImage(), outer);
    saveImageFile(smallImage(), dangling);

    EXPECT_EQ(fileType(outer), S_IFLNK);
    EXPECT_EQ(fileType(inner), S_IFLNK);
    EXPECT_EQ(fileType(dangling), S_IFLNK);
    EXPECT_EQ(QImage(file).size(), QSize(6, 4));
    EXPECT_EQ(QImage(dir.filePath("real/new.png")).size(), QSize(6, 4));
    // Both folders are listed, since a temporary file could be left beside the link as well as
    // beside the real file.
    EXPECT_EQ(entries(dir.filePath("real")), QStringList({"new.png", "strip.bmp"}));
    EXPECT_EQ(entries(dir.path()), QStringList({"inner.bmp", "new.png", "outer.bmp", "real"}));
}

TEST(OutputFile, APlaceThatTakesNoFileIsFoundBeforeWriting)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing/strip.bmp");
    // Caught by hand and not through refusal(), because the file name and the system's reason are
    // checked too.
    try {
        ensureOutputCanBeCreated(missing);
        FAIL() << "a missing folder passed";
    } catch (const FileWriteError &error) {
        EXPECT_EQ(error.reason(), FileWriteError::Reason::CannotCreate);
        EXPECT_EQ(error.fileName(), missing);
        EXPECT_FALSE(error.systemReason().isEmpty());
    }
    const QString fine = dir.filePath("strip.bmp");
    EXPECT_NO_THROW(ensureOutputCanBeCreated(fine));
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << "the check left something behind";
}

TEST(OutputFile, ASeriesIntoAFolderThatTakesNoFileStopsBeforeTheFirstFrame)
{
    QTemporaryDir dir;
    strobilo::testing::CountingPlayer player;
    SeriesRequest request;
    request.scene = CaptureScene{0, 5};
    request.pictureRect = IntRect{0, 0, 8, 8};
    request.base = QStringLiteral("film");
    request.folder = dir.filePath("missing");
    EXPECT_THROW(SeriesExport(player, player).run(request), FileWriteError);
    EXPECT_EQ(player.requests, 0);

    request.folder = dir.path();
    // Scene ends are inclusive: frames 0 to 5 make 6 files. The player is the one from the refused
    // run, whose request count was still 0.
    EXPECT_EQ(SeriesExport(player, player).run(request), 6);
    EXPECT_GT(player.requests, 0);
}

// Every kind of write, small enough to lie whole in a write buffer until the
// end or far larger, on a disk that takes only the first bytes: the save
// fails with the system's reason, the old file stays byte for byte, and
// neither a new file nor a cut-off one is left.
TEST(OutputFile, AWriteTheSystemRefusesKeepsTheOldFileAndGivesTheReason)
{
    // The colours change from pixel to pixel, so PNG cannot shrink the picture to almost nothing
    // as it could a plain fill. The largest sum, 299 * (7919 + 104729) = 33681752, fits an int.
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 256, (x ^ y) % 256));
    const struct {
        const char *name;
        QString fileName;
        std::function<void(const QString &)> save;
    } cases[] = {
        {"small BMP", "a.bmp", [](const QString &f) { saveBmpFile(smallImage(), f); }},
        {"large BMP", "a.bmp", [&](const QString &f) { saveBmpFile(StripImage::fromRgb(noise, 1), f); }},
        {"small 8-bit BMP", "a.bmp", [](const QString &f) { saveImageFile(StripImage::fromRgb(QImage(9, 9, QImage::Format_RGB32), 0), f); }},
        {"small PNG", "a.png", [](const QString &f) { saveImageFile(smallImage(), f); }},
        {"large PNG", "a.png", [&](const QString &f) { saveImageFile(StripImage::fromRgb(noise, 1), f); }},
        {"bytes", "a.txt", [](const QString &f) {
             // The callback reports whether all 100 bytes were accepted, which a buffering device
             // may confirm before the system has seen them. The refusal may therefore come only
             // after the callback has returned true.
             saveFileSafely(f, {}, [](QIODevice &file) { return file.write(QByteArray(100, 'x')) == 100; });
         }},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString old = dir.filePath(c.fileName);
        {
            // Written before any limit is set, and closed at the end of the block so that the text
            // is on disk.
            QFile file(old);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the old file");
        }
        const QString fresh = dir.filePath("new-" + c.fileName);
        // The same save once over an existing file and once to a new name: the first must keep the
        // old bytes, the second must leave nothing.
        for (const QString &path : {old, fresh}) {
            try {
                // 40 bytes is less than any case needs: BMP headers alone take 54, and a PNG's
                // signature, IHDR and IEND take 8 + 25 + 12 = 45. The limit ignores SIGXFSZ, so a
                // write returns EFBIG and does not end the process. It is lifted during unwinding,
                // before the handler below runs.
                strobilo::testing::FileSizeLimit limit(40);
                c.save(path);
                ADD_FAILURE() << c.name << ": nothing refused";
            } catch (const FileWriteError &error) {
                EXPECT_EQ(error.reason(), FileWriteError::Reason::CannotCreate) << c.name;
                EXPECT_EQ(error.fileName(), path) << c.name;
                EXPECT_EQ(error.systemError(), EFBIG) << c.name;
                EXPECT_EQ(error.systemReason(), QStringLiteral("File too large")) << c.name;
            }
        }
        EXPECT_EQ(fileBytes(old), QByteArray("the old file")) << c.name;
        EXPECT_EQ(entries(dir.path()), QStringList{c.fileName}) << c.name;
    }
}

// Follows links, unlike fileType(), and keeps the set-id and sticky bits along with the nine
// permission bits.
mode_t permissions(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(OutputFile, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheUsualOnes)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.bmp");
    saveImageFile(smallImage(), kept);
    // 0640 differs from the 0644 that the common umask 022 gives, so a replacement made with
    // default permissions would show.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    saveImageFile(smallImage(), kept);
    EXPECT_EQ(permissions(kept), mode_t(0640));

    // The umask belongs to the whole process, so it is fixed for this one save and put back before
    // the check. A new file then gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    const QString fresh = dir.filePath("new.bmp");
    saveImageFile(smallImage(), fresh);
    ::umask(mask);
    EXPECT_EQ(permissions(fresh), mode_t(0644));
}

TEST(OutputFile, ASeriesStopsAtTheFirstFileItCannotWriteAndCountsTheFilesBefore)
{
    QTemporaryDir dir;
    // A folder takes the name of the third file, so files one and two succeed and the third is
    // refused.
    ASSERT_TRUE(QDir(dir.path()).mkdir("film-003.bmp"));
    strobilo::testing::CountingPlayer player;
    SeriesRequest request;
    // 51 frames, far more than can be captured before the failure. The third file holds frame 2;
    // with frames 3 and 4 waiting and frame 5 being taken, the player may reach position 5 but no
    // further.
    request.scene = CaptureScene{0, 50};
    request.pictureRect = IntRect{0, 0, 8, 8};
    request.base = QStringLiteral("film");
    request.folder = dir.path();
    // Two cores: the writer holds two frames waiting, as many as it has cores up to eight.
    const strobilo::testing::CoreLimit twoCores(2);
    try {
        SeriesExport(player, player).run(request);
        FAIL() << "the folder in the way was written over";
    } catch (const SeriesFileError &error) {
        EXPECT_EQ(error.filesWritten(), 2);
        EXPECT_EQ(error.fileName(), dir.filePath("film-003.bmp"));
        EXPECT_EQ(error.reason(), FileWriteError::Reason::NotARegularFile);
    }
    // Files are written while the next frames are captured: the capture
    // stops within the writer's two waiting frames and the one being taken.
    EXPECT_LE(player.position(), 5) << "went on past the failed file";
    // Frames captured after the failed one must not become files: no film-004.bmp, and no
    // temporary file either.
    EXPECT_EQ(entries(dir.path()), QStringList({"film-001.bmp", "film-002.bmp", "film-003.bmp"}));
}

}  // namespace
