#include "sprite/check/sheetcheck.h"
#include "fileio/inputfile.h"

#include "sprite/layout/spritelayout.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include <future>
#include <tuple>

using namespace Qt::StringLiterals;

static_assert(SheetWidth == sprite::layout::FramesPerRow * sprite::layout::TileSize
              && SheetRowHeight == sprite::layout::TileSize);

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

constexpr QByteArrayView PngSignature("\x89PNG\r\n\x1a\n");

// What the header chunk of a PNG file declares.
struct PngHeader
{
    quint32 Width = 0;
    quint32 Height = 0;
    int BitsPerPixel = 0;
    bool Interlaced = false;
};

SheetRead damaged(const QString &File, PngFault Fault)
{
    SheetRead Read = refused(File, SheetRule::Damaged);
    Read.Problem->Fault = Fault;
    return Read;
}

quint32 bigEndian32(QByteArrayView Bytes, qsizetype At)
{
    return qFromBigEndian<quint32>(Bytes.data() + At);
}

// Reads the header chunk that follows the signature. ASSUMPTION: Bytes starts with the signature.
PngFault readPngHeader(QByteArrayView Bytes, PngHeader &Header)
{
    constexpr qsizetype Start = 8, HeaderBytes = 13;
    if (Bytes.size() < Start + 8 + HeaderBytes + 4)
        return PngFault::Truncated;
    if (bigEndian32(Bytes, Start) != HeaderBytes || Bytes.sliced(Start + 4, 4) != "IHDR")
        return PngFault::BadHeader;
    const QByteArrayView Data = Bytes.sliced(Start + 8, HeaderBytes);
    if (crc32(0, reinterpret_cast<const Bytef *>(Bytes.data() + Start + 4), 4 + HeaderBytes)
        != bigEndian32(Bytes, Start + 8 + HeaderBytes))
        return PngFault::Checksum;
    Header.Width = bigEndian32(Data, 0);
    Header.Height = bigEndian32(Data, 4);
    const int Depth = uchar(Data[8]), Colour = uchar(Data[9]);
    const int Channels = Colour == 0 ? 1 : Colour == 2 ? 3 : Colour == 3 ? 1 : Colour == 4 ? 2 : Colour == 6 ? 4 : 0;
    const bool DepthFits = Colour == 0   ? (Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8 || Depth == 16)
                           : Colour == 3 ? (Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8)
                                         : (Depth == 8 || Depth == 16);
    if (Header.Width == 0 || Header.Height == 0 || Header.Width > 0x7FFFFFFFu || Header.Height > 0x7FFFFFFFu
        || Channels == 0 || !DepthFits || Data[10] != 0 || Data[11] != 0 || uchar(Data[12]) > 1)
        return PngFault::BadHeader;
    Header.BitsPerPixel = Channels * Depth;
    Header.Interlaced = Data[12] == 1;
    return PngFault::None;
}

