#pragma once

// The end of a program's writing to standard output, the same for both programs.

#include <QString>

namespace fileio {

// Flushes standard output. Returns false, after saying why on standard error as "Program: cannot
// write to standard output: <reason>", when any of what was written to it has not gone out (a
// full disk, a closed pipe): the exit status is then 1, as for the shell's own tools.
bool finishStandardOutput(const QString &Program);

} // namespace fileio
