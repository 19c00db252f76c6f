#pragma once

// The whole export of a list: atlas pages (PNG + JSON) and, when asked, one GIF per character,
// all written as one set that appears only when every file is ready.
//
// Files written under Prefix (a path without extension, e.g. "out/hero"):
//   Prefix.png, Prefix.json          when the list fits on one page;
//   Prefix-1.png, Prefix-1.json, ... one pair per page (1-based) when it does not;
//   Prefix-<line>.gif                with Gif, for each line (from 0).

#include "atlas.h"
#include "gif.h"
#include "render.h"

#include <listreader.h>
#include <outputset.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class TOmegaImageList;

namespace taliworexport {

struct ExportOptions
{
    QString Prefix;
    int Scale = 1;    // 1, 2 or 4
    bool Gif = false; // also one GIF per character
    // Told, on the exporting thread, which piece (1-based: the pages, then the GIFs) is being
    // made now, of how many. Not told when empty.
    std::function<void(int Piece, int Pieces)> Progress = {};
    // Asked, on the exporting thread, before each piece and before the files take their names;
    // true stops the export with EExportCancelled. Never asked when empty.
    std::function<bool()> Cancelled = {};
};

// An export stopped because ExportOptions::Cancelled said so; no file was created or changed.
class EExportCancelled : public std::runtime_error
{
public:
    EExportCancelled() : std::runtime_error("the export was cancelled") {}
};

// Returns the names of the files that exporting Count characters with Options writes, in the
// order they are written: the pages' PNG and JSON, then the GIFs.
QStringList exportFileNames(qsizetype Count, const ExportOptions &Options);

// Exports List with Renderer (which sets the scale; Options.Scale is not read) and returns the
// names of the files written. Each page is encoded and written on a second thread while the
// next one is drawn, so at most two pages are in memory at a time. Throws fileio::EOutputError, EGifError,
// EExportCancelled or std::invalid_argument (an empty list); then no file is created or changed.
QStringList exportCompositions(const QList<Composition> &List, CharacterRenderer &Renderer,
                               const ExportOptions &Options);

// Reads ListFile with the strict list reader against the sheets drawn from (Sheets, or the
// built-in ones when null), lays Over over each line's own recolours (the same list as another
// army) and exports it. Throws EListFileError for the list (an empty one
// included), and what exportCompositions throws.
QStringList exportListFile(const QString &ListFile, const ExportOptions &Options,
                           const TOmegaImageList *Sheets = nullptr,
                           const colourroles::Recolours &Over = {});

} // namespace taliworexport