// Returns the bytes of filtered rows that the image data of a picture with Header decompresses
// to: each row's filter byte and its packed pixels, pass by pass when interlaced (Adam7).
qint64 filteredBytes(const PngHeader &Header)
{
    const auto rows = [&](qint64 Width, qint64 Height) {
        if (Width <= 0 || Height <= 0)
            return qint64(0);
        return Height * (1 + (Width * Header.BitsPerPixel + 7) / 8);
    };
    if (!Header.Interlaced)
        return rows(Header.Width, Header.Height);
    struct Pass { int X, Y, StepX, StepY; };
    constexpr Pass Passes[]{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 Total = 0;
    for (const Pass &P : Passes)
        Total += rows((qint64(Header.Width) - P.X + P.StepX - 1) / P.StepX,
                      (qint64(Header.Height) - P.Y + P.StepY - 1) / P.StepY);
    return Total;
}

// Checks every chunk after the header (whole, matching its checksum, the file ending with
// IEND) and decompresses the image data, which must come to exactly the declared picture's
// filtered rows. Inflated gets the bytes decompressed: never more than those rows plus one,
// whatever the file holds. Only size-checked headers come here, so the rows fit in memory
// arithmetic.
PngFault checkPngData(QByteArrayView Bytes, const PngHeader &Header, qint64 &Inflated)
{
    const qint64 Needed = filteredBytes(Header);
    // Any encoder's compressed data is within a small part of its raw size; more is no picture's.
    const qint64 MostCompressed = 2 * Needed + 65536;
    z_stream Stream{};
    if (inflateInit(&Stream) != Z_OK)
        return PngFault::BadData;
    struct End { z_stream &S; ~End() { inflateEnd(&S); } } Ending{Stream};
    std::array<Bytef, 65536> Scratch;
    bool StreamEnded = false, SeenData = false, DataDone = false;
    qint64 Compressed = 0;
    qsizetype At = 8 + 8 + 13 + 4;
    for (;;) {
        if (Bytes.size() - At < 12)
            return PngFault::Truncated;
        const quint32 Length = bigEndian32(Bytes, At);
        if (Length > 0x7FFFFFFFu)
            return PngFault::BadHeader;
        if (Bytes.size() - At - 12 < qsizetype(Length))
            return PngFault::Truncated;
        const QByteArrayView Type = Bytes.sliced(At + 4, 4);
        const QByteArrayView Data = Bytes.sliced(At + 8, Length);
        if (crc32(0, reinterpret_cast<const Bytef *>(Type.data()), 4 + Length)
            != bigEndian32(Bytes, At + 8 + Length))
            return PngFault::Checksum;
        At += 12 + qsizetype(Length);
        if (Type == "IEND")
            break;
        if (Type != "IDAT") {
            // The image data is one run of chunks.
            DataDone = DataDone || SeenData;
            continue;
        }
        if (DataDone || StreamEnded)
            return PngFault::ExtraData;
        SeenData = true;
        Compressed += Length;
        if (Compressed > MostCompressed)
            return PngFault::ExtraData;
        Stream.next_in = const_cast<Bytef *>(reinterpret_cast<const Bytef *>(Data.data()));
        Stream.avail_in = uInt(Length);
        while (Stream.avail_in > 0 && !StreamEnded) {
            // Never more than one byte past the picture's rows.
            Stream.next_out = Scratch.data();
            Stream.avail_out = uInt(std::min<qint64>(qint64(Scratch.size()), Needed + 1 - Inflated));
            const int Result = inflate(&Stream, Z_NO_FLUSH);
            Inflated += qint64(Stream.next_out - Scratch.data());
            if (Inflated > Needed)
                return PngFault::ExtraData;
            if (Result == Z_STREAM_END)
                StreamEnded = true;
            else if (Result != Z_OK && Result != Z_BUF_ERROR)
                return PngFault::BadData;
            else if (Result == Z_BUF_ERROR && Stream.avail_in > 0 && Stream.avail_out > 0)
                return PngFault::BadData;
        }
        if (StreamEnded && Stream.avail_in > 0)
            return PngFault::ExtraData;
    }
    if (!StreamEnded || Inflated != Needed)
        return PngFault::Truncated;
    return PngFault::None;
}

} // namespace

