#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace strobilo::testing {

// strobilo-batch run as a script runs it.
struct BatchRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// fileSizeLimit: bytes a file written may grow to, set for the tool alone
// as a shell's ulimit -f sets it, with the system's default for the signal
// such a write raises; 0 for none.
inline BatchRun runBatch(const QStringList &arguments, rlim_t fileSizeLimit = 0)
{
    QProcess process;
    if (fileSizeLimit > 0)
        process.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    process.start(QStringLiteral(STROBILO_BATCH), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The tool speaks English; the windows' German must not leak into it.
inline bool soundsGerman(const QString &text)
{
    static const QRegularExpression german(QStringLiteral("[äöüßÄÖÜ]|\\b(Datei|nicht|kann|Bild|ist)\\b"));
    return german.match(text).hasMatch();
}

}  // namespace strobilo::testing
