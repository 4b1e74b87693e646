#include "batch/Subcommands.h"

#include <QCoreApplication>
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
    };
    return table;
}

void printUsage()
{
    std::fputs("usage: strobilo-batch info FILM\n"
               "       strobilo-batch frame FILM N -o OUT.bmp\n",
               stderr);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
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
