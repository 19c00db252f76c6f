#pragma once

// The command line of taliwor: --help, --version and --sheets DIR. Speaks English.

#include <QString>
#include <QStringList>

#include <optional>

// What a start asks of the window.
struct StartOptions
{
    QString SheetsFolder; // empty: the built-in sheets
};

// Answers --help and --version (-h, -?, -v) on standard output before any window system is
// needed: returns the exit code when argv asks for either, nothing otherwise.
std::optional<int> answerInformationRequest(int Argc, char **Argv);

// Flushes standard output. Returns false, after saying why on standard error as "Program: cannot
// write to standard output: <reason>", when any of what was written to it has not gone out:
// the exit status is then 1, as for the shell's own tools.
bool finishStandardOutput(const QString &Program);

// Reads Arguments (the program's name first, Qt's own options already taken out). Returns the
// options, or writes the problem and a hint to standard error and returns nothing (exit status
// 2) for an unknown option, a missing folder name or an argument that is not an option.
std::optional<StartOptions> readStartOptions(const QStringList &Arguments);
