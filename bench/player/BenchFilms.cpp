/*
 * Makes test films and a reference decode time by running ffmpeg as a child process. All three
 * functions go through runFfmpeg, which blocks until ffmpeg ends and reports failures on stderr;
 * callers see an empty path or -1.
 */
#include "BenchFilms.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace strobilo::bench {

namespace {

bool runFfmpeg(const QStringList &arguments, QString *errors = nullptr)
{
    QProcess process;
    process.start("ffmpeg", QStringList{"-hide_banner", "-nostdin", "-y"} + arguments);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "the ffmpeg program is needed for the bench films and the reference (Debian package ffmpeg)\n");
        return false;
    }
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAllStandardError().constData());
        return false;
    }
    // ffmpeg logs to standard error, so the benchmark figures arrive there.
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return true;
}

}  // namespace

QString makeBenchFilm(const QString &folder, const BenchFilm &film, int seconds)
{
    const QString path = folder + '/' + film.fileName;
    // Only the name is checked: after a change of encoding or length, the old film must be deleted
    // to take effect.
    if (QFileInfo::exists(path))
        return path;
    // Moving test pattern with light grain, so the encoder has real work
    // and the film a realistic bit rate.
    const QString source = QString("testsrc2=size=720x576:rate=25:duration=%1,noise=alls=3:allf=t").arg(seconds);
    if (!runFfmpeg(QStringList{"-v", "error", "-f", "lavfi", "-i", source} + film.encoding + QStringList{path}))
        return {};
    return path;
}

QString makeLargeCopy(const QString &source, const QString &target, qint64 targetBytes)
{
    // A missing file has size 0 and gets made. The tenth of slack accepts copies whose container
    // overhead differs from the source's.
    if (QFileInfo(target).size() >= targetBytes * 9 / 10)
        return target;
    const qint64 sourceBytes = QFileInfo(source).size();
    if (sourceBytes <= 0)
        return {};
    // -stream_loop counts the repeats after the first pass, hence rounding up and taking one off:
    // 300 bytes towards 1000 gives 4 passes, so 3 loops.
    const qint64 loops = (targetBytes + sourceBytes - 1) / sourceBytes - 1;
    if (!runFfmpeg({"-v", "error", "-stream_loop", QString::number(loops), "-i", source, "-c", "copy", target}))
        return {};
    return target;
}

double ffmpegDecodeSeconds(const QString &path)
{
    QString output;
    // No "-v error" here, as it would suppress the line with the times.
    if (!runFfmpeg({"-benchmark", "-i", path, "-f", "null", "-"}, &output))
        return -1;
    const QRegularExpressionMatch match = QRegularExpression("rtime=([0-9.]+)s").match(output);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

}  // namespace strobilo::bench
