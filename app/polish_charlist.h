#pragma once

// The window's Polish for the list reader's refusals (charlist/listmessage.h).

#include "charlist/listmessage.h"

#include <QString>

// Returns the problem alone in Polish, e.g. "'x12' nie jest poprawną liczbą całkowitą".
QString polishProblem(const charlist::ListProblem &Problem);
// Returns the refusal of a list file as the window says it: "Plik <file> nie jest poprawną
// listą postaci.\nWiersz <line>: <problem>", or "Nie można otworzyć listy <file>: <problem>"
// for a fault of the whole file; the file in the system's separators.
QString polishText(const charlist::ListProblem &Problem);
