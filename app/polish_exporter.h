#pragma once

// The window's Polish for the exporter's refusals (exporter/messages.h).

#include "exporter/messages.h"

#include "sprite/layout/animation.h"

#include <QString>

// Returns the exporter's refusal in Polish: the names it quotes (options, formats, directions)
// as the command line spells them.
QString polishText(const exporter::ExportMessage &Message);

// Returns the window's name of an animation: "Chód", "Spoczynek", "Cios", "Trafienie", "Upadek".
QString polishAnimationLabel(sprite::layout::Animation Which);
