#pragma once

// The window's Polish for fileio/'s refusals and notices (fileio/messages.h).

#include "fileio/messages.h"

#include <QString>

// Returns the refusal or notice in Polish, e.g. "Nie można zapisać pliku <file>: brak uprawnień."
QString polishText(const fileio::Message &Value);
