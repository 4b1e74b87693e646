#include "core/document/Document.h"
#include "core/measure/MotionMeasurement.h"
#include "core/image/ImageErrors.h"
#include "core/image/OutputFile.h"
#include "core/strip/LabelText.h"
#include "core/document/UserSettings.h"
#include "player/MediaPlayer.h"
#include "ui/common/Application.h"
#include "ui/layout/LayoutDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/result/ResultWindow.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt's own message for a missing display is a stack of plugin errors; one
// clear line serves the user better.
bool displayAvailable()
{
    if (std::getenv("QT_QPA_PLATFORM"))
        return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "strobilo: no display found (DISPLAY is not set); start it from a desktop session.\n");
        return 1;
    }
    strobilo::Application application(argc, argv);
    strobilo::failWritesPastTheFileSizeLimit();

    strobilo::MediaPlayer player;
    strobilo::Document document(player);
    strobilo::MotionMeasurement measurement(document);
    strobilo::LayoutDialog layoutDialog;
    strobilo::ResultWindow resultWindow;
    // The program ends with the main window; the other two go with it.
    layoutDialog.setAttribute(Qt::WA_QuitOnClose, false);
    resultWindow.setAttribute(Qt::WA_QuitOnClose, false);
    strobilo::MainWindow mainWindow(document, measurement, layoutDialog, resultWindow);

    const strobilo::UserSettingsFile settingsFile(strobilo::UserSettingsFile::standardPath());
    strobilo::UserSettings kept = settingsFile.load();
    if (kept == strobilo::UserSettings{}) {
        // Until the layout dialog has measured it, the label band is the one
        // strobilo-batch uses, so the first strips' labels fit their band.
        const strobilo::LabelBand band = strobilo::measureLabelBand();
        kept.layout.labelWidth = band.width;
        kept.layout.labelHeight = band.height;
    }
    document.setLayoutSettings(kept.layout);
    mainWindow.setLastFilmFolder(kept.lastFilmFolder);
    resultWindow.setLastSaveFolder(kept.lastSaveFolder);
    mainWindow.setRecentFilms(kept.recentFilms);
    mainWindow.setMeasuresRuns(kept.measureRuns);
    if (kept.mainWindowSize)
        mainWindow.resize(*kept.mainWindowSize);
    if (kept.mainWindowPosition)
        mainWindow.restorePosition(*kept.mainWindowPosition);
    if (kept.layoutDialogPosition)
        layoutDialog.restorePosition(*kept.layoutDialogPosition);

    if (kept.mainWindowMaximised)
        mainWindow.showMaximized();
    else
        mainWindow.show();
    // Films named on the command line open as if dropped on the window.
    const QStringList films = application.arguments().mid(1);
    if (!films.isEmpty())
        QTimer::singleShot(0, &mainWindow, [&] { mainWindow.openDroppedFiles(films); });
    const int status = application.exec();
    kept.layout = document.layoutSettings();
    kept.lastFilmFolder = mainWindow.lastFilmFolder();
    kept.lastSaveFolder = resultWindow.lastSaveFolder();
    kept.recentFilms = mainWindow.recentFilms();
    kept.measureRuns = mainWindow.measuresRuns();
    // A maximised window keeps the place and size it had before, for the
    // next time it is not maximised.
    kept.mainWindowMaximised = mainWindow.isMaximized();
    if (!kept.mainWindowMaximised) {
        kept.mainWindowPosition = mainWindow.pos();
        kept.mainWindowSize = mainWindow.size();
    }
    if (const auto placed = layoutDialog.placedAt())
        kept.layoutDialogPosition = placed;
    try {
        settingsFile.save(kept);
    } catch (const strobilo::FileWriteError &error) {
        // The windows are gone; the kept settings stay as they were.
        std::fprintf(stderr, "strobilo: the settings could not be saved in %s: %s\n", qPrintable(error.fileName()),
                     qPrintable(error.systemReason()));
        return status == 0 ? 1 : status;
    }
    return status;
}
