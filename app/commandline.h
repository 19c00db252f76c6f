#pragma once

// The command line of taliwor: --help, --version, --sheets DIR, --busy-loop and an optional list
// FILE. Speaks English. Everything is read before the window system is started, so a bad command
// line is reported the same with or without a display.

#include <QString>
#include <QStringList>

#include <optional>

// What a start asks of the window.
struct StartOptions
{
    QString SheetsFolder; // empty: the built-in sheets
    QString ListFile;     // empty: start with an empty list
    bool BusyLoop = false; // frames back to back instead of sleeping between the walk's steps
};

// Answers --help and --version (-h, -?, -v) on standard output before any window system is
// needed: returns the exit code when argv asks for either, nothing otherwise.
std::optional<int> answerInformationRequest(int Argc, char **Argv);

// Returns argv as text, the program's name first.
QStringList argumentsOf(int Argc, char **Argv);

// Returns Arguments without the options that Qt's application objects take for themselves
// (-platform NAME, -style=NAME, -reverse, ...), each with its value.
QStringList withoutQtOptions(const QStringList &Arguments);

// Reads Arguments (the program's name first, as given: Qt's own options are passed over).
// Returns the options, or writes the problem and a hint to standard error and returns nothing
// (exit status 2) for an unknown option, a missing folder name or more than one list file.
std::optional<StartOptions> readStartOptions(const QStringList &Arguments);
