#pragma once

// The walk's timing as the preview shows it, for the exported animations.

#include "sprite/layout/spritelayout.h"

#include <array>

namespace exporter {

// The seconds of simulated time between two looks at the walking soldier when its timing is
// measured: far below a step's length, so that the measure is good to a fraction of a ms.
inline constexpr double WalkTimingStep = 1e-5;

// Returns how long, in seconds, each of the three steps shows during one cycle of the real
// soldier's walk (a tZolnierz at its own WalkRate, moved by its own Move in steps of
// WalkTimingStep, the step read by its own frameNumber), from the phase's start at 0 to its
// reset.
std::array<double, sprite::layout::StepsPerDirection> walkStepSeconds();

// Returns the step durations of walkStepSeconds() in whole milliseconds, the atlas's unit.
std::array<int, sprite::layout::StepsPerDirection> walkStepMilliseconds();

// Returns the step durations in hundredths of a second, the GIF's unit.
std::array<int, sprite::layout::StepsPerDirection> walkStepHundredths();

// The walk as an engine with one frame rate plays it: the rate, and how many of its frames each
// step stays up. The rate's frame is the longest that divides every step's whole milliseconds.
struct WalkAtFrameRate
{
    double FramesPerSecond = 0;
    std::array<int, sprite::layout::StepsPerDirection> StepFrames{};
};

// Returns the walk of walkStepMilliseconds() at its frame rate: 10 a second, steps of 1, 2, 1.
WalkAtFrameRate walkAtFrameRate();

} // namespace exporter
