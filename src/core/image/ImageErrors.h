#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace strobilo {

// The errors the core raises carry what went wrong and its details, not a
// sentence for the user: the windows and strobilo-batch each word them in
// their own language. what() is a short note for logs.

// A picture that cannot be made: refused before any memory is taken for it,
// or refused by the memory.
class ImageTooLarge : public std::runtime_error {
public:
    enum class Reason {
        NoArea,       // width or height is not positive
        OverLimit,    // more pixels than MaxImagePixels
        OutOfMemory,  // allowed, but the memory could not be had
    };

    ImageTooLarge(Reason reason, std::int64_t width, std::int64_t height);

    Reason reason() const { return reason_; }
    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }

private:
    Reason reason_;
    std::int64_t width_;
    std::int64_t height_;
};

// A file that could not be written, or must not be.
class FileWriteError : public std::runtime_error {
public:
    enum class Reason {
        CannotCreate,     // the system refused; systemReason() says why
        NotARegularFile,  // a device, a pipe or a folder would be written to
        IsTheInput,       // the output is the film being read
    };

    explicit FileWriteError(const QString &fileName, Reason reason = Reason::CannotCreate,
                           const QString &systemReason = {});

    // The system refused with errno error: CannotCreate, its reason in the
    // system's English words, whatever the user's language.
    static FileWriteError fromSystemError(const QString &fileName, int error);

    const QString &fileName() const { return fileName_; }
    Reason reason() const { return reason_; }
    // The operating system's words for a refusal, when it gave any.
    const QString &systemReason() const { return systemReason_; }
    // The errno of the refusal; 0 when the system gave none.
    int systemError() const { return systemError_; }

private:
    QString fileName_;
    Reason reason_;
    QString systemReason_;
    int systemError_ = 0;
};

// A file of a series that could not be written: the series ends there, and
// the files before it stay.
class SeriesFileError : public FileWriteError {
public:
    SeriesFileError(const FileWriteError &error, int filesWritten)
        : FileWriteError(error)
        , filesWritten_(filesWritten)
    {
    }

    int filesWritten() const { return filesWritten_; }

private:
    int filesWritten_;
};

}  // namespace strobilo
