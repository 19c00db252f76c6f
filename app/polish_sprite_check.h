#pragma once

// The window's Polish for the check of own sheets and their role file
// (sprite/check/checkmessage.h).

#include "sprite/check/checkmessage.h"

#include <QString>

// Returns the refusal in Polish, a sentence without its closing period; the file in the
// system's separators.
QString polishText(const sprite::check::SheetProblem &Problem);
// Returns the notice in Polish, likewise.
QString polishText(const sprite::check::SheetNotice &Notice);
