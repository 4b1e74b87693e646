#include "core/image/OutputFile.h"

#include "core/image/ImageErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strobilo {

namespace {

// Links nested deeper than this count as a loop, as the system counts them.
constexpr int MaxLinkDepth = 40;

// A file written over a long run (a strip's rows as they are finished) goes
// to the disk as it grows, these many bytes at a time, beside the run:
// commit() then waits only for the last of them instead of the whole file.
constexpr qint64 WriteOutStep = qint64(8) << 20;

std::optional<struct stat> statusOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// The file a chain of symbolic links ends in; the name itself for no link.
QString finalTarget(const QString &fileName)
{
    QFileInfo file(fileName);
    for (int depth = 0; file.isSymLink(); ++depth) {
        if (depth == MaxLinkDepth)
            throw FileWriteError::fromSystemError(fileName, ELOOP);
        file.setFile(file.symLinkTarget());
    }
    return file.filePath();
}

// A new file beside the target that replaces it on commit() and is removed
// otherwise. It writes straight to the system, with no buffer of its own,
// so every refusal shows at the write it belongs to and keeps its errno:
// QSaveFile's last buffer is written out inside commit(), which in Qt 6.4
// answers true even when that write failed, and a write the system takes
// only in part comes back from QFile without any reason.
class ReplacementFile : public QIODevice {
public:
    // Raises FileWriteError naming fileName when the file cannot be made.
    ReplacementFile(const QString &fileName, const QString &target);
    ~ReplacementFile() override;
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_; }
    // The errno of the first write the system refused; 0 while none was.
    int systemError() const { return error_; }
    // Puts everything written on the disk, then puts the file in the
    // target's place; raises FileWriteError when the system refuses any step.
    void commit();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    [[noreturn]] void fail(int error) const { throw FileWriteError::fromSystemError(fileName_, error); }

    QString fileName_;
    QByteArray target_;
    QByteArray path_;
    int descriptor_ = -1;
    int error_ = 0;
    qint64 end_ = 0;
    qint64 notWrittenOut_ = 0;  // bytes written since write-out last started
    bool committed_ = false;
};

ReplacementFile::ReplacementFile(const QString &fileName, const QString &target)
    : fileName_(fileName)
    , target_(QFile::encodeName(target))
{
    const QFileInfo info(target);
    const QString stem = QDir(info.absolutePath()).filePath(QStringLiteral(".%1.").arg(info.fileName()));
    // Made with the mode a new file gets (the umask applies), like the file
    // it replaces would have been.
    for (int attempt = 0; descriptor_ < 0; ++attempt) {
        path_ = QFile::encodeName(stem + QString::number(QRandomGenerator::global()->generate(), 36));
        descriptor_ = ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && (errno != EEXIST || attempt == 100))
            fail(errno);
    }
    // A replaced file keeps its permissions.
    if (const std::optional<struct stat> existing = statusOf(target))
        ::fchmod(descriptor_, existing->st_mode & 07777);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ReplacementFile::~ReplacementFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!committed_)
        ::unlink(path_.constData());
}

qint64 ReplacementFile::writeData(const char *data, qint64 length)
{
    if (error_ != 0)
        return -1;
    for (qint64 done = 0; done < length;) {
        const ssize_t written = ::pwrite(descriptor_, data + done, std::size_t(length - done), pos() + done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = written < 0 ? errno : EIO;
            setErrorString(FileWriteError::fromSystemError(fileName_, error_).systemReason());
            return -1;
        }
        done += written;
    }
    end_ = std::max(end_, pos() + length);
    notWrittenOut_ += length;
    if (notWrittenOut_ >= WriteOutStep) {
        // The whole file, as rows may come in any order (a BMP file's from
        // its end); pages already on their way are passed over. Only a
        // start: whatever it leaves, commit() puts on the disk.
        ::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
        notWrittenOut_ = 0;
    }
    return length;
}

void ReplacementFile::commit()
{
    if (error_ != 0)
        fail(error_);
    // Some file systems report a full disk only here, when the data leaves
    // the cache; those without the call answer EINVAL.
    if (::fsync(descriptor_) != 0 && errno != EINVAL)
        fail(errno);
    const int descriptor = std::exchange(descriptor_, -1);
    if (::close(descriptor) != 0)
        fail(errno);
    if (::rename(path_.constData(), target_.constData()) != 0)
        fail(errno);
    committed_ = true;
}

}  // namespace

QString outputTarget(const QString &fileName, const QString &input)
{
    const QString target = finalTarget(fileName);
    const std::optional<struct stat> existing = statusOf(target);
    if (!existing)
        return target;
    if (!S_ISREG(existing->st_mode))
        throw FileWriteError(fileName, FileWriteError::Reason::NotARegularFile);
    if (!input.isEmpty())
        if (const std::optional<struct stat> read = statusOf(input))
            if (read->st_dev == existing->st_dev && read->st_ino == existing->st_ino)
                throw FileWriteError(fileName, FileWriteError::Reason::IsTheInput);
    return target;
}

void ensureOutputCanBeCreated(const QString &fileName, const QString &input)
{
    const QString target = outputTarget(fileName, input);
    // The same kind of file the save will make beside the target, removed
    // again at once.
    const ReplacementFile probe(fileName, target);
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable())
        throw FileWriteError::fromSystemError(fileName, EACCES);
}

void saveFileSafely(const QString &fileName, const QString &input, const std::function<bool(QIODevice &)> &write)
{
    ReplacementFile file(fileName, outputTarget(fileName, input));
    if (!write(file)) {
        // Without a refused write the writer found the picture unfit for
        // its format, which it does not word.
        if (file.systemError() != 0)
            throw FileWriteError::fromSystemError(fileName, file.systemError());
        throw FileWriteError(fileName);
    }
    file.commit();
}

void failWritesPastTheFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace strobilo
