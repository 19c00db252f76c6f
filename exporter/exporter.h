#pragma once

// The whole export of a list in one or more formats: atlas pages (PNG + JSON), Godot
// SpriteFrames, Tiled tilesets, RPG Maker sheets and, when asked, one GIF per character, all
// written as one set that appears only when every file is ready.
//
// Files written under Prefix (a path without extension, e.g. "out/hero"), page by page and then
// line by line (lines from 0):
//   Prefix.png                       the page, when the list fits on one (every format but
//                                    rpgmaker); Prefix-1.png, Prefix-2.png, ... when it does not;
//   Prefix.json (Prefix-1.json, ...) atlas: each page's JSON;
//   Prefix.tsx (Prefix-1.tsx, ...)   tiled: each page's tileset;
//   Prefix.png.import (...)          godot3: each page's import settings;
//   Prefix-<line>.tres               godot4 or godot3: each character's SpriteFrames;
//   $<name>-<line>.png               rpgmaker: each character's sheet, in Prefix's folder, where
//                                    <name> is Prefix's own file name;
//   Prefix-<line>.gif                with Gif, for each line: its walk, when the walk is one of
//                                    the animations;
//   Prefix-<line>-<animation>.gif    with Gif, for each line and each other animation.
// The formats and their files are formatWriters() (formatwriter.h); with Single, a list of one
// character's own files have no "-<line>" (Prefix.tres, $<name>.png).

#include "exporter/atlas.h"
#include "exporter/formats.h"
#include "exporter/formatwriter.h"
#include "exporter/gif.h"
#include "exporter/messages.h"
#include "exporter/render.h"

#include "charlist/listreader.h"
#include "fileio/outputset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class TOmegaImageList;

namespace exporter {

struct ExportOptions
{
    QString Prefix;
    int Scale = 1;    // 1, 2 or 4
    bool Gif = false; // also one GIF per character
    QList<Format> Formats{formatWriters().front()}; // the atlas
    // The window's single figure: a list of one character names its own files after the prefix
    // alone, without "-0", as the user typed it.
    bool Single = false;
    // The directions of the atlas, the Godot resources, the tilesets and the GIFs, in order;
    // RPG Maker sheets have their own (see combinationProblem()).
    DirectionOrder Directions = defaultDirections();
    // The animations of every format, in order, and the pingpong walk; RPG Maker sheets hold
    // the walk alone (see combinationProblem()).
    AnimationChoice Animations = defaultAnimations();
    QStringList Inputs{}; // files the run reads (the list, own sheets): no output may be one of them
    // The workers that draw and encode at once; 0 for defaultJobs(), one per processor.
    int Jobs = 0;
    // Told, on the exporting thread, which piece (1-based: the pages, the RPG Maker sheets, then
    // the GIFs) is being made now, of how many. Not told when empty.
    std::function<void(int Piece, int Pieces)> Progress = {};
    // Asked, on the exporting thread, before each piece and before the files take their names;
    // true stops the export with EExportCancelled. Never asked when empty.
    std::function<bool()> Cancelled = {};
    // Told, on the exporting thread and before anything of this run is written, what the output
    // set settled of a killed run in the folder (fileio::OutputSet::recovered()). Not told when
    // empty.
    std::function<void(const fileio::Message &)> Notice = {};
    // The set the files go into, when the export is one part of a larger set (an army's teams
    // and its list): then the caller commits it, and no set of Prefix's own is made.
    fileio::OutputSet *Into = nullptr;
};

// An export stopped because ExportOptions::Cancelled said so; no file was created or changed.
class EExportCancelled : public EExportMessage
{
public:
    EExportCancelled() : EExportMessage(ExportMessage{Rule::Cancelled, {}, 0, {}, 0}, englishText({Rule::Cancelled, {}, 0, {}, 0})) {}
};

// Returns the names of the files that exporting Count characters with Options writes, in the
// order they are written: the pages' PNG and JSON, then the GIFs, line by line, each line's in
// the order of the animations.
QStringList exportFileNames(qsizetype Count, const ExportOptions &Options);

// Returns the files in the prefix's folder that carry an export's names for Options.Prefix
// (every format's files for PREFIX, with or without -<n>, PREFIX-<n>.gif and
// PREFIX-<n>-<animation>.gif) but are not among
// Written: what an earlier, longer export left, which this run neither wrote nor removed.
QStringList filesNotWritten(const ExportOptions &Options, const QStringList &Written);

// Returns the name of Line's GIF of Which under Prefix: PREFIX-<line>.gif for the walk,
// PREFIX-<line>-<animation>.gif for another.
QString gifFileName(const QString &Prefix, qsizetype Line, sprite::layout::Animation Which);

// Returns the first refusal of Options for a list drawn with Renderer: the combination
// (combinationProblem()) or an animation whose sheets it does not have; nothing when fine.
std::optional<ExportMessage> optionsProblem(const ExportOptions &Options, const CharacterRenderer &Renderer);

// Exports List with Renderer (which sets the scale; Options.Scale is not read) and returns the
// names of the files written. The rows of a page are drawn, and the bands of its PNG encoded, on
// Options.Jobs workers at once (the others with renderers of their own, siblings of Renderer);
// the GIFs likewise, one a worker. Each page is written on a further thread while the next one
// is drawn, so at most two pages are in memory at a time, and a batch of GIFs as many as twice
// the workers. The files are the same whatever the number of workers. Throws
// fileio::EOutputError, EGifError, EExportCancelled or EExportMessage (an empty list, a
// combination of formats, directions and animations that combinationProblem() refuses, an
// animation whose sheets Renderer does not have); then no file is created or changed.
QStringList exportCompositions(const QList<sprite::layout::Composition> &List, CharacterRenderer &Renderer,
                               const ExportOptions &Options);

// Reads ListFile with the strict list reader against the sheets drawn from (Sheets, or the
// built-in ones when null), lays Over over each line's own recolours (the same list as another
// army) and exports it. Throws charlist::EListFileError for the list (an empty one
// included), and what exportCompositions throws.
QStringList exportListFile(const QString &ListFile, const ExportOptions &Options,
                           const TOmegaImageList *Sheets = nullptr,
                           const sprite::layout::Recolours &Over = {});

} // namespace exporter
