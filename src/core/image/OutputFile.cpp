#include "core/image/OutputFile.h"

#include "core/image/ImageErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace strobilo {

namespace {

// Links nested deeper than this count as a loop, as the system counts them.
constexpr int MaxLinkDepth = 40;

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
            throw FileWriteError(fileName, FileWriteError::Reason::CannotCreate, QString::fromLocal8Bit(std::strerror(ELOOP)));
        file.setFile(file.symLinkTarget());
    }
    return file.filePath();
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
    const QFileInfo target(outputTarget(fileName, input));
    // The same kind of file the save will make beside the target.
    QTemporaryFile probe(QDir(target.absolutePath()).filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!probe.open())
        throw FileWriteError(fileName, FileWriteError::Reason::CannotCreate, probe.errorString());
    if (target.exists() && !target.isWritable())
        throw FileWriteError(fileName, FileWriteError::Reason::CannotCreate,
                            QString::fromLocal8Bit(std::strerror(EACCES)));
}

void saveFileSafely(const QString &fileName, const QString &input, const std::function<bool(QIODevice &)> &write)
{
    QSaveFile file(outputTarget(fileName, input));
    if (!file.open(QIODevice::WriteOnly))
        throw FileWriteError(fileName, FileWriteError::Reason::CannotCreate, file.errorString());
    if (!write(file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileWriteError(fileName, FileWriteError::Reason::CannotCreate, reason);
    }
    if (!file.commit())
        throw FileWriteError(fileName, FileWriteError::Reason::CannotCreate, file.errorString());
}

}  // namespace strobilo
