#pragma once

#include <QGuiApplication>

namespace strobilo::testing {

// Strips draw their labels with fonts, which need a GUI application. It is
// never destroyed: a static one would go after Qt's font cache at exit.
inline QGuiApplication &guiApplication()
{
    static int argc = 1;
    static char name[] = "player_tests";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    return *app;
}

}  // namespace strobilo::testing
