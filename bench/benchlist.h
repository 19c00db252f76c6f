#pragma once

// The list the export benchmarks draw: lines that differ, every layer dressed on most of them,
// all inside the built-in sheets.

#include "sprite/layout/composition.h"

#include <QList>

// Line Line (from 0) of the list.
inline sprite::layout::Composition benchLine(int Line)
{
    return sprite::layout::Composition::fromFirstFrames(Line % 22 * 12, Line % 7 == 0 ? -1 : Line % 29 * 12,
                                                        Line % 5 == 0 ? -1 : Line % 33 * 12, Line % 26 * 12);
}

inline QList<sprite::layout::Composition> benchList(int Count)
{
    QList<sprite::layout::Composition> List;
    for (int Line = 0; Line < Count; ++Line)
        List << benchLine(Line);
    return List;
}
