#pragma once

// The check of a user's own tile sheet: whether an image file can stand in for one of the four
// built-in sheets. Shared by the window's own-sheets command and the --sheets option of both
// programs. Widget-free: it checks the file's structure with zlib and decodes it with Qt Gui's
// PNG reader.

#include "fileio/inputfile.h"

#include "sprite/check/rolefile.h"

#include "sprite/layout/usermessage.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>

class QIODevice;

// The rule a sheet file broke.
enum class SheetRule {
    NotReadable, // the file cannot be opened
    NotRegular,  // a folder, a FIFO, a device: refused without being opened
    Empty,       // the file holds no bytes
    FileTooLarge, // more bytes than any sheet needs
    NotPng,      // not a PNG file
    Damaged,     // a PNG file that is cut short or damaged
    NotImage,    // the PNG reader does not decode it
    Width,       // not exactly 384 pixels wide
    Height,      // not a positive multiple of 32 pixels high
    TooTall,     // more than 32768 pixels high
    NoFolder,    // the folder does not exist or cannot be listed
    NoSheets,    // the folder holds none of the four sheet files
    RoleFile,    // the folder's role file breaks one of its rules (Detail says which)
};

// What is wrong with a damaged PNG file.
enum class PngFault {
    None,
    BadHeader,  // the header chunk is missing or holds values no PNG has
    Truncated,  // the file or its image data ends before the picture is complete
    Checksum,   // a chunk's bytes do not match its checksum
    BadData,    // the compressed image data does not decompress
    ExtraData,  // image data goes on past what the declared picture needs
};

// A refused sheet file: which file, which rule, and the size it declared where that is known.
struct SheetProblem
{
    QString File; // as the user named it: the folder's path joined with the sheet's file name
    SheetRule Rule = SheetRule::NotImage;
    int Width = 0;  // declared width in pixels, for the width and height rules
    int Height = 0; // declared height in pixels, for the width and height rules
    QString Detail; // the image reader's or the system's own words; may be empty; for RoleFile
                    // the whole problem in English
    fileio::InputKind Kind = fileio::InputKind::Regular; // what the name is, for NotRegular
    PngFault Fault = PngFault::None;                     // for Damaged
    QString DetailPolish = QString(); // RoleFile: the whole problem in Polish
};

// Something about a folder's files that the user should know although nothing is refused.
enum class SheetNoticeKind {
    NotTaken,          // a file named like a sheet, but not exactly so: it is not read
    PartlyTransparent, // a sheet taken holds pixels that are neither opaque nor fully transparent
    RoleFileNotTaken,  // a file named like the role file in another case (KOLORY.JSON): not read
};

struct SheetNotice
{
    QString File; // as the user named it: the folder's path joined with the file's name
    SheetNoticeKind Kind = SheetNoticeKind::NotTaken;
    QString SheetFile;  // NotTaken, RoleFileNotTaken: the file name it stands for, e.g. "korpus.png"
    qsizetype Pixels = 0; // PartlyTransparent: how many such pixels
    QPoint First;         // PartlyTransparent: the first of them, row by row, in pixels
};

// Returns the notice in English for the command line, "FILE: what to know".
QString sheetNoticeText(const SheetNotice &Notice);
// Returns the notice in Polish for the window.
QString sheetNoticeTextPolish(const SheetNotice &Notice);

// Returns the problem in English for the command line, "FILE: what is wrong".
QString sheetProblemText(const SheetProblem &Problem);
// Returns the problem in Polish for the window.
QString sheetProblemTextPolish(const SheetProblem &Problem);

// A sheet is 12 tiles of 32 wide; its height is a whole number of 32-pixel rows, at most this.
inline constexpr int SheetWidth = 384;
inline constexpr int SheetRowHeight = 32;
inline constexpr int MaxSheetHeight = 32768;

// The largest sheet file read, in bytes: the largest sheet, 384 x 32768 pixels of 16-bit RGBA,
// stored without compression, is about 96 MiB.
inline constexpr qint64 MaxSheetFileBytes = 128 * 1024 * 1024;

// Returns the picture of a sheet read from Device, or the rule it broke. FileName only names it
// in the problem. A sheet is a PNG file (the format every pixel editor writes): its structure is
// checked before the PNG reader sees it, every chunk whole and matching its checksum, and the
// declared size before any pixel is decoded, so a file that declares a huge picture is refused
// without allocating it. The image data is then decompressed against what the declared picture
// needs, and no further: data that ends early, does not decompress or goes on past the picture
// refuses the file, after at most the picture's own bytes of decompression work. The picture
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
SheetRead readSheet(QIODevice &Device, const QString &FileName);
SheetRead readSheetFile(const QString &FileName);

// The file names of the four sheets in a folder, in sheet order: korpus.png, twarze.png,
// bron.png, tarcze.png.
QString sheetFileName(int Sheet);

// The pictures found in a folder, by sheet index; a null picture: no such file, the built-in
// sheet stays.
using SheetPictures = std::array<QImage, 4>;

// Reads every one of the four sheet files present in Folder and checks them all. Returns the
// pictures when every file present passed, or the first problem (in sheet order) when any
// failed. Nothing is returned half: one bad file refuses the whole folder. A folder that does
// not exist, or holds none of the four files, is a problem of its own (File the folder).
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
    int Found = 0; // how many of the four files the folder holds
    QList<SheetNotice> Notices;
};
SheetFolderRead readSheetFolder(const QString &Folder);
