#include "sheetcheck.h"

#include <spritelayout.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

static_assert(SheetWidth == spritelayout::FramesPerRow * spritelayout::TileSize
              && SheetRowHeight == spritelayout::TileSize);

namespace {

// The largest sheet allowed decodes to 384 x 32768 pixels; a 16-bit file arrives as 8 bytes a
// pixel, 96 MiB. Decoding is refused above that, for the readers that cannot tell the size
// before decoding.
constexpr int AllocationLimitMiB = 100;

// Sets the image readers' allocation limit for as long as it lives, then puts the old one back.
class AllocationLimit
{
public:
    explicit AllocationLimit(int MiB) : Old(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(MiB);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(Old); }
    AllocationLimit(const AllocationLimit &) = delete;
    AllocationLimit &operator=(const AllocationLimit &) = delete;

private:
    int Old;
};

SheetRead refused(const QString &File, SheetRule Rule, QSize Size = {}, const QString &Detail = {})
{
    SheetRead Read;
    Read.Problem = SheetProblem{File, Rule, Size.width(), Size.height(), Detail};
    return Read;
}

// Returns the rule that a sheet of Size breaks, if any.
std::optional<SheetRule> brokenSizeRule(QSize Size)
{
    if (Size.width() != SheetWidth)
        return SheetRule::Width;
    if (Size.height() <= 0 || Size.height() % SheetRowHeight != 0)
        return SheetRule::Height;
    if (Size.height() > MaxSheetHeight)
        return SheetRule::TooTall;
    return std::nullopt;
}

// Returns Decoded as an opaque RGB32 picture in which pure black stands for every fully
// transparent pixel; partial transparency is not kept, a pixel is either drawn or not. Counts
// the pixels that had it into Read.
QImage keyedPicture(const QImage &Decoded, SheetRead &Read)
{
    const QImage Straight = Decoded.convertToFormat(QImage::Format_ARGB32);
    QImage Keyed(Straight.size(), QImage::Format_RGB32);
    if (Straight.isNull() || Keyed.isNull())
        return {};
    for (int Row = 0; Row < Keyed.height(); ++Row) {
        const auto *In = reinterpret_cast<const QRgb *>(Straight.constScanLine(Row));
        auto *Out = reinterpret_cast<QRgb *>(Keyed.scanLine(Row));
        for (int Column = 0; Column < Keyed.width(); ++Column) {
            const int Alpha = qAlpha(In[Column]);
            Out[Column] = Alpha == 0 ? 0xFF000000u : In[Column] | 0xFF000000u;
            if (Alpha != 0 && Alpha != 255 && Read.PartlyTransparent++ == 0)
                Read.FirstPartlyTransparent = QPoint(Column, Row);
        }
    }
    return Keyed;
}

} // namespace

