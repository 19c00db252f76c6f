#pragma once

// An army in one export: a list, or random figures from a seed, exported once per team in the
// team's colour, with the random figures' list beside them, all as one set of files that
// appears together or not at all.
//
// Files under Prefix, besides those of exportCompositions (see exporter.h):
//   Prefix.txt                  with a list to keep (the random figures): the list file
//   Prefix-<team>.png, ...      with teams: each team's export under Prefix-<team> in place of
//                               Prefix

#include "exporter/exporter.h"
#include "exporter/messages.h"

#include "sprite/layout/roles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace exporter {

// The most teams of one export.
inline constexpr int MaxTeams = 64;

struct Team
{
    QString Name;                 // ASCII letters, digits, '-' and '_'
    sprite::layout::Rgb Colour;   // laid on every line's team roles (body.team, shield.team)
    friend bool operator==(const Team &, const Team &) = default;
};

struct TeamListRead
{
    QList<Team> Values;
    std::optional<ExportMessage> Problem; // none when Values holds the teams
};

// Returns the teams of Text, "name=#rrggbb" separated by commas (e.g. "red=#a02828,blue=#2848a0"):
// one to MaxTeams, each name of 1 to 64 ASCII letters, digits, '-' and '_', no two the same even
// in another case (two files would clash where case is not told apart), each colour # and six
// lower-case hex digits, as the list's tokens write it.
TeamListRead readTeamList(const QString &Text);

// Returns the recolours a team lays over a line: its colour on the body's and the shield's team
// roles.
sprite::layout::Recolours teamRecolours(const sprite::layout::Rgb &Colour);

// Returns the files that exporting Count characters with Options and Teams writes, the list
// file first when WithList; what exportArmy protects the inputs against.
QStringList armyFileNames(qsizetype Count, const ExportOptions &Options, const QList<Team> &Teams, bool WithList);

// Exports List with Renderer, once per team of Teams under Options.Prefix-<team> with the
// team's colour laid over every line's own (teamRecolours), or once under Options.Prefix when
// Teams is empty; with ListBytes, also writes them as Options.Prefix.txt. Returns the names of
// the files written. One set: on any error (what exportCompositions throws) no file is created
// or changed. Options.Into is not read.
QStringList exportArmy(const QList<sprite::layout::Composition> &List, CharacterRenderer &Renderer, const ExportOptions &Options,
                       const QList<Team> &Teams, const std::optional<QByteArray> &ListBytes = std::nullopt);

} // namespace exporter
