#pragma once

// The check of a user's own tile sheet: whether an image file can stand in for one of the four
// built-in sheets. Shared by the window's own-sheets command and the --sheets option of both
// programs. Widget-free: it decodes with Qt Gui's image readers and nothing else.

#include <usermessage.h>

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
    Empty,       // the file holds no bytes
    NotImage,    // no image reader takes it, or it does not decode
    Width,       // not exactly 384 pixels wide
    Height,      // not a positive multiple of 32 pixels high
    TooTall,     // more than 32768 pixels high
    NoFolder,    // the folder does not exist or cannot be listed
    NoSheets,    // the folder holds none of the four sheet files
};

// A refused sheet file: which file, which rule, and the size it declared where that is known.
struct SheetProblem
{
    QString File; // as the user named it: the folder's path joined with the sheet's file name
    SheetRule Rule = SheetRule::NotImage;
    int Width = 0;  // declared width in pixels, for the width and height rules
    int Height = 0; // declared height in pixels, for the width and height rules
    QString Detail; // the image reader's own words, for NotImage; may be empty
};

// Something about a folder's files that the user should know although nothing is refused.
enum class SheetNoticeKind {
    NotTaken,          // a file named like a sheet, but not exactly so: it is not read
    PartlyTransparent, // a sheet taken holds pixels that are neither opaque nor fully transparent
};

struct SheetNotice
{
    QString File; // as the user named it: the folder's path joined with the file's name
    SheetNoticeKind Kind = SheetNoticeKind::NotTaken;
    QString SheetFile;  // NotTaken: the sheet file name it stands beside, e.g. "korpus.png"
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

// Returns the picture of a sheet read from Device, or the rule it broke. FileName only names it
// in the problem. The declared size is checked before any pixel is decoded, so a file that
// declares a huge picture is refused without allocating it; decoding is further bounded by an
// allocation limit just above the largest sheet allowed. The picture comes back as RGB32 with
// every fully transparent pixel made pure black (the sheets' transparent key) and every other
// pixel opaque in its own colour, whatever the file's colour format: partial transparency is not
// kept, and the pixels that had it are counted.
struct SheetRead
{
    QImage Picture;                     // null when refused
    std::optional<SheetProblem> Problem; // set when refused
    qsizetype PartlyTransparent = 0;    // pixels with an alpha of 1 to 254, drawn opaque
    QPoint FirstPartlyTransparent;      // the first of them, row by row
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
struct SheetFolderRead
{
    SheetPictures Pictures;
    std::optional<SheetProblem> Problem;
    int Found = 0; // how many of the four files the folder holds
    QList<SheetNotice> Notices;
};
SheetFolderRead readSheetFolder(const QString &Folder);
