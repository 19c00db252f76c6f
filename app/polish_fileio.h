#pragma once

// The window's Polish for fileio/'s refusals and notices (fileio/messages.h).

#include "fileio/inputfile.h"
#include "fileio/messages.h"

#include <QString>

// Returns the kind of what stands under an input's name in Polish, e.g. "potok FIFO",
// "urządzenie" (fileio::inputKindText says it in English).
QString polishInputKind(fileio::InputKind Kind);

// Returns the refusal or notice in Polish, e.g. "Nie można zapisać pliku <file>: brak uprawnień."
QString polishText(const fileio::Message &Value);
