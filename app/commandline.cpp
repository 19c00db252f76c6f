#include "commandline.h"

#include <taliworversion.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Parser
{
    QCommandLineParser Line;
    QCommandLineOption Help;
    QCommandLineOption Version;
    QCommandLineOption Sheets{u"sheets"_s,
                              u"Use the tile sheets found in <folder> instead of the built-in "
                              "ones: each of korpus.png, twarze.png, bron.png and tarcze.png "
                              "there replaces the sheet of that name."_s,
                              u"folder"_s};

    Parser() : Help(Line.addHelpOption()), Version(Line.addVersionOption())
    {
        Line.setApplicationDescription(
            u"Composes a walking pixel-art soldier from four layered tile sheets and keeps a "
            "list of compositions. Started without arguments, it opens its window with the "
            "built-in sheets."_s);
        Line.addOption(Sheets);
    }
};

} // namespace

std::optional<int> answerInformationRequest(int Argc, char **Argv)
{
    QStringList Arguments;
    for (int Index = 0; Index < Argc; ++Index)
        Arguments << QString::fromLocal8Bit(Argv[Index]);
    Parser Command;
    // Only the two questions are looked for here; everything else is read once the
    // application, and with it Qt's own options, are in place.
    (void)Command.Line.parse(Arguments);
    const bool HelpAll = Command.Line.isSet(u"help-all"_s);
    if (!Command.Line.isSet(Command.Help) && !Command.Line.isSet(Command.Version) && !HelpAll)
        return std::nullopt;
    // The help text names the program from the running application's arguments.
    QCoreApplication Core(Argc, Argv);
    // Qt's own options are listed only by the parser's own help, which ends the process.
    if (HelpAll)
        Command.Line.process(QStringList{Arguments.constFirst(), u"--help-all"_s});
    if (Command.Line.isSet(Command.Help))
        std::fputs(qPrintable(Command.Line.helpText()), stdout);
    else
        std::printf("taliwor %s\n", TALIWOR_VERSION);
    return 0;
}

std::optional<StartOptions> readStartOptions(const QStringList &Arguments)
{
    Parser Command;
    auto Refuse = [](const QString &Problem) {
        std::fprintf(stderr, "taliwor: %s\nTry 'taliwor --help' for more information.\n",
                     qPrintable(Problem));
        return std::nullopt;
    };
    if (!Command.Line.parse(Arguments))
        return Refuse(Command.Line.errorText());
    if (!Command.Line.positionalArguments().isEmpty())
        return Refuse(u"unexpected argument '%1'"_s.arg(Command.Line.positionalArguments().constFirst()));
    StartOptions Options;
    if (Command.Line.isSet(Command.Sheets)) {
        Options.SheetsFolder = Command.Line.value(Command.Sheets);
        if (Options.SheetsFolder.isEmpty())
            return Refuse(u"--sheets needs a folder"_s);
    }
    return Options;
}
