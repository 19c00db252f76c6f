#pragma once

// The window's Polish: the texts of the libraries' messages (one switch over each library's
// rules, in polish_<library>.cpp), the system's reasons, and the plural rule. The libraries
// speak English; nothing here matches their sentences.

#include "message/message.h"

#include <QString>

#include <exception>
#include <optional>

// Returns the system's reason for Errno in Polish.
QString polishSystemReason(int Errno);

// Returns the form of a countable noun that goes with N in Polish: One for 1, Few for 2 to 4 (but
// not 12 to 14) after the last digit, Many otherwise ("1 plik", "3 pliki", "5 plików", "22 pliki").
QString polishPlural(qint64 N, const QString &One, const QString &Few, const QString &Many);

// Returns the Polish text of the message that Error carries, or nothing where it carries none
// (an exception of the class library's kind, whose text is the design's own).
std::optional<QString> polishTextOf(const std::exception &Error);
