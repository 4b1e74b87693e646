/*
 * Picks a command by the first argument, hands it the rest and returns its result as the exit
 * status. One table of names, summaries and functions drives both the lookup and the help text.
 * Without a matching command the tool's own options are tried, and whatever is left prints the
 * help on standard error with the bad-input status. Display platform and message handler are set
 * before the application object is created, because its construction already uses them.
 */
#include "batch/Subcommands.h"
#include "core/image/OutputFile.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

struct Subcommand {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &arguments);
};

// A command needs a row here to be found and to be listed; the help shows the rows in this order.
constexpr Subcommand Subcommands[] = {
    {"info", strobilo::batch::InfoSummary, strobilo::batch::runInfo},
    {"frame", strobilo::batch::FrameSummary, strobilo::batch::runFrame},
    {"strip", strobilo::batch::StripSummary, strobilo::batch::runStrip},
    {"series", strobilo::batch::SeriesSummary, strobilo::batch::runSeries},
    {"overlay", strobilo::batch::OverlaySummary, strobilo::batch::runOverlay},
    {"track", strobilo::batch::TrackSummary, strobilo::batch::runTrack},
};

QString toolHelp(const QCommandLineParser &parser)
{
    QString text = QStringLiteral("Usage: strobilo-batch COMMAND [options] ARGUMENTS\n"
                                  "Makes strip images, image series and stroboscopic pictures from films and measures the motion in\nthem, without a window.\n\nCommands:\n");
    // The width of -6 pads short names on the right, so "info" is followed by two extra spaces.
    for (const Subcommand &command : Subcommands)
        text += QStringLiteral("  %1  %2\n").arg(QLatin1String(command.name), -6).arg(QLatin1String(command.summary));
    // Qt's text after its description: the tool's own options.
    const QString qtText = parser.helpText();
    text += qtText.mid(qtText.indexOf(QStringLiteral("\nOptions:")));
    text += QStringLiteral("\n'strobilo-batch COMMAND --help' lists a command's options.\n"
                           "Exit status: 0 done, 2 bad arguments or a film that cannot be used,\n"
                           "1 a file that could not, or must not, be written.\n");
    return text;
}

// The tool speaks for itself on standard error; Qt's own notes about the
// hidden display (runtime folder, plugins) would only bury its messages.
void keepOnlyQtFailures(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Messages of lower severity are dropped. A fatal one still ends the process, since Qt aborts
    // after the handler returns.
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
    strobilo::failWritesPastTheFileSizeLimit();
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("strobilo-batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(STROBILO_VERSION));

    const QStringList arguments = QCoreApplication::arguments();
    // The name must come first and match exactly. mid(2) drops the program and the command, so
    // "strobilo-batch strip film.avi" passes on just film.avi.
    if (arguments.size() > 1)
        for (const Subcommand &command : Subcommands)
            if (arguments[1] == QLatin1String(command.name))
                return command.run(arguments.mid(2));

    QCommandLineParser parser;
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")));
    parser.addOption(
        QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the version.")));
    // parse, unlike process, leaves printing and exiting to this code. The size test accepts a
    // single lone option: "--help extra" falls through and is reported as an unknown command.
    if (parser.parse(arguments) && arguments.size() == 2) {
        if (parser.isSet(QStringLiteral("help"))) {
            std::fputs(qPrintable(toolHelp(parser)), stdout);
            return strobilo::batch::ExitOk;
        }
        if (parser.isSet(QStringLiteral("version"))) {
            std::printf("strobilo-batch %s\n", STROBILO_VERSION);
            return strobilo::batch::ExitOk;
        }
    }
    // Without an argument there is no name to complain about, so just the help and the status
    // follow.
    if (arguments.size() > 1)
        std::fprintf(stderr, "strobilo-batch: unknown command '%s'\n", qPrintable(arguments[1]));
    std::fputs(qPrintable(toolHelp(parser)), stderr);
    return strobilo::batch::ExitBadInput;
}
