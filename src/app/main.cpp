#include "resources/Resources.h"

#include <QApplication>
#include <QMainWindow>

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
    QApplication app(argc, argv);
    strobilo::ensureResourcesLoaded();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Strobilo"));
    window.setFixedSize(640, 526);
    window.show();
    return app.exec();
}
