#pragma once

// The command line of taliwor: --help, --version, --sheets DIR and --busy-loop. Speaks English.

#include <QString>
#include <QStringList>

#include <optional>

// What a start asks of the window.
struct StartOptions
{
    QString SheetsFolder; // empty: the built-in sheets
    bool BusyLoop = false; // frames back to back instead of sleeping between the walk's steps
};

// Answers --help and --version (-h, -?, -v) on standard output before any window system is
// needed: returns the exit code when argv asks for either, nothing otherwise.
std::optional<int> answerInformationRequest(int Argc, char **Argv);

// Reads Arguments (the program's name first, Qt's own options already taken out). Returns the
// options, or writes the problem and a hint to standard error and returns nothing (exit status
// 2) for an unknown option, a missing folder name or an argument that is not an option.
std::optional<StartOptions> readStartOptions(const QStringList &Arguments);
