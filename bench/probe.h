#pragma once

// Small helpers shared by the whole-process probes: clocks, the start-up stamp and the peak
// resident memory.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <ctime>
#include <unistd.h>

namespace probe {

// Returns CLOCK_MONOTONIC in nanoseconds: the clock that the launcher stamps before exec.
inline qint64 monotonicNs()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return qint64(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

// Returns CLOCK_MONOTONIC_RAW in nanoseconds. The frame timer reads steady_clock
// (CLOCK_MONOTONIC); the walk is checked against this other clock, which no time adjustment slews.
inline qint64 rawNs()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &Now);
    return qint64(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

// Returns the CPU time (user + system) of this process so far, in seconds, at nanosecond
// resolution.
inline double processCpuSeconds()
{
    timespec Used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Used);
    return double(Used.tv_sec) + double(Used.tv_nsec) / 1e9;
}

// Returns the milliseconds since the process was started: from the CLOCK_MONOTONIC stamp that
// bench_spawn puts in TALIWOR_BENCH_T0 just before exec, or, without it, from the start time in
// /proc/self/stat (10 ms resolution, CLOCK_BOOTTIME based).
inline double msSinceStart()
{
    const QByteArray Stamp = qgetenv("TALIWOR_BENCH_T0");
    if (!Stamp.isEmpty())
        return double(monotonicNs() - Stamp.toLongLong()) / 1e6;
    QFile Stat(QStringLiteral("/proc/self/stat"));
    if (!Stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray Line = Stat.readAll();
    // Field 22, counted after the parenthesised command name, which may hold blanks.
    const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
    if (Fields.size() < 20)
        return -1;
    const double StartS = Fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec Boot{};
    clock_gettime(CLOCK_BOOTTIME, &Boot);
    return (double(Boot.tv_sec) + double(Boot.tv_nsec) / 1e9 - StartS) * 1e3;
}

// Returns a "Vm..." line of /proc/self/status in kilobytes (VmHWM: peak resident, VmRSS: now).
inline qint64 statusKb(const char *Key)
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray Prefix = QByteArray(Key) + ':';
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith(Prefix))
            return Line.mid(Prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak resident memory (VmHWM) back to the resident memory now, so that a later VmHWM
// is the peak of what came after. ASSUMPTION: Linux 4.0 or later (clear_refs value 5); on an
// older kernel the peak stays the process's whole one. Returns false when it could not be set.
inline bool resetPeak()
{
    QFile Refs(QStringLiteral("/proc/self/clear_refs"));
    return Refs.open(QIODevice::WriteOnly) && Refs.write("5") == 1;
}

// Returns the CPU time (user + system) that the X server has used so far, in seconds: from
// /proc/PID/stat of the process whose id is in TALIWOR_BENCH_XPID. -1 without it.
inline double xServerCpuSeconds()
{
    const QByteArray Pid = qgetenv("TALIWOR_BENCH_XPID");
    if (Pid.isEmpty())
        return -1;
    QFile Stat(QString::fromLatin1("/proc/" + Pid + "/stat"));
    if (!Stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray Line = Stat.readAll();
    // Fields 14 and 15 (utime, stime), counted after the parenthesised command name.
    const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
    if (Fields.size() < 13)
        return -1;
    return (Fields[11].toDouble() + Fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace probe
