#pragma once

#include <QStringList>

namespace strobilo::batch {

// Exit statuses shared by all subcommands: bad arguments and films that
// cannot be opened are the caller's to fix (2); a file that cannot be
// written is the machine's (1).
enum ExitStatus : int { ExitOk = 0, ExitWriteFailed = 1, ExitBadInput = 2 };

// Each subcommand takes the arguments after its own name.
int runInfo(const QStringList &arguments);
int runFrame(const QStringList &arguments);
int runStrip(const QStringList &arguments);
int runSeries(const QStringList &arguments);

}  // namespace strobilo::batch
