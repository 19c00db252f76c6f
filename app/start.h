#pragma once

// What the command line asks of the window just made, done as the menu's commands do it.

#include "app/commandline.h"

#include "sprite/check/sheetcheck.h"
#include "sprite/sheets.h"

class TForm1;

// Puts the own sheets in place at once, with their role maps, and, when a list file was given,
// opens it once the window is shown, exactly as "Otwórz listę…" opens a file: a refused file is
// shown in the error box over the window, which starts with an empty list. ASSUMPTION: Sheets
// were made by sheetTextures from pictures that passed the sheet check, with Roles, in one
// readSheetFolder.
void applyStartOptions(TForm1 &Form, const StartOptions &Options, const sprite::SheetTextures &Sheets,
                       const sprite::check::SheetRoleMaps &Roles);
