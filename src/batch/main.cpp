#include "batch/Subcommands.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>

namespace {

using Subcommand = std::function<int(const QStringList &)>;

const std::map<QString, Subcommand> &subcommands()
{
    static const std::map<QString, Subcommand> table{
        {"info", strobilo::batch::runInfo},
        {"frame", strobilo::batch::runFrame},
        {"strip", strobilo::batch::runStrip},
        {"series", strobilo::batch::runSeries},
    };
    return table;
}

void printUsage()
{
    std::fputs("usage: strobilo-batch info FILM\n"
               "       strobilo-batch frame FILM N -o OUT.bmp\n"
               "       strobilo-batch strip FILM -o OUT.bmp [options]\n"
               "       strobilo-batch series FILM [options]\n",
               stderr);
}

}  // namespace

int main(int argc, char *argv[])
{
    // Labels need fonts and so a GUI application, but nothing is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        printUsage();
        return strobilo::batch::ExitUsage;
    }
    const auto found = subcommands().find(arguments.takeFirst());
    if (found == subcommands().end()) {
        printUsage();
        return strobilo::batch::ExitUsage;
    }
    return found->second(arguments);
}
