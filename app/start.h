#pragma once

// What the command line asks of the window just made, done as the menu's commands do it.

#include "app/commandline.h"

#include "sprite/check/sheetcheck.h"

class TForm1;

// Puts the own sheets in place at once and, when a list file was given, opens it once the
// window is shown, exactly as "Otwórz listę…" opens a file: a refused file is shown in the
// error box over the window, which starts with an empty list. ASSUMPTION: Sheets passed the
// sheet check.
void applyStartOptions(TForm1 &Form, const StartOptions &Options, const sprite::check::SheetPictures &Sheets);