namespace {

// The words of one language for each rule: %1 is the file or folder, %2 the reader's detail in
// parentheses or the size found, %3 the size required.
struct ProblemWords
{
    const char16_t *NotReadable, *Empty, *NotImage, *Width, *Height, *TooTall, *NoFolder, *NoSheets;
};

constexpr ProblemWords English{
    .NotReadable = u"%1: cannot be opened%2",
    .Empty = u"%1: the file is empty",
    .NotImage = u"%1: not a readable image%2",
    .Width = u"%1: the sheet is %2 pixels wide; a sheet must be exactly %3 pixels wide (12 tiles of 32)",
    .Height = u"%1: the sheet is %2 pixels high; the height must be a positive multiple of %3",
    .TooTall = u"%1: the sheet is %2 pixels high; the height must be at most %3",
    .NoFolder = u"%1: no such folder",
    .NoSheets = u"%1: the folder holds none of korpus.png, twarze.png, bron.png, tarcze.png",
};

// Sizes in "px", which needs no plural form after a number.
constexpr ProblemWords Polish{
    .NotReadable = u"Nie można otworzyć pliku %1%2",
    .Empty = u"Plik %1 jest pusty",
    .NotImage = u"Plik %1 nie jest czytelnym obrazem%2",
    .Width = u"Arkusz %1 ma szerokość %2 px; arkusz musi mieć dokładnie %3 px szerokości (12 kafelków po 32 px)",
    .Height = u"Arkusz %1 ma wysokość %2 px; wysokość musi być dodatnią wielokrotnością %3 px",
    .TooTall = u"Arkusz %1 ma wysokość %2 px; wysokość może wynosić najwyżej %3 px",
    .NoFolder = u"Folder %1 nie istnieje",
    .NoSheets = u"Folder %1 nie zawiera żadnego z plików korpus.png, twarze.png, bron.png, tarcze.png",
};

// The words of one language for each notice: %1 is the file, %2 the sheet file it stands beside
// or the number of pixels, %3 and %4 the first pixel's column and row. Counts are written after
// a colon, which needs no plural form in either language.
struct NoticeWords
{
    const char16_t *NotTaken, *PartlyTransparent;
};

constexpr NoticeWords EnglishNotices{
    .NotTaken = u"%1: not taken; a sheet is read only from a file named exactly %2",
    .PartlyTransparent = u"%1: partly transparent pixels, drawn opaque: %2 (the first at x %3, y %4)",
};

constexpr NoticeWords PolishNotices{
    .NotTaken = u"Plik %1 pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie %2",
    .PartlyTransparent = u"Arkusz %1 ma piksele częściowo przezroczyste, rysowane jako nieprzezroczyste; "
                         "ich liczba: %2 (pierwszy: x %3, y %4)",
};

QString noticeText(const SheetNotice &N, const NoticeWords &Words)
{
    switch (N.Kind) {
    case SheetNoticeKind::NotTaken:
        return QString::fromUtf16(Words.NotTaken).arg(N.File, N.SheetFile);
    case SheetNoticeKind::PartlyTransparent:
        return QString::fromUtf16(Words.PartlyTransparent).arg(N.File).arg(N.Pixels).arg(N.First.x()).arg(N.First.y());
    }
    return N.File;
}

QString problemText(const SheetProblem &P, const ProblemWords &Words)
{
    const QString Detail = P.Detail.isEmpty() ? QString() : u" ("_s + P.Detail + u')';
    const auto text = [](const char16_t *Template) { return QString::fromUtf16(Template); };
    switch (P.Rule) {
    case SheetRule::NotReadable:
        return text(Words.NotReadable).arg(P.File, Detail);
    case SheetRule::Empty:
        return text(Words.Empty).arg(P.File);
    case SheetRule::NotImage:
        return text(Words.NotImage).arg(P.File, Detail);
    case SheetRule::Width:
        return text(Words.Width).arg(P.File).arg(P.Width).arg(SheetWidth);
    case SheetRule::Height:
        return text(Words.Height).arg(P.File).arg(P.Height).arg(SheetRowHeight);
    case SheetRule::TooTall:
        return text(Words.TooTall).arg(P.File).arg(P.Height).arg(MaxSheetHeight);
    case SheetRule::NoFolder:
        return text(Words.NoFolder).arg(P.File);
    case SheetRule::NoSheets:
        return text(Words.NoSheets).arg(P.File);
    }
    return P.File;
}

} // namespace

QString sheetNoticeText(const SheetNotice &Notice)
{
    return noticeText(Notice, EnglishNotices);
}

QString sheetNoticeTextPolish(const SheetNotice &Notice)
{
    return noticeText(Notice, PolishNotices);
}

QString sheetProblemText(const SheetProblem &P)
{
    return problemText(P, English);
}

QString sheetProblemTextPolish(const SheetProblem &P)
{
    return problemText(P, Polish);
}

