#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace strobilo::testing {

// strobilo-batch run as a script runs it.
struct BatchRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline BatchRun runBatch(const QStringList &arguments)
{
    QProcess process;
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
