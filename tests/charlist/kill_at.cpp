// Preloaded into a child that saves a list: ends the process with SIGKILL just before the n-th
// call of one of the calls an in-place save makes, as TALIWOR_KILL_AT says ("ftruncate:1",
// "fsync:3", "pwrite:2"): a kill at that exact moment of the save.

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

void maybeKill(const char *Call)
{
    static int Counts[3];
    static const char *Calls[3] = {"pwrite", "ftruncate", "fsync"};
    const char *At = getenv("TALIWOR_KILL_AT");
    if (!At)
        return;
    for (int Index = 0; Index < 3; ++Index)
        if (strcmp(Call, Calls[Index]) == 0) {
            const size_t Length = strlen(Call);
            ++Counts[Index];
            if (strncmp(At, Call, Length) == 0 && At[Length] == ':' && atoi(At + Length + 1) == Counts[Index])
                kill(getpid(), SIGKILL);
        }
}

template <typename F>
F next(const char *Name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, Name));
}

} // namespace

extern "C" {

ssize_t pwrite(int Handle, const void *Bytes, size_t Count, off_t Offset)
{
    maybeKill("pwrite");
    return next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite")(Handle, Bytes, Count, Offset);
}

ssize_t pwrite64(int Handle, const void *Bytes, size_t Count, off_t Offset)
{
    maybeKill("pwrite");
    return next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite64")(Handle, Bytes, Count, Offset);
}

int ftruncate(int Handle, off_t Length)
{
    maybeKill("ftruncate");
    return next<int (*)(int, off_t)>("ftruncate")(Handle, Length);
}

int ftruncate64(int Handle, off_t Length)
{
    maybeKill("ftruncate");
    return next<int (*)(int, off_t)>("ftruncate64")(Handle, Length);
}

int fsync(int Handle)
{
    maybeKill("fsync");
    return next<int (*)(int)>("fsync")(Handle);
}

} // extern "C"
