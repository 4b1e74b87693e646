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
               "       strobilo-batch series FILM [options]\n"
               "A command given without its arguments lists its options.\n",
               stderr);
}

// The tool speaks for itself on standard error; Qt's own notes about the
// hidden display (runtime folder, plugins) would only bury its messages.
void keepOnlyQtFailures(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char *argv[])
{
    // Labels need fonts and so a GUI application, but nothing is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepOnlyQtFailures);
    QGuiApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        printUsage();
        return strobilo::batch::ExitBadInput;
    }
    const auto found = subcommands().find(arguments.takeFirst());
    if (found == subcommands().end()) {
        printUsage();
        return strobilo::batch::ExitBadInput;
    }
    return found->second(arguments);
}
