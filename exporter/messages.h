#pragma once

// The exporter's own refusals as values: the rule, with the names it quotes. The English here
// is what taliwor-export prints; the window's Polish is app/polish_exporter.cpp.

#include "message/message.h"

namespace exporter {

enum class Rule {
    EmptyEntry,    // Args: the option, its value
    UnknownName,   // Args: the kind ("format"), the name, the option, the known names ("a, b, c");
                   // then, for a look-alike letter in the name, its name and what it looks like
    NamedTwice,    // Args: the option, the name
    NoFormat,      // no format chosen
    SameFiles,     // Args: the two formats, the files both write ("PREFIX-<line>.tres")
    FixedRows,     // Args: the format, its rows ("south, west, east, north")
    EmptyList,     // an export of no character
    WalkOnly,      // Args: the format, the first other animation asked for
    PingPongWithoutWalk, // --walk pingpong without the walk among the animations
    AnimationUnavailable, // Args: the animation, the sheet file it looked for ("korpus_cios.png")
    Cancelled,     // the export was stopped by its caller
    // --teams, read by readTeamList (army.h):
    NoTeam,        // an empty list
    TooManyTeams,  // Args: the number of teams given, the most allowed
    NotATeam,      // Args: the entry that is not NAME=#rrggbb
    TeamName,      // Args: the name that is not 1 to 64 of a-z, A-Z, 0-9, '-' and '_'
    TeamTwice,     // Args: the name given again (in whatever case)
    TeamColour,    // Args: the colour that is not #rrggbb in lower-case hex digits, the team
};

using ExportMessage = message::Message<Rule>;
using EExportMessage = message::EMessage<Rule>;

// Returns Message in English, as the command line prints it.
QString englishText(const ExportMessage &Message);

// Returns Names ("a, b, c") as a list in prose: "a, b and c".
QString inProse(const QString &Names, const QString &And);

// Throws Message as an EExportMessage.
[[noreturn]] void refuse(const ExportMessage &Message);

} // namespace exporter
