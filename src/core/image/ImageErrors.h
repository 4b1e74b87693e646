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

    const QString &fileName() const { return fileName_; }
    Reason reason() const { return reason_; }
    // The operating system's words for a refusal, when it gave any.
    const QString &systemReason() const { return systemReason_; }

private:
    QString fileName_;
    Reason reason_;
    QString systemReason_;
};

}  // namespace strobilo
