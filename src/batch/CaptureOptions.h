#pragma once

#include "core/StripPlan.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace strobilo::batch {

// An argument the command cannot use; the message says which and why.
class BadArgument : public std::runtime_error {
public:
    explicit BadArgument(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A command line of positional arguments followed by "-x VALUE" options.
class OptionList {
public:
    // Raises BadArgument for a missing positional argument, an unknown or
    // repeated option or an option without its value.
    OptionList(const QStringList &arguments, int positionalCount, const QStringList &knownOptions);

    const QString &positional(int index) const { return positional_.at(index); }
    std::optional<QString> value(const QString &option) const;

private:
    QStringList positional_;
    QMap<QString, QString> values_;
};

// A whole number in min..max.
std::int32_t parseInteger(const QString &option, const QString &text, std::int32_t min, std::int32_t max);

// "START:END" with 0 <= START <= END <= lengthFrames.
struct FrameRange {
    std::int32_t start = 0;
    std::int32_t end = 0;
};
FrameRange parseScene(const QString &text, std::int32_t lengthFrames);

// "LEFT,TOP,RIGHT,BOTTOM" inside a width x height picture, corners in any
// order (reversed ones mirror the excerpt), with an area.
IntRect parseExcerpt(const QString &text, int width, int height);

// "RRGGBB" as a colour value 0x00BBGGRR.
std::int32_t parseBackColor(const QString &text);

// "WIDTH,HEIGHT", each 0 or more.
IntPoint parseLabelSize(const QString &text);

// Runs the body of a picture-making command and turns its errors into
// messages and exit statuses: bad arguments (with the usage) and images
// too large are the caller's to fix, files that cannot be written are not.
int runCaptureCommand(const char *name, void (*printUsage)(), const std::function<int()> &body);

}  // namespace strobilo::batch
