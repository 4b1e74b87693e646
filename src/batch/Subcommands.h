#pragma once

#include "batch/CommandLine.h"

#include <QStringList>

namespace strobilo::batch {

// What each command does, in one line, for its help and the tool's.
inline constexpr const char *InfoSummary =
    "Prints a film's frames, length, frame rate, whether the rate varies, picture size and recording rate.";
inline constexpr const char *FrameSummary = "Writes one frame of a film, whole, as an image file.";
inline constexpr const char *StripSummary =
    "Makes a strip image: the excerpt of every n-th frame, stacked, labelled with its time.";
inline constexpr const char *SeriesSummary = "Writes every n-th frame, whole, as numbered image files.";
inline constexpr const char *OverlaySummary =
    "Makes a stroboscopic picture: the still background once, the moving object of every n-th frame on it.";
inline constexpr const char *TrackSummary =
    "Measures the motion: the moving object's position in every n-th frame, speeds and fits, as a CSV table.";

// Each command takes the arguments after its own name.
int runInfo(const QStringList &arguments);
int runFrame(const QStringList &arguments);
int runStrip(const QStringList &arguments);
int runSeries(const QStringList &arguments);
int runOverlay(const QStringList &arguments);
int runTrack(const QStringList &arguments);

}  // namespace strobilo::batch
