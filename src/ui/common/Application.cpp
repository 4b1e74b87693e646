/*
 * Sets up what the windows share before any is shown: the settings location, Qt's German texts,
 * icon and font. It then passes each event through a catch-all, so that an exception from a
 * handler ends in an error box.
 */
#include "ui/common/Application.h"

#include "resources/Resources.h"
#include "ui/common/Glyphs.h"
#include "ui/common/HandlerGuard.h"
#include "ui/common/WindowFont.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

namespace strobilo {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The new path applies only to QSettings objects created after this call.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, privateSettings_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, privateSettings_.path());
    ensureResourcesLoaded();
    if (qtTexts_.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTexts_);
    setWindowIcon(applicationIcon());
    setFont(windowFont());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showEscapedError(std::current_exception());
        return true;
    }
}

}  // namespace strobilo
