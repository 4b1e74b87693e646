#pragma once

#include "core/strip/LayoutSettings.h"

#include <QPoint>
#include <QString>

#include <optional>

namespace strobilo {

// What the program keeps between runs: the committed layout, the folder
// of the film loaded last and where the windows were.
struct UserSettings {
    LayoutSettings layout = defaultLayoutSettings();
    QString lastFilmFolder;
    std::optional<QPoint> mainWindowPosition;
    std::optional<QPoint> layoutDialogPosition;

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
