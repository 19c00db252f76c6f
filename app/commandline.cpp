#include "app/commandline.h"

#include "fileio/filename.h"
#include "fileio/messages.h"
#include "fileio/standardoutput.h"
#include "sprite/layout/taliworversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Line must stay the first member: members are initialised in declaration order, and Help and
// Version are made by calls on it.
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
    QCommandLineOption BusyLoop{u"busy-loop"_s,
                                u"Draw the preview's frames back to back, using a whole core, "
                                "instead of sleeping until the walk's next step (for "
                                "comparison in benchmarks)."_s};

    Parser() : Help(Line.addHelpOption()), Version(Line.addVersionOption())
    {
        Line.setApplicationDescription(
            u"Composes a walking pixel-art soldier from four layered tile sheets and keeps a "
            "list of compositions. Started without arguments, it opens its window with the "
            "built-in sheets and an empty list."_s);
        Line.addOption(Sheets);
        Line.addOption(BusyLoop);
        Line.addPositionalArgument(u"file"_s,
                                   u"A list file to open at start, as \"Otwórz listę…\" opens it."_s,
                                   u"[file]"_s);
    }
};

// The options that QGuiApplication, QApplication and the X11 platform take out of argv, in the
// forms they accept: one dash or two, and a value in the next argument or after '='.
struct QtOption
{
    // Without dashes, since qtOptionOf() strips them before comparing.
    const char *Name;
    // Tells withoutQtOptions() whether the next argument belongs to the option and has to be
    // dropped with it.
    bool TakesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},  {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},    {"qwindowgeometry", true},    {"qwindowtitle", true},
    {"qwindowicon", true}, {"geometry", true},         {"title", true},
    {"icon", true},      {"session", true},            {"style", true},
    {"stylesheet", true}, {"display", true},           {"name", true},
    {"visual", true},    {"qmljsdebugger", true},      {"reverse", false},
    {"widgetcount", false}, {"testability", false},    {"sync", false},
    {"nograb", false},   {"dograb", false},
};

// Returns the Qt option that Argument is, if any, and whether its value is in it.
std::optional<QtOption> qtOptionOf(const QString &Argument, bool &ValueIncluded)
{
    // Strips one or two dashes and splits at the first '=': "-style=fusion" gives the name "style"
    // with its value included. A word without a dash is no option.
    QStringView Word(Argument);
    if (Word.startsWith(u"--"))
        Word = Word.sliced(2);
    else if (Word.startsWith(u'-'))
        Word = Word.sliced(1);
    else
        return std::nullopt;
    const qsizetype Equals = Word.indexOf(u'=');
    ValueIncluded = Equals >= 0;
    const QStringView Name = ValueIncluded ? Word.first(Equals) : Word;
    // A switch given a value, such as "-reverse=1", does not match, so it stays in the list for
    // the parser to judge.
    for (const QtOption &Option : QtOptions)
        if (Name == QLatin1StringView(Option.Name) && (Option.TakesValue || !ValueIncluded))
            return Option;
    return std::nullopt;
}

} // namespace

QStringList argumentsOf(int Argc, char **Argv)
{
    // As the bytes given: a list or a folder whose name is not UTF-8 is the one opened.
    return fileio::argumentsOf(Argc, Argv);
}

// Keeps the program's name unexamined and copies what is not Qt's: "taliwor -platform offscreen
// a.txt" becomes "taliwor a.txt". When a value is missing at the end, the extra step merely ends
// the loop.
QStringList withoutQtOptions(const QStringList &Arguments)
{
    QStringList Left = Arguments.mid(0, 1);
    for (qsizetype Index = 1; Index < Arguments.size(); ++Index) {
        bool ValueIncluded = false;
        const std::optional<QtOption> Option = qtOptionOf(Arguments.at(Index), ValueIncluded);
        if (!Option)
            Left << Arguments.at(Index);
        else if (Option->TakesValue && !ValueIncluded)
            ++Index; // its value
    }
    return Left;
}

// Has to run before the program's application object exists, since it makes a QCoreApplication of
// its own for the answer. When both are asked for, help comes before version.
std::optional<int> answerInformationRequest(int Argc, char **Argv)
{
    const QStringList Arguments = withoutQtOptions(argumentsOf(Argc, Argv));
    Parser Command;
    // Only the two questions are looked for here; readStartOptions reports what is wrong.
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
    // The exit code also reflects the output itself: when finishing standard output fails, the
    // answer counts as failed.
    return fileio::finishStandardOutput(u"taliwor"_s) ? 0 : 1;
}

std::optional<StartOptions> readStartOptions(const QStringList &Arguments)
{
    Parser Command;
    auto Refuse = [](const QString &Problem) {
        std::fprintf(stderr, "taliwor: %s\nTry 'taliwor --help' for more information.\n",
                     qPrintable(Problem));
        return std::nullopt;
    };
    if (!Command.Line.parse(withoutQtOptions(Arguments)))
        return Refuse(Command.Line.errorText());
    const QStringList Files = Command.Line.positionalArguments();
    if (Files.size() > 1)
        return Refuse(u"one list file at a time, not %1 and %2"_s.arg(fileio::quotedName(Files.at(0)),
                                                                     fileio::quotedName(Files.at(1))));
    StartOptions Options;
    if (!Files.isEmpty()) {
        Options.ListFile = Files.constFirst();
        if (Options.ListFile.isEmpty())
            return Refuse(u"the list file's name is empty"_s);
    }
    if (Command.Line.isSet(Command.Sheets)) {
        Options.SheetsFolder = Command.Line.value(Command.Sheets);
        if (Options.SheetsFolder.isEmpty())
            return Refuse(u"--sheets needs a folder"_s);
    }
    Options.BusyLoop = Command.Line.isSet(Command.BusyLoop);
    return Options;
}
