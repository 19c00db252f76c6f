#pragma once

// The check of a user's own tile sheet: whether an image file can stand in for one of the four
// built-in sheets. Shared by the window's own-sheets command and the --sheets option of both
// programs. Widget-free: it checks the file's structure and decodes it once (libdeflate, with
// zlib to name what is wrong with a damaged file), to the pixels Qt Gui's PNG reader gives.

#include "fileio/inputfile.h"

#include "sprite/check/checkmessage.h"
#include "sprite/check/rolefile.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <array>
#include <optional>

class QIODevice;

namespace sprite::check {

// A sheet's or a folder's refusals and notices are values of checkmessage.h: SheetProblem,
// SheetNotice.

// A sheet is 12 tiles of 32 wide; its height is a whole number of 32-pixel rows, at most this.
inline constexpr int SheetWidth = 384;
inline constexpr int SheetRowHeight = 32;
inline constexpr int MaxSheetHeight = 32768;

// The largest sheet file read, in bytes: the largest sheet, 384 x 32768 pixels of 16-bit RGBA,
// stored without compression, is about 96 MiB.
inline constexpr qint64 MaxSheetFileBytes = 128 * 1024 * 1024;

// Returns the picture of a sheet read from Device, or the rule it broke. FileName only names it
// in the problem. A sheet is a PNG file (the format every pixel editor writes): its structure is
// checked before any pixel is made, every chunk whole and matching its checksum, and the
// declared size before any pixel is decoded, so a file that declares a huge picture is refused
// without allocating it. The image data is then decompressed against what the declared picture
// needs, and no further: data that ends early, does not decompress or goes on past the picture
// refuses the file, after at most twice the picture's own bytes of decompression work (the
// decode's, then the zlib check's that names the fault). The picture
// comes back as RGB32 with every fully transparent pixel made pure black (the sheets'
// transparent key) and every other pixel opaque in its own colour, whatever the file's colour
// format: partial transparency is not kept, and the pixels that had it are counted.
struct SheetRead
{
    QImage Picture;                     // null when refused
    std::optional<SheetProblem> Problem; // set when refused
    qsizetype PartlyTransparent = 0;    // pixels with an alpha of 1 to 254, drawn opaque
    QPoint FirstPartlyTransparent;      // the first of them, row by row
    // Bytes of image data the check decompressed: at most the declared picture's filtered
    // rows plus one, which is how far a file with data beyond its picture is read.
    qint64 Inflated = 0;
};
// Width: the width a sheet of this kind must have exactly (a walk sheet's by default; an
// animation sheet's is animationColumns tiles).
SheetRead readSheet(QIODevice &Device, const QString &FileName, int Width = SheetWidth);
SheetRead readSheetFile(const QString &FileName, int Width = SheetWidth);

// The file name in a folder of the sheet of image list index Sheet (sprite::layout::sheetIndex):
// korpus.png, twarze.png, bron.png, tarcze.png for the walk, then "<walk sheet>_<suffix>.png"
// for each animation's layers (korpus_spoczynek.png, ..., tarcze_upadek.png).
QString sheetFileName(int Sheet);
// The width in pixels the sheet of index Sheet must have: 12 tiles for a walk sheet, the
// animation's animationColumns for an animation sheet.
int sheetWidth(int Sheet);

// The pictures found in a folder, by sheet index (SheetPictures, rolefile.h). A null walk
// sheet: no such file, the built-in sheet stays. A null animation sheet: the built-in one where
// the layer's walk sheet is built-in; none at all where it is own, for the built-in frames would
// not fit an own walk sheet (sheetSource).
enum class SheetSource { Own, BuiltIn, None };
SheetSource sheetSource(const SheetPictures &Own, int Sheet);

// Reads every one of the four sheet files present in Folder and checks them all, and for each of
// them found, the layer's animation sheets (korpus_cios.png beside korpus.png): each as strictly
// as a walk sheet, animationColumns tiles wide and exactly as high as its walk sheet. Returns the
// pictures when every file present passed, or the first problem (in sheet index order) when any
// failed. Nothing is returned half: one bad file refuses the whole folder. A folder that does
// not exist, or holds none of the four walk sheets, is a problem of its own (File the folder).
// An animation sheet missing beside an own walk sheet makes that animation unavailable: said in
// Unavailable, once an animation, naming the first file looked for (in layer order). One beside
// no own walk sheet is not taken, a notice.
// Notices name, in name order, the files that look like sheets but are not taken (KORPUS.PNG,
// korpus.jpg: any case of a sheet's name, with no extension or that of an image format), also
// beside a problem; and, in sheet order, the sheets taken that hold partial transparency.
// When the folder holds a role file (RoleFileName), it is read and checked after the sheets, as
// one of the folder's files: a bad one refuses the folder; a good one gives the role maps of the
// sheets it names.
struct SheetFolderRead
{
    SheetPictures Pictures;
    SheetRoleMaps Roles; // null where the sheet has no roles
    std::optional<SheetProblem> Problem;
    int Found = 0; // how many of the four walk sheet files the folder holds
    QList<SheetNotice> Notices;
    // Notice::AnimationMissing, in the table's order, for each animation the folder's sheets lack;
    // empty when the folder is refused. Apart from Notices, which every use of the folder says:
    // only a use that draws the animations needs to say these.
    QList<SheetNotice> Unavailable;
};
SheetFolderRead readSheetFolder(const QString &Folder);

} // namespace sprite::check
