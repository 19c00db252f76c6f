#pragma once

// The window's Polish: the texts of the libraries' messages (one switch over each library's
// rules, in polish_<library>.cpp), the system's reasons, and the plural rule. The libraries
// speak English; nothing here matches their sentences.

#include "message/message.h"

#include "sprite/layout/animation.h"

#include <QString>

#include <exception>
#include <optional>

// Returns the system's reason for Errno in Polish.
QString polishSystemReason(int Errno);

// Returns the form of a countable noun that goes with N in Polish: One for 1, Few for 2 to 4 (but
// not 12 to 14) after the last digit, Many otherwise ("1 plik", "3 pliki", "5 plików", "22 pliki").
QString polishPlural(qint64 N, const QString &One, const QString &Few, const QString &Many);

// Returns the window's name of an animation, as the menu Postać → Animacja and the export
// dialogs show it: "Chód", "Spoczynek", "Cios", "Trafienie", "Upadek".
QString polishAnimationLabel(sprite::layout::Animation Which);
// The same for the animation the command line and the messages call Name ("attack": "Cios");
// Name itself for a name the table does not hold.
QString polishAnimationLabel(const QString &Name);

// Returns the Polish text of the message that Error carries, or nothing where it carries none
// (an exception of the class library's kind, whose text is the design's own).
std::optional<QString> polishTextOf(const std::exception &Error);
