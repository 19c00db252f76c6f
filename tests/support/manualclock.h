#pragma once

#include <omegatimer.h>

// A clock that stands still until the test moves the counter it reads: 1000 counts a second,
// so counts are milliseconds.
class ManualClock final : public TOmegaClock
{
public:
    explicit ManualClock(qint64 &Now) : Time(Now) {}
    qint64 counts() const override { return Time; }
    qint64 countsPerSecond() const override { return 1000; }

private:
    qint64 &Time;
};
