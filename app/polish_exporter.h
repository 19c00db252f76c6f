#pragma once

// The window's Polish for the exporter's refusals (exporter/messages.h).

#include "exporter/messages.h"

#include <QString>

// Returns the exporter's refusal in Polish: the names it quotes (options, formats, directions)
// as the command line spells them.
QString polishText(const exporter::ExportMessage &Message);
