#include "ui/common/Application.h"

#include "resources/Resources.h"
#include "ui/common/Glyphs.h"
#include "ui/common/HandlerGuard.h"
#include "ui/common/WindowFont.h"

#include <QSettings>

namespace strobilo {

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, privateSettings_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, privateSettings_.path());
    ensureResourcesLoaded();
    setWindowIcon(applicationIcon());
    setFont(windowFont());
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showEscapedError(std::current_exception());
        return true;
    }
}

}  // namespace strobilo
