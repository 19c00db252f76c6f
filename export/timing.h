#pragma once

// The walk's timing as the preview shows it, for the exported animations.

#include <spritelayout.h>

#include <array>

namespace taliworexport {

// The seconds of simulated time between two looks at the walking soldier when its timing is
// measured: far below a step's length, so that the measure is good to a fraction of a ms.
inline constexpr double WalkTimingStep = 1e-5;

// Returns how long, in seconds, each of the three steps shows during one cycle of the real
// soldier's walk (a tZolnierz at its own WalkRate, moved by its own Move in steps of
// WalkTimingStep, the step read by its own frameNumber), from the phase's start at 0 to its
// reset.
std::array<double, spritelayout::StepsPerDirection> walkStepSeconds();

// Returns the step durations of walkStepSeconds() in whole milliseconds, the atlas's unit.
std::array<int, spritelayout::StepsPerDirection> walkStepMilliseconds();

// Returns the step durations in hundredths of a second, the GIF's unit.
std::array<int, spritelayout::StepsPerDirection> walkStepHundredths();

} // namespace taliworexport
