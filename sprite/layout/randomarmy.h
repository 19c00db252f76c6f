#pragma once

// Random figures from a seed, drawn as Postać → Losuj dresses one: always a body and a face, a
// weapon and a shield each left off one time in four. The same seed and the same row counts
// give the same figures on every machine: the numbers come from std::mt19937, whose output the
// C++ standard fixes, through a mapping of our own (the standard library's distributions are
// free to differ between implementations).

#include "sprite/layout/composition.h"

#include <QList>

#include <cstdint>
#include <random>

namespace sprite::layout {

// The most figures one random army holds.
inline constexpr int MaxRandomFigures = 10'000;

// Returns a number from 0 to Count - 1, each equally likely, from the next outputs of Generator.
// ASSUMPTION: Count > 0.
std::uint32_t uniformBelow(std::mt19937 &Generator, std::uint32_t Count);

// Returns one random figure on the built-in sheet numbers (layer L on sheet L) from Rows
// variants per layer, drawing from Generator: the body's row, the face's row, then for the
// weapon and the shield whether it is worn (three times in four) and its row. A layer of no rows
// is left off without a draw.
sprite::layout::Composition randomFigure(std::mt19937 &Generator, const sprite::layout::SheetRowCounts &Rows);

// Returns Count random figures of the generator seeded with Seed, in order.
// ASSUMPTION: 0 < Count <= MaxRandomFigures.
QList<sprite::layout::Composition> randomArmy(int Count, std::uint32_t Seed, const sprite::layout::SheetRowCounts &Rows);

} // namespace sprite::layout
