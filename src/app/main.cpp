#include "ui/result/ResultWindow.h"
#include "ui/common/Application.h"
#include "ui/layout/LayoutDialog.h"
#include "ui/videou/videou.h"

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
    strobilo::TApplication application(argc, argv);

    strobilo::TForm1 Form1;
    strobilo::LayoutDialog layoutDialog;
    strobilo::ResultWindow Form2;
    Form1.setLayoutDialog(&layoutDialog);
    // The program ends with the main window; the other two go with it.
    layoutDialog.setAttribute(Qt::WA_QuitOnClose, false);
    Form2.setAttribute(Qt::WA_QuitOnClose, false);

    Form1.show();
    return application.exec();
}
