#pragma once

#include "core/strip/LayoutSettings.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace strobilo {

// The layout a new user starts with: today's footage needs true colours.
LayoutSettings newUserLayoutSettings();

// The recent films with fileName first, each once, at most RecentFilmCount.
QStringList withRecentFilm(QStringList films, const QString &fileName);

// What the program keeps between runs: the committed layout, the folder
// of the film loaded last, the folder a picture was saved to last, the
// films opened last (newest first), where the windows were and how large
// the main window was, and whether runs measure.
struct UserSettings {
    LayoutSettings layout = newUserLayoutSettings();
    QString lastFilmFolder;
    QString lastSaveFolder;
    QStringList recentFilms;
    std::optional<QPoint> mainWindowPosition;
    std::optional<QSize> mainWindowSize;
    bool mainWindowMaximised = false;
    std::optional<QPoint> layoutDialogPosition;
    bool measureRuns = false;

    // At most this many recent films are kept.
    static constexpr int RecentFilmCount = 8;

    friend bool operator==(const UserSettings &, const UserSettings &) = default;
};

// The program's own small settings file. Reading never fails: a missing,
// damaged or foreign file gives the defaults. Writing replaces the file
// whole or not at all, as every output is written (saveFileSafely): through
// symbolic links, and only a regular file.
class UserSettingsFile {
public:
    explicit UserSettingsFile(QString path);

    // Under the user's configuration folder.
    static QString standardPath();

    UserSettings load() const;
    // Raises FileWriteError with the system's reason when the file could not
    // be written; the old one stays then. A path that is, or links to, no
    // regular file (a device, such as /dev/null, or a pipe) is left alone
    // and nothing is saved.
    void save(const UserSettings &settings) const;

private:
    QString path_;
};

}  // namespace strobilo
