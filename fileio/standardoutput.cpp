#include "fileio/standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fileio {

bool finishStandardOutput(const QString &Program)
{
    // A full disk or a closed pipe shows only when the buffered text is flushed.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    const int Error = errno;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", qPrintable(Program),
                 Error ? std::strerror(Error) : "write error");
    return false;
}

} // namespace fileio
