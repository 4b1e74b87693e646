/*
 * Wraps Qt's command line parser for one subcommand and turns the errors it meets into a message
 * and an exit status. A command first declares its positional arguments and options, then hands
 * the object to runCommand, which parses the arguments and only then calls the body. The body
 * reads its values back from the same object. Errors travel as exceptions, and runCommand picks
 * the wording and the status by their type.
 */
#include "batch/CommandLine.h"

#include "batch/ErrorMessages.h"
#include "core/image/ImageErrors.h"
#include "core/film/FilmError.h"
#include "core/paper/PaperLayout.h"

#include <cstdio>

namespace strobilo::batch {

CommandLine::CommandLine(const QString &command, const QString &summary)
    : command_(command)
{
    parser_.setApplicationDescription(summary);
    // Qt's own help option would also offer --help-all with Qt's options,
    // which mean nothing here.
    parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")));
}

void CommandLine::addPositional(const QString &name, const QString &description)
{
    // The order of these calls is the order expected on the command line. Qt uses its own copy
    // only for the help, so parse counts the arguments against this list.
    positionalNames_ << name;
    parser_.addPositionalArgument(name, description);
}

void CommandLine::addOption(const QString &name, const QString &valueName, const QString &description)
{
    parser_.addOption(QCommandLineOption(name, description, valueName));
}

void CommandLine::addSwitch(const QString &name, const QString &description)
{
    parser_.addOption(QCommandLineOption(name, description));
}

bool CommandLine::parse(const QStringList &arguments)
{
    // The parser takes the program's name first.
    if (!parser_.parse(QStringList{QStringLiteral("strobilo-batch")} + arguments))
        throw BadArgument(parser_.errorText());
    // Help is answered before the positional arguments are counted, so --help works without them.
    if (parser_.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(helpText()), stdout);
        return false;
    }
    // Qt keeps every value of a repeated option, but value() answers only the last: of "--scene
    // 0:10 --scene 5:20" the first would be lost silently.
    for (const QString &option : parser_.optionNames())
        if (parser_.values(option).size() > 1)
            throw BadArgument(QStringLiteral("option '%1' is given more than once").arg(option));
    const QStringList given = parser_.positionalArguments();
    // With two names declared and one argument given, index 1 is the first name missing. Once both
    // counts have passed, positional() is valid for every declared index.
    if (given.size() < positionalNames_.size())
        throw BadArgument(QStringLiteral("%1 is missing").arg(positionalNames_[given.size()]));
    if (given.size() > positionalNames_.size())
        throw BadArgument(QStringLiteral("unexpected argument '%1'").arg(given[positionalNames_.size()]));
    return true;
}

QString CommandLine::positional(int index) const
{
    return parser_.positionalArguments().at(index);
}

std::optional<QString> CommandLine::value(const QString &name) const
{
    // Qt answers an empty string for an option that was not given; nullopt keeps that apart from
    // an empty value.
    if (!parser_.isSet(name))
        return std::nullopt;
    return parser_.value(name);
}

QString CommandLine::usageLine() const
{
    QString line = QStringLiteral("Usage: strobilo-batch %1 [options]").arg(command_);
    for (const QString &name : positionalNames_)
        line += QLatin1Char(' ') + name;
    return line;
}

QString CommandLine::helpText() const
{
    // Qt's own first line names the program as it was called; ours names the
    // command too.
    const QString text = parser_.helpText();
    // The cut starts at the newline itself, which therefore still ends our usage line.
    return usageLine() + text.mid(text.indexOf(QLatin1Char('\n')));
}

int runCommand(CommandLine &line, const QStringList &arguments, const std::function<int()> &body)
{
    // Hands the status back so that a handler can report and return in one statement.
    const auto fail = [&](const QString &message, int status) {
        std::fprintf(stderr, "strobilo-batch %s: %s\n", qPrintable(line.command()), qPrintable(message));
        return status;
    };
    try {
        if (!line.parse(arguments))
            return ExitOk;
        return body();
    } catch (const BadArgument &error) {
        fail(QString::fromStdString(error.what()), ExitBadInput);
        std::fprintf(stderr, "%s\nSee 'strobilo-batch %s --help' for the options.\n", qPrintable(line.usageLine()),
                     qPrintable(line.command()));
        return ExitBadInput;
    } catch (const BadFilm &error) {
        return fail(QString::fromStdString(error.what()), ExitBadInput);
    } catch (const PictureTooLargeForPaper &error) {
        return fail(QString::fromUtf8(error.what()), ExitBadInput);
    } catch (const ImageTooLarge &error) {
        return fail(describe(error), ExitBadInput);
    } catch (const FileWriteError &error) {
        // Caught by reference, so describe still sees a SeriesFileError and can add its count.
        return fail(describe(error), ExitWriteFailed);
    } catch (const OutputRefused &error) {
        return fail(QString::fromStdString(error.what()), ExitWriteFailed);
    } catch (const WorkingSpaceShort &error) {
        return fail(describe(error), ExitWriteFailed);
    } catch (const FilmError &error) {
        // The film opened but then failed the player.
        return fail(QString::fromUtf8(error.what()), ExitBadInput);
    }
}

}  // namespace strobilo::batch
