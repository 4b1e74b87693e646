#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace strobilo::batch {

// Exit statuses shared by all commands: bad arguments and films that cannot
// be used are the caller's to fix (2); a file that cannot be written is the
// machine's, and one that must not be is the folder's (1).
enum ExitStatus : int { ExitOk = 0, ExitWriteFailed = 1, ExitBadInput = 2 };

// An argument the command cannot use; the message says which and why.
class BadArgument : public std::runtime_error {
public:
    explicit BadArgument(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A film the command cannot use; the message says which and why.
class BadFilm : public std::runtime_error {
public:
    explicit BadFilm(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// An output the command will not write, though it could: the message says
// which and why. Status 1, like every output refused.
class OutputRefused : public std::runtime_error {
public:
    explicit OutputRefused(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One command's command line, read by Qt's parser: its positional arguments
// in order, "-x VALUE" / "--name VALUE" options anywhere, and --help.
class CommandLine {
public:
    CommandLine(const QString &command, const QString &summary);

    void addPositional(const QString &name, const QString &description);
    // name: one letter for "-x", else a word for "--name"; without a
    // valueName a flag, whose value() is empty when given.
    void addOption(const QString &name, const QString &valueName, const QString &description);
    // An option without a value, "--name".
    void addSwitch(const QString &name, const QString &description);

    // Reads the arguments after the command's name. Answers false when help
    // was asked for (and has been printed). Raises BadArgument for an unknown
    // or repeated option, an option without its value, or missing or extra
    // positional arguments.
    bool parse(const QStringList &arguments);

    const QString &command() const { return command_; }
    QString positional(int index) const;
    std::optional<QString> value(const QString &name) const;
    bool isSet(const QString &name) const { return parser_.isSet(name); }

    QString usageLine() const;
    QString helpText() const;

private:
    QString command_;
    QStringList positionalNames_;
    QCommandLineParser parser_;
};

// Parses the command line and runs body, turning every error into an English
// message on standard error and an exit status.
int runCommand(CommandLine &line, const QStringList &arguments, const std::function<int()> &body);

}  // namespace strobilo::batch
