#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace strobilo {

// Every file the program writes goes through here, so that no output can
// destroy anything: not a device or pipe, not a folder, not the film read.

// Checks that fileName may be written and answers the file to write:
// fileName itself or, for a symbolic link, the file it finally points to
// (the link stays a link). Raises FileWriteError when that file exists and is
// no regular file (a device, pipe, socket or folder: NotARegularFile) or is
// input, by whatever path or hard link (IsTheInput).
QString outputTarget(const QString &fileName, const QString &input = {});

// outputTarget's checks, and that a new file can be made beside the target
// now (its folder exists and takes files). Lets a long run fail at its start
// instead of its end; raises FileWriteError with the system's reason.
void ensureOutputCanBeCreated(const QString &fileName, const QString &input = {});

// Writes fileName through write into a new file beside its target, which
// replaces the target only once write has answered true and everything
// written is on the disk. On any failure (a full disk too) raises
// FileWriteError naming fileName with the system's reason, removes the new
// file and leaves the target as it was. The device write gets is
// unbuffered: each refused write answers -1 at once.
void saveFileSafely(const QString &fileName, const QString &input, const std::function<bool(QIODevice &)> &write);

// A write past the file size limit a shell may set (ulimit -f) then fails
// like one on a full disk, with the system's reason, instead of ending the
// program at once. Called once at the start of a program.
void failWritesPastTheFileSizeLimit();

}  // namespace strobilo
