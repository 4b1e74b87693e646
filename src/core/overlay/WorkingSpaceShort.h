#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace strobilo {

// A run could not have the room it works in: memory, or the temporary file
// its frames wait in between passes. Says how much was needed, so that the
// user can tell how far off it was.
class WorkingSpaceShort : public std::runtime_error {
public:
    enum class Place { Memory, TemporaryFile };

    WorkingSpaceShort(Place place, std::int64_t bytesNeeded, const QString &systemReason = {});

    Place place() const { return place_; }
    std::int64_t bytesNeeded() const { return bytesNeeded_; }
    // The operating system's words for the refusal, when it gave any.
    const QString &systemReason() const { return systemReason_; }

private:
    Place place_;
    std::int64_t bytesNeeded_;
    QString systemReason_;
};

}  // namespace strobilo
