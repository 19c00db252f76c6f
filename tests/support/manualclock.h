#pragma once

#include "omega/omegatimer.h"

// A clock that stands still until the test moves the counter it reads: by default 1000 counts a
// second, so counts are milliseconds.
class ManualClock final : public TOmegaClock
{
public:
    explicit ManualClock(qint64 &Now, qint64 PerSecond = 1000) : Time(Now), Rate(PerSecond) {}
    qint64 counts() const override { return Time; }
    qint64 countsPerSecond() const override { return Rate; }

private:
    qint64 &Time;
    qint64 Rate;
};
