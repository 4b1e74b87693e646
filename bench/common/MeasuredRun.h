#pragma once

#include <QString>
#include <QStringList>

struct Measured {
    double seconds = -1;    // -1: the program failed
    double cpuSeconds = 0;  // user and system time: less swayed by other work on the machine
    double peakMiB = 0;
};

// Runs a program to its end with standard output silenced, measuring its
// time and its own peak resident memory.
Measured measuredRun(const QString &program, const QStringList &arguments);

// Best times of three, so one disturbed run does not decide; the highest peak.
Measured bestOf3(const QString &program, const QStringList &arguments);
