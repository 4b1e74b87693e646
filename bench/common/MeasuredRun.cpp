/*
 * Forks and executes a program, waits for it, and builds the figures from a clock and the child's
 * resource usage. Any failure, be it fork, exec, a nonzero exit code or a signal, comes back as a
 * default Measured, whose negative seconds stop bestOf3 early.
 */
#include "MeasuredRun.h"

#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

Measured measuredRun(const QString &program, const QStringList &arguments)
{
    std::vector<std::string> words{program.toStdString()};
    for (const QString &a : arguments)
        words.push_back(a.toStdString());
    // These pointers lead into words, which must stay unchanged until execvp.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // Text still buffered would be copied into the child and written a second time by its freopen.
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout))
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this child; RUSAGE_CHILDREN would carry over the highest peak of
    // earlier runs.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed (status %d, signal %d)\n", qPrintable(program),
                     qPrintable(arguments.join(' ')), WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return {};
    }
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    // Linux gives ru_maxrss in KiB: 204800 becomes 200 MiB.
    return {clock.nsecsElapsed() / 1e9, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss / 1024.0};
}

Measured bestOf3(const QString &program, const QStringList &arguments)
{
    Measured best;
    for (int i = 0; i < 3; ++i) {
        const Measured run = measuredRun(program, arguments);
        if (run.seconds < 0)
            return {};
        if (best.seconds < 0 || run.seconds < best.seconds)
            best.seconds = run.seconds;
        // cpuSeconds starts at 0, which no run could undercut, so the first run is taken
        // unconditionally.
        if (i == 0 || run.cpuSeconds < best.cpuSeconds)
            best.cpuSeconds = run.cpuSeconds;
        best.peakMiB = std::max(best.peakMiB, run.peakMiB);
    }
    return best;
}