namespace {

// The words of one language for each rule: %1 is the file or folder, %2 the reader's detail in
// parentheses or the size found, %3 the size required.
struct ProblemWords
{
    const char16_t *NotReadable, *NotRegular, *Empty, *FileTooLarge, *NotPng, *Damaged, *NotImage,
        *Width, *Height, *TooTall, *NoFolder, *NoSheets;
    // What a damaged PNG file has wrong, by PngFault.
    std::array<const char16_t *, 6> Faults;
};

constexpr ProblemWords English{
    .NotReadable = u"%1: cannot be opened%2",
    .NotRegular = u"%1: is %2, not an image file",
    .Empty = u"%1: the file is empty",
    .FileTooLarge = u"%1: the file is larger than %2 MiB; no sheet needs that many bytes",
    .NotPng = u"%1: not a PNG image; a sheet is a PNG file",
    .Damaged = u"%1: a damaged PNG file: %2",
    .NotImage = u"%1: not a readable image%2",
    .Width = u"%1: the sheet is %2 pixels wide; a sheet must be exactly %3 pixels wide (12 tiles of 32)",
    .Height = u"%1: the sheet is %2 pixels high; the height must be a positive multiple of %3",
    .TooTall = u"%1: the sheet is %2 pixels high; the height must be at most %3",
    .NoFolder = u"%1: no such folder",
    .NoSheets = u"%1: the folder holds none of korpus.png, twarze.png, bron.png, tarcze.png",
    .Faults = {u"", u"its header is not valid", u"it ends before its picture is complete",
               u"a chunk does not match its checksum", u"its image data does not decompress",
               u"it holds more image data than its picture needs"},
};

// Sizes in "px", which needs no plural form after a number.
constexpr ProblemWords Polish{
    .NotReadable = u"Nie można otworzyć pliku %1%2",
    .NotRegular = u"%1 to %2, a nie plik obrazu",
    .Empty = u"Plik %1 jest pusty",
    .FileTooLarge = u"Plik %1 jest większy niż %2 MiB; żaden arkusz nie potrzebuje tylu bajtów",
    .NotPng = u"Plik %1 nie jest obrazem PNG; arkusz to plik PNG",
    .Damaged = u"Plik PNG %1 jest uszkodzony: %2",
    .NotImage = u"Plik %1 nie jest czytelnym obrazem%2",
    .Width = u"Arkusz %1 ma szerokość %2 px; arkusz musi mieć dokładnie %3 px szerokości (12 kafelków po 32 px)",
    .Height = u"Arkusz %1 ma wysokość %2 px; wysokość musi być dodatnią wielokrotnością %3 px",
    .TooTall = u"Arkusz %1 ma wysokość %2 px; wysokość może wynosić najwyżej %3 px",
    .NoFolder = u"Folder %1 nie istnieje",
    .NoSheets = u"Folder %1 nie zawiera żadnego z plików korpus.png, twarze.png, bron.png, tarcze.png",
    .Faults = {u"", u"jego nagłówek jest niepoprawny", u"kończy się, zanim obraz jest kompletny",
               u"fragment pliku nie zgadza się ze swoją sumą kontrolną",
               u"jego danych obrazu nie da się rozpakować",
               u"zawiera więcej danych obrazu, niż wymaga jego obraz"},
};

// The words of one language for each notice: %1 is the file, %2 the sheet file it stands beside
// or the number of pixels, %3 and %4 the first pixel's column and row. Counts are written after
// a colon, which needs no plural form in either language.
struct NoticeWords
{
    const char16_t *NotTaken, *PartlyTransparent, *RoleFileNotTaken;
};

constexpr NoticeWords EnglishNotices{
    .NotTaken = u"%1: not taken; a sheet is read only from a file named exactly %2",
    .PartlyTransparent = u"%1: partly transparent pixels, drawn opaque: %2 (the first at x %3, y %4)",
    .RoleFileNotTaken = u"%1: not taken; the colour roles are read only from a file named exactly %2",
};

constexpr NoticeWords PolishNotices{
    .NotTaken = u"Plik %1 pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie %2",
    .PartlyTransparent = u"Arkusz %1 ma piksele częściowo przezroczyste, rysowane jako nieprzezroczyste; "
                         "ich liczba: %2 (pierwszy: x %3, y %4)",
    .RoleFileNotTaken = u"Plik %1 pominięto: role kolorów są wczytywane tylko z pliku o nazwie dokładnie %2",
};

QString noticeText(const SheetNotice &N, const NoticeWords &Words)
{
    switch (N.Kind) {
    case SheetNoticeKind::NotTaken:
        return QString::fromUtf16(Words.NotTaken).arg(N.File, N.SheetFile);
    case SheetNoticeKind::RoleFileNotTaken:
        return QString::fromUtf16(Words.RoleFileNotTaken).arg(N.File, N.SheetFile);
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
    case SheetRule::NotRegular:
        return text(Words.NotRegular)
            .arg(P.File, &Words == &Polish ? fileio::inputKindTextPolish(P.Kind) : fileio::inputKindText(P.Kind));
    case SheetRule::Empty:
        return text(Words.Empty).arg(P.File);
    case SheetRule::FileTooLarge:
        return text(Words.FileTooLarge).arg(P.File).arg(MaxSheetFileBytes / (1024 * 1024));
    case SheetRule::NotPng:
        return text(Words.NotPng).arg(P.File);
    case SheetRule::Damaged:
        return text(Words.Damaged).arg(P.File, text(Words.Faults.at(size_t(P.Fault))));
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
    case SheetRule::RoleFile:
        return P.Detail;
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
    return P.Rule == SheetRule::RoleFile ? P.Detail : problemText(P, English);
}

QString sheetProblemTextPolish(const SheetProblem &P)
{
    return P.Rule == SheetRule::RoleFile ? P.DetailPolish : problemText(P, Polish);
}

SheetRead readSheet(QIODevice &Device, const QString &FileName)
{
    if (!Device.isOpen() && !Device.open(QIODevice::ReadOnly))
        return refused(FileName, SheetRule::NotReadable, {}, Device.errorString());
    // Read whole, up to one piece past the limit: the structure is checked before decoding.
    if (!Device.isSequential() && Device.size() - Device.pos() > MaxSheetFileBytes)
        return refused(FileName, SheetRule::FileTooLarge);
    QByteArray Bytes;
    for (;;) {
        const QByteArray Piece = Device.read(1024 * 1024);
        if (Piece.isEmpty() && (!Device.isSequential() || !Device.waitForReadyRead(-1)))
            break;
        Bytes += Piece;
        if (Bytes.size() > MaxSheetFileBytes)
            return refused(FileName, SheetRule::FileTooLarge);
    }
    if (Bytes.isEmpty())
        return refused(FileName, SheetRule::Empty);
    if (!Bytes.startsWith(PngSignature))
        return refused(FileName, SheetRule::NotPng);

    PngHeader Header;
    if (const PngFault Fault = readPngHeader(Bytes, Header); Fault != PngFault::None)
        return damaged(FileName, Fault);
    // The header's size, before a single pixel is decoded: a declared giant is refused here.
    const QSize Declared(int(std::min<quint32>(Header.Width, INT_MAX)), int(std::min<quint32>(Header.Height, INT_MAX)));
    if (const auto Rule = brokenSizeRule(Declared))
        return refused(FileName, *Rule, Declared);
    qint64 Inflated = 0;
    if (const PngFault Fault = checkPngData(Bytes, Header, Inflated); Fault != PngFault::None) {
        SheetRead Read = damaged(FileName, Fault);
        Read.Inflated = Inflated;
        return Read;
    }

    const AllocationLimit Limit(AllocationLimitMiB);
    QBuffer Checked(&Bytes);
    Checked.open(QIODevice::ReadOnly);
    QImageReader Reader(&Checked, "png");
    Reader.setAutoTransform(false);
    const QImage Decoded = Reader.read();
    if (Decoded.isNull())
        return refused(FileName, SheetRule::NotImage, {}, Reader.errorString());
    // What the reader made must be the picture the header declared.
    if (Decoded.size() != Declared)
        return damaged(FileName, PngFault::BadHeader);
    SheetRead Read;
    Read.Inflated = Inflated;
    Read.Picture = keyedPicture(Decoded, Read);
    if (Read.Picture.isNull())
        return refused(FileName, SheetRule::NotImage);
    return Read;
}

SheetRead readSheetFile(const QString &FileName)
{
    const fileio::OpenedInput Input = fileio::openRegularInput(FileName);
    if (Input.Kind != fileio::InputKind::Regular && Input.Kind != fileio::InputKind::Missing) {
        SheetRead Read = refused(FileName, SheetRule::NotRegular);
        Read.Problem->Kind = Input.Kind;
        return Read;
    }
    if (!Input.File)
        return refused(FileName, SheetRule::NotReadable, {},
                       QString::fromLocal8Bit(std::strerror(Input.Error ? Input.Error : ENOENT)));
    // A file that says it is too large is refused before any of it is read.
    if (Input.File->size() > MaxSheetFileBytes)
        return refused(FileName, SheetRule::FileTooLarge);
    return readSheet(*Input.File, FileName);
}

QString sheetFileName(int Sheet)
{
    return QString::fromUtf16(sprite::layout::BuiltInSheets.at(size_t(Sheet)).Name) + u".png"_s;
}

namespace {

// Returns the sheet index whose file FileName looks like without being it: the sheet's name in
// any case, alone or with the extension of an image format Qt reads, in any case (KORPUS.PNG,
// Korpus.png, korpus.jpg, korpus), but not the exact file name (korpus.png).
std::optional<int> lookalikeSheet(const QString &FileName, const QList<QByteArray> &Formats)
{
    for (int Sheet = 0; Sheet < int(sprite::layout::BuiltInSheets.size()); ++Sheet) {
        if (FileName == sheetFileName(Sheet))
            return std::nullopt;
        const QString Name = QString::fromUtf16(sprite::layout::BuiltInSheets.at(size_t(Sheet)).Name);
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
    const QString RoleName = QString::fromUtf16(RoleFileName);
    for (const QString &Name : Dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (const std::optional<int> Sheet = lookalikeSheet(Name, Formats))
            Result.Notices.append(SheetNotice{Dir.filePath(Name), SheetNoticeKind::NotTaken,
                                              sheetFileName(*Sheet), 0, {}});
        else if (Name != RoleName && Name.compare(RoleName, Qt::CaseInsensitive) == 0)
            Result.Notices.append(SheetNotice{Dir.filePath(Name), SheetNoticeKind::RoleFileNotTaken, RoleName, 0, {}});
    }
    // The files present are read at once, each on a thread of its own: decoding four of the
    // largest sheets one after the other takes most of a second. The results are then taken in
    // sheet order, so the first problem in that order is the one reported, as before.
    std::array<std::future<SheetRead>, std::tuple_size_v<SheetPictures>> Reads;
    for (int Sheet = 0; Sheet < int(Reads.size()); ++Sheet) {
        const QString Path = Dir.filePath(sheetFileName(Sheet));
        if (QFileInfo::exists(Path))
            Reads[size_t(Sheet)] = std::async(std::launch::async, [Path] { return readSheetFile(Path); });
    }
    for (int Sheet = 0; Sheet < int(Result.Pictures.size()); ++Sheet) {
        const QString Path = Dir.filePath(sheetFileName(Sheet));
        if (!Reads[size_t(Sheet)].valid())
            continue;
        ++Result.Found;
        SheetRead Read = Reads[size_t(Sheet)].get();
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
    if (Result.Found == 0) {
        Result.Problem = SheetProblem{Folder, SheetRule::NoSheets, 0, 0, {}};
        return Result;
    }
    const QString RolePath = Dir.filePath(QString::fromUtf16(RoleFileName));
    if (!QFileInfo::exists(RolePath) && !QFileInfo(RolePath).isSymLink())
        return Result;
    const auto refuseRoles = [&](const RoleFileProblem &Problem) {
        Result.Pictures = {};
        SheetProblem Refused;
        Refused.File = RolePath;
        Refused.Rule = SheetRule::RoleFile;
        Refused.Detail = roleFileProblemText(RolePath, Problem);
        Refused.DetailPolish = roleFileProblemTextPolish(RolePath, Problem);
        Result.Problem = Refused;
        return Result;
    };
    // Only a regular file is opened: a FIFO or a device named so never hangs the check.
    const fileio::OpenedInput Opened = fileio::openRegularInput(RolePath);
    if (!Opened.File)
        return refuseRoles({RoleFileRule::NotReadable, {}, {},
                            Opened.Kind == fileio::InputKind::Regular ? QString::fromLocal8Bit(std::strerror(Opened.Error))
                                                                      : fileio::inputKindText(Opened.Kind),
                            0});
    QFile &Roles = *Opened.File;
    // One byte past the limit tells a file that is too large without reading all of it.
    const QByteArray Bytes = Roles.read(MaxRoleFileBytes + 1);
    if (Roles.error() != QFileDevice::NoError)
        return refuseRoles({RoleFileRule::NotReadable, {}, {}, Roles.errorString(), 0});
    if (Bytes.size() > MaxRoleFileBytes)
        return refuseRoles({RoleFileRule::TooLarge, {}, {}, {}, 0});
    RoleFileRead Read = readRoleFile(Bytes, Result.Pictures);
    if (Read.Problem)
        return refuseRoles(*Read.Problem);
    Result.Roles = std::move(Read.Roles);
    return Result;
}