SheetRead readSheet(QIODevice &Device, const QString &FileName)
{
    if (!Device.isOpen() && !Device.open(QIODevice::ReadOnly))
        return refused(FileName, SheetRule::NotReadable, {}, Device.errorString());
    if (Device.isSequential() ? Device.peek(1).isEmpty() : Device.size() == 0)
        return refused(FileName, SheetRule::Empty);

    const AllocationLimit Limit(AllocationLimitMiB);
    QImageReader Reader(&Device);
    // Only the bytes decide what the file is: its name says .png, but any format Qt reads will do.
    Reader.setDecideFormatFromContent(true);
    Reader.setAutoTransform(false);
    if (!Reader.canRead())
        return refused(FileName, SheetRule::NotImage);
    // The header's size, before a single pixel is decoded: a declared giant is refused here.
    const QSize Declared = Reader.size();
    if (Declared.isValid())
        if (const auto Rule = brokenSizeRule(Declared))
            return refused(FileName, *Rule, Declared);

    const QImage Decoded = Reader.read();
    if (Decoded.isNull())
        return refused(FileName, SheetRule::NotImage, {}, Reader.errorString());
    // The decoded size rules, for readers that declare none or declare another.
    if (const auto Rule = brokenSizeRule(Decoded.size()))
        return refused(FileName, *Rule, Decoded.size());
    SheetRead Read;
    Read.Picture = keyedPicture(Decoded, Read);
    if (Read.Picture.isNull())
        return refused(FileName, SheetRule::NotImage);
    return Read;
}

SheetRead readSheetFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return refused(FileName, SheetRule::NotReadable, {}, File.errorString());
    return readSheet(File, FileName);
}

QString sheetFileName(int Sheet)
{
    return QString::fromUtf16(spritelayout::BuiltInSheets.at(size_t(Sheet)).Name) + u".png"_s;
}

namespace {

// Returns the sheet index whose file FileName looks like without being it: the sheet's name in
// any case, alone or with the extension of an image format Qt reads, in any case (KORPUS.PNG,
// Korpus.png, korpus.jpg, korpus), but not the exact file name (korpus.png).
std::optional<int> lookalikeSheet(const QString &FileName, const QList<QByteArray> &Formats)
{
    for (int Sheet = 0; Sheet < int(spritelayout::BuiltInSheets.size()); ++Sheet) {
        if (FileName == sheetFileName(Sheet))
            return std::nullopt;
        const QString Name = QString::fromUtf16(spritelayout::BuiltInSheets.at(size_t(Sheet)).Name);
        if (!FileName.startsWith(Name, Qt::CaseInsensitive))
            continue;
        const QStringView Rest = QStringView(FileName).sliced(Name.size());
        if (Rest.isEmpty())
            return Sheet;
        if (Rest.startsWith(u'.') && Formats.contains(Rest.sliced(1).toString().toLower().toLatin1()))
            return Sheet;
    }
    return std::nullopt;
}

} // namespace

SheetFolderRead readSheetFolder(const QString &Folder)
{
    SheetFolderRead Result;
    const QDir Dir(Folder);
    if (!QFileInfo(Folder).isDir()) {
        Result.Problem = SheetProblem{Folder, SheetRule::NoFolder, 0, 0, {}};
        return Result;
    }
    // The files a user may have meant as sheets, named in the notices also when the folder is
    // refused: on a case-sensitive file system KORPUS.PNG is not korpus.png.
    QList<QByteArray> Formats = QImageReader::supportedImageFormats();
    Formats << "png";
    for (const QString &Name : Dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (const std::optional<int> Sheet = lookalikeSheet(Name, Formats))
            Result.Notices.append(SheetNotice{Dir.filePath(Name), SheetNoticeKind::NotTaken,
                                              sheetFileName(*Sheet), 0, {}});
    for (int Sheet = 0; Sheet < int(Result.Pictures.size()); ++Sheet) {
        const QString Path = Dir.filePath(sheetFileName(Sheet));
        if (!QFileInfo::exists(Path))
            continue;
        ++Result.Found;
        SheetRead Read = readSheetFile(Path);
        if (Read.Problem) {
            Result.Pictures = {};
            Result.Problem = Read.Problem;
            return Result;
        }
        if (Read.PartlyTransparent > 0)
            Result.Notices.append(SheetNotice{Path, SheetNoticeKind::PartlyTransparent, {},
                                              Read.PartlyTransparent, Read.FirstPartlyTransparent});
        Result.Pictures[size_t(Sheet)] = std::move(Read.Picture);
    }
    if (Result.Found == 0)
        Result.Problem = SheetProblem{Folder, SheetRule::NoSheets, 0, 0, {}};
    return Result;
}
