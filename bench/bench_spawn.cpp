// Runs a program in place of itself with the moment just before the exec in TALIWOR_BENCH_T0
// (CLOCK_MONOTONIC nanoseconds), so that the probe can measure its start-up from process start,
// dynamic loading included, at nanosecond rather than clock-tick resolution.
//   bench_spawn PROGRAM [ARGUMENTS...]

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    const std::string Stamp = std::to_string(static_cast<long long>(Now.tv_sec) * 1'000'000'000LL + Now.tv_nsec);
    setenv("TALIWOR_BENCH_T0", Stamp.c_str(), 1);
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
