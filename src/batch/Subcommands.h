#pragma once

#include <QStringList>

namespace strobilo::batch {

// Exit statuses shared by all subcommands.
enum ExitStatus : int { ExitOk = 0, ExitUsage = 1, ExitFailed = 2 };

// Each subcommand takes the arguments after its own name.
int runInfo(const QStringList &arguments);
int runFrame(const QStringList &arguments);
// Picture-making commands; their exit statuses are CaptureStatus.
int runStrip(const QStringList &arguments);
int runSeries(const QStringList &arguments);

}  // namespace strobilo::batch
