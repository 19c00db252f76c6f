#pragma once

// One export format as the exporter, the window and the command line see it: its names, the
// files it writes for a layout, and their bytes. Every format is one FormatWriter in a file of
// its own (format<name>.cpp), over the one layout of the pages (AtlasLayout); formatWriters()
// lists them in the order --help, the manual page and the window's file types show them, the
// order exporter/CMakeLists.txt names them in (TALIWOR_FORMATS), from which the list is made.

#include "exporter/atlas.h"
#include "exporter/render.h"
#include "exporter/workers.h"

#include "sprite/layout/spritelayout.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace exporter {

// A page of an export, as a format's files beside it see it.
struct PageOut
{
    const AtlasLayout &Layout;
    const QList<sprite::layout::Composition> &List;
    int Page;     // from 0
    QString Stem; // the page's path without extension: the prefix, or PREFIX-<n>
};

// A character of an export, as a format's own file for it sees it.
struct CharacterOut
{
    const AtlasLayout &Layout;
    const QList<sprite::layout::Composition> &List;
    qsizetype Line;   // from 0
    QString Prefix;   // the export's prefix
    QString PageName; // the file name of the page that holds the character, when pages are written
    CharacterRenderer &Renderer; // at the export's scale, for a format that draws its own picture
    const Workers &Pool;         // for a format that encodes its own picture
};

class FormatWriter
{
public:
    virtual ~FormatWriter() = default;

    // The command line's name (--format): lower case, no blank or comma.
    virtual QString name() const = 0;
    // What --help says the format writes, one line (after the name, aligned by the caller).
    virtual QString helpLine() const = 0;
    // The window's name of it, in the export dialog's file types.
    virtual QString dialogLabel() const = 0;
    // The extension of the file the user names in that dialog (without the dot).
    virtual QString dialogExtension() const = 0;

    // Whether it writes the atlas pages (PREFIX.png, PREFIX-1.png, ...), which every format that
    // does shares.
    virtual bool writesPages() const = 0;
    // The names of the files it writes beside each page, whose path without extension is Stem.
    virtual QStringList pageFileNames(const QString &Stem) const;
    // Their bytes, in the same order. Called on any thread, several pages at once.
    virtual QList<QByteArray> pageFiles(const PageOut &Page) const;

    // The name of its file for one character: Prefix and LineSuffix ("-<line>", or nothing for
    // the single figure of the window's "Eksportuj postać") with its own decoration; empty when
    // it writes none.
    virtual QString characterFileName(const QString &Prefix, const QString &LineSuffix) const;
    // That file's bytes.
    virtual QByteArray characterFile(const CharacterOut &Character) const;
    // Whether characterFile() draws and encodes a picture: each character is then a piece of the
    // export's progress, made on the exporting thread with the export's renderer and workers;
    // otherwise the files are made on the writing thread, all together.
    virtual bool drawsCharacters() const;

    // Whether it carries the walk alone (no other animation of the table).
    virtual bool walkOnly() const;

    // The rows its characters always have, top to bottom, when --directions cannot change them.
    virtual std::optional<QList<sprite::layout::Direction>> fixedDirections() const;

    // The name of Line's file under Prefix (with Single, the one figure's own name).
    QString characterFileName(const QString &Prefix, qsizetype Line, bool Single) const;
};

// Every format, in the order the user is shown them.
std::span<const FormatWriter *const> formatWriters();

// The LineSuffix of Line's files: "-<line>", or nothing for a single figure.
QString lineSuffix(qsizetype Line, bool Single);

} // namespace exporter
