#include "exporter/timing.h"

#include "sprite/zolnierz.h"

#include "omega/omegaimagelist.h"
#include "omega/omegasprite.h"

#include <cmath>
#include <numeric>

namespace exporter {

std::array<double, sprite::layout::StepsPerDirection> walkStepSeconds()
{
    TOmegaImageList NoSheets;
    TOmegaSprite Engine;
    tZolnierz &S = *Engine.Create<tZolnierz>(NoSheets);
    std::array<double, sprite::layout::StepsPerDirection> Seconds{};
    // The frame loop draws, then moves: each look shows the phase the last move left, for the
    // time until the next move. One cycle ends when a move has reset the phase.
    S.WalkPhase = 0;
    for (;;) {
        const int Step = tZolnierz::frameNumber(0, S.WalkPhase, 0);
        Seconds[size_t(Step)] += WalkTimingStep;
        const double Before = S.WalkPhase;
        S.Move(float(WalkTimingStep));
        if (S.WalkPhase < Before)
            break;
    }
    return Seconds;
}

namespace {

// Returns the step durations of walkStepSeconds() in whole units of 1 / PerSecond seconds.
std::array<int, sprite::layout::StepsPerDirection> walkStepsIn(int PerSecond)
{
    std::array<int, sprite::layout::StepsPerDirection> Result{};
    const auto Seconds = walkStepSeconds();
    for (size_t Step = 0; Step < Result.size(); ++Step)
        Result[Step] = int(std::lround(Seconds[Step] * PerSecond));
    return Result;
}

} // namespace

std::array<int, sprite::layout::StepsPerDirection> walkStepMilliseconds()
{
    return walkStepsIn(1000);
}

std::array<int, sprite::layout::StepsPerDirection> walkStepHundredths()
{
    return walkStepsIn(100);
}

WalkAtFrameRate walkAtFrameRate()
{
    const auto Milliseconds = walkStepMilliseconds();
    int Frame = 0;
    for (int Step : Milliseconds)
        Frame = std::gcd(Frame, Step);
    WalkAtFrameRate Walk;
    if (Frame <= 0)
        return Walk;
    Walk.FramesPerSecond = 1000.0 / Frame;
    for (size_t Step = 0; Step < Milliseconds.size(); ++Step)
        Walk.StepFrames[Step] = Milliseconds[Step] / Frame;
    return Walk;
}

} // namespace exporter
