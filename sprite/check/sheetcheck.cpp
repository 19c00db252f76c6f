#include "sprite/check/sheetcheck.h"
#include "fileio/filename.h"
#include "fileio/inputfile.h"

#include "sprite/check/pngdecode.h"
#include "sprite/layout/animation.h"
#include "sprite/layout/spritelayout.h"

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

#include <future>
#include <tuple>

using namespace Qt::StringLiterals;

namespace sprite::check {

static_assert(SheetWidth == sprite::layout::FramesPerRow * sprite::layout::TileSize
              && SheetRowHeight == sprite::layout::TileSize);

namespace {

SheetRead refused(const QString &File, Rule What, QStringList Args = {}, int Errno = 0)
{
    SheetRead Read;
    Read.Problem = SheetProblem{What, File, 0, std::move(Args), Errno};
    return Read;
}

// Returns the refusal of a sheet of Size, if it breaks a rule of size; Width is the width its
// kind of sheet must have.
std::optional<SheetRead> sizeRefusal(const QString &File, QSize Size, int Width)
{
    if (Size.width() != Width && Width == SheetWidth)
        return refused(File, Rule::Width, {QString::number(Size.width())});
    if (Size.width() != Width)
        return refused(File, Rule::AnimationWidth, {QString::number(Size.width()), QString::number(Width),
                                                    QString::number(Width / sprite::layout::TileSize)});
    if (Size.height() <= 0 || Size.height() % SheetRowHeight != 0)
        return refused(File, Rule::Height, {QString::number(Size.height())});
    if (Size.height() > MaxSheetHeight)
        return refused(File, Rule::TooTall, {QString::number(Size.height())});
    return std::nullopt;
}

constexpr QByteArrayView PngSignature("\x89PNG\r\n\x1a\n");

// What is wrong with a damaged PNG file: each but None is a rule of its own.
enum class PngFault {
    None,
    BadHeader,
    Truncated,
    Checksum,
    BadData,
    ExtraData,
};

using PngHeader = png::Header;

SheetRead damaged(const QString &File, PngFault Fault)
{
    switch (Fault) {
    case PngFault::None:
    case PngFault::BadHeader:
        break;
    case PngFault::Truncated:
        return refused(File, Rule::Truncated);
    case PngFault::Checksum:
        return refused(File, Rule::Checksum);
    case PngFault::BadData:
        return refused(File, Rule::BadData);
    case PngFault::ExtraData:
        return refused(File, Rule::ExtraData);
    }
    return refused(File, Rule::BadHeader);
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
    Header.Depth = Depth;
    Header.Colour = Colour;
    Header.BitsPerPixel = Channels * Depth;
    Header.Interlaced = Data[12] == 1;
    return PngFault::None;
}

// Checks every chunk after the header (whole, matching its checksum, the file ending with
// IEND) and decompresses the image data, which must come to exactly the declared picture's
// filtered rows. Inflated gets the bytes decompressed: never more than those rows plus one,
// whatever the file holds. Only size-checked headers come here, so the rows fit in memory
// arithmetic.
PngFault checkPngData(QByteArrayView Bytes, const PngHeader &Header, qint64 &Inflated)
{
    const qint64 Needed = png::filteredBytes(Header);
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

SheetRead readSheet(QIODevice &Device, const QString &FileName, int Width)
{
    if (!Device.isOpen() && !Device.open(QIODevice::ReadOnly))
        return refused(FileName, Rule::NotReadable, {Device.errorString()});
    // Read whole, up to one piece past the limit: the structure is checked before decoding.
    if (!Device.isSequential() && Device.size() - Device.pos() > MaxSheetFileBytes)
        return refused(FileName, Rule::FileTooLarge);
    QByteArray Bytes;
    for (;;) {
        const QByteArray Piece = Device.read(1024 * 1024);
        if (Piece.isEmpty() && (!Device.isSequential() || !Device.waitForReadyRead(-1)))
            break;
        Bytes += Piece;
        if (Bytes.size() > MaxSheetFileBytes)
            return refused(FileName, Rule::FileTooLarge);
    }
    if (Bytes.isEmpty())
        return refused(FileName, Rule::Empty);
    if (!Bytes.startsWith(PngSignature))
        return refused(FileName, Rule::NotPng);

    PngHeader Header;
    if (const PngFault Fault = readPngHeader(Bytes, Header); Fault != PngFault::None)
        return damaged(FileName, Fault);
    // The header's size, before a single pixel is decoded: a declared giant is refused here.
    const QSize Declared(int(std::min<quint32>(Header.Width, INT_MAX)), int(std::min<quint32>(Header.Height, INT_MAX)));
    if (std::optional<SheetRead> Refused = sizeRefusal(FileName, Declared, Width))
        return std::move(*Refused);
    // One decode: the image data inflated whole and made the keyed picture. Only when that
    // does not take the file does zlib go through the data again, to name the fault as it
    // always has (and bounded as always by the declared picture).
    png::Decoded Decoded = png::decode(Bytes, Header);
    if (Decoded.Result == png::Decoded::Outcome::Damaged) {
        qint64 Inflated = 0;
        const PngFault Fault = checkPngData(Bytes, Header, Inflated);
        SheetRead Read = damaged(FileName, Fault == PngFault::None ? PngFault::BadData : Fault);
        Read.Inflated = Inflated;
        return Read;
    }
    if (Decoded.Result == png::Decoded::Outcome::NotImage)
        return refused(FileName, Rule::NotImage, {Decoded.Error});
    SheetRead Read;
    Read.Inflated = png::filteredBytes(Header);
    Read.Picture = std::move(Decoded.Picture);
    Read.PartlyTransparent = Decoded.PartlyTransparent;
    Read.FirstPartlyTransparent = Decoded.FirstPartlyTransparent;
    return Read;
}

SheetRead readSheetFile(const QString &FileName, int Width)
{
    const fileio::OpenedInput Input = fileio::openRegularInput(FileName);
    if (Input.Kind != fileio::InputKind::Regular && Input.Kind != fileio::InputKind::Missing)
        return refused(FileName, Rule::NotRegular, {QString::number(int(Input.Kind))});
    if (!Input.File)
        return refused(FileName, Rule::NotReadable, {}, Input.Error ? Input.Error : ENOENT);
    // A file that says it is too large is refused before any of it is read.
    if (Input.File->size() > MaxSheetFileBytes)
        return refused(FileName, Rule::FileTooLarge);
    return readSheet(*Input.File, FileName, Width);
}

QString sheetFileName(int Sheet)
{
    const int Layer = Sheet % sprite::layout::LayerCount;
    const sprite::layout::AnimationInfo &Info
        = sprite::layout::animationInfo(sprite::layout::Animations.at(size_t(Sheet / sprite::layout::LayerCount)));
    const QString Walk = QString::fromUtf16(sprite::layout::BuiltInSheets.at(size_t(Layer)).Name);
    if (Info.Which == sprite::layout::Animation::Walk)
        return Walk + u".png"_s;
    return Walk + u'_' + QString::fromUtf16(Info.SheetSuffix) + u".png"_s;
}

int sheetWidth(int Sheet)
{
    return sprite::layout::animationColumns(sprite::layout::Animations.at(size_t(Sheet / sprite::layout::LayerCount)))
           * sprite::layout::TileSize;
}

SheetSource sheetSource(const SheetPictures &Own, int Sheet)
{
    if (!Own.at(size_t(Sheet)).isNull())
        return SheetSource::Own;
    if (Sheet < sprite::layout::LayerCount || Own.at(size_t(Sheet % sprite::layout::LayerCount)).isNull())
        return SheetSource::BuiltIn;
    return SheetSource::None;
}

namespace {

// Returns the sheet index whose file FileName looks like without being it: the sheet's name in
// any case, alone or with the extension of an image format Qt reads, in any case (KORPUS.PNG,
// Korpus.png, korpus.jpg, korpus), but not the exact file name (korpus.png).
std::optional<int> lookalikeSheet(const QString &FileName, const QList<QByteArray> &Formats)
{
    for (int Sheet = 0; Sheet < sprite::layout::SheetCount; ++Sheet)
        if (FileName == sheetFileName(Sheet))
            return std::nullopt;
    for (int Sheet = 0; Sheet < sprite::layout::SheetCount; ++Sheet) {
        const QString Name = sheetFileName(Sheet).chopped(4); // without ".png"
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
    if (!fileio::isFolder(Folder)) {
        Result.Problem = SheetProblem{Rule::NoFolder, Folder, 0, {}, 0};
        return Result;
    }
    // The files a user may have meant as sheets, named in the notices also when the folder is
    // refused: on a case-sensitive file system KORPUS.PNG is not korpus.png.
    QList<QByteArray> Formats = QImageReader::supportedImageFormats();
    Formats << "png";
    const QString RoleName = QString::fromUtf16(RoleFileName);
    // Listed through fileio: a name that is not UTF-8 is named as its bytes.
    for (const QString &Name : fileio::folderEntries(Folder)) {
        if (!fileio::isRegularFile(Dir.filePath(Name)))
            continue;
        if (const std::optional<int> Sheet = lookalikeSheet(Name, Formats))
            Result.Notices.append(SheetNotice{Notice::NotTaken, Dir.filePath(Name), 0, {sheetFileName(*Sheet)}, 0});
        else if (Name != RoleName && Name.compare(RoleName, Qt::CaseInsensitive) == 0)
            Result.Notices.append(SheetNotice{Notice::RoleFileNotTaken, Dir.filePath(Name), 0, {RoleName}, 0});
    }
    // The files present are read at once, each on a thread of its own: decoding four of the
    // largest sheets one after the other takes most of a second. The results are then taken in
    // sheet order, so the first problem in that order is the one reported, as before. An
    // animation sheet is read only beside its layer's own walk sheet: without one the layer
    // draws the built-in sheets, whose animation frames fit them.
    std::array<std::future<SheetRead>, std::tuple_size_v<SheetPictures>> Reads;
    std::array<bool, std::tuple_size_v<SheetPictures>> Present{};
    for (int Sheet = 0; Sheet < int(Reads.size()); ++Sheet)
        Present[size_t(Sheet)] = fileio::leadsToSomething(Dir.filePath(sheetFileName(Sheet)));
    for (int Sheet = 0; Sheet < int(Reads.size()); ++Sheet) {
        const QString Path = Dir.filePath(sheetFileName(Sheet));
        const int Width = sheetWidth(Sheet);
        if (Present[size_t(Sheet)] && Present[size_t(Sheet % sprite::layout::LayerCount)])
            Reads[size_t(Sheet)] = std::async(std::launch::async, [Path, Width] { return readSheetFile(Path, Width); });
    }
    std::array<bool, sprite::layout::AnimationCount> Lacking{};
    for (int Sheet = 0; Sheet < int(Result.Pictures.size()); ++Sheet) {
        const QString Path = Dir.filePath(sheetFileName(Sheet));
        const int Layer = Sheet % sprite::layout::LayerCount;
        const QString WalkFile = sheetFileName(Layer);
        if (!Reads[size_t(Sheet)].valid()) {
            if (Sheet < sprite::layout::LayerCount)
                continue;
            // Said once an animation, for the first layer found lacking it.
            const int Animation = Sheet / sprite::layout::LayerCount;
            if (Present[size_t(Layer)] && !Lacking[size_t(Animation)]) {
                Lacking[size_t(Animation)] = true;
                Result.Unavailable.append(SheetNotice{
                    Notice::AnimationMissing, Path, 0,
                    {QString::fromLatin1(sprite::layout::AnimationTable[size_t(Sheet / sprite::layout::LayerCount)].Name),
                     WalkFile},
                    0});
            } else if (!Present[size_t(Layer)] && Present[size_t(Sheet)]) {
                Result.Notices.append(SheetNotice{Notice::AnimationNotTaken, Path, 0, {WalkFile}, 0});
            }
            continue;
        }
        if (Sheet < sprite::layout::LayerCount)
            ++Result.Found;
        SheetRead Read = Reads[size_t(Sheet)].get();
        // An animation sheet's rows are its walk sheet's variants, one for one.
        if (!Read.Problem && Sheet >= sprite::layout::LayerCount
            && Read.Picture.height() != Result.Pictures[size_t(Layer)].height())
            Read.Problem = SheetProblem{Rule::AnimationHeight, Path, 0,
                                        {QString::number(Read.Picture.height()),
                                         QString::number(Result.Pictures[size_t(Layer)].height()), WalkFile},
                                        0};
        if (Read.Problem) {
            // The reads still running end before the folder's answer: their results are dropped.
            Result.Pictures = {};
            Result.Unavailable.clear();
            Result.Problem = Read.Problem;
            return Result;
        }
        if (Read.PartlyTransparent > 0)
            Result.Notices.append(SheetNotice{Notice::PartlyTransparent, Path, 0,
                                              {QString::number(Read.PartlyTransparent),
                                               QString::number(Read.FirstPartlyTransparent.x()),
                                               QString::number(Read.FirstPartlyTransparent.y())},
                                              0});
        Result.Pictures[size_t(Sheet)] = std::move(Read.Picture);
    }
    if (Result.Found == 0) {
        Result.Problem = SheetProblem{Rule::NoSheets, Folder, 0, {}, 0};
        return Result;
    }
    const QString RolePath = Dir.filePath(QString::fromUtf16(RoleFileName));
    if (!fileio::nameExists(RolePath))
        return Result;
    const auto refuseRoles = [&](SheetProblem Problem) {
        Result.Pictures = {};
        Result.Unavailable.clear();
        Problem.File = RolePath;
        Result.Problem = std::move(Problem);
        return Result;
    };
    // Only a regular file is opened: a FIFO or a device named so never hangs the check.
    const fileio::OpenedInput Opened = fileio::openRegularInput(RolePath);
    if (!Opened.File && Opened.Kind == fileio::InputKind::Regular)
        return refuseRoles({Rule::RoleNotReadable, {}, 0, {}, Opened.Error});
    if (!Opened.File)
        return refuseRoles({Rule::RoleNotRegular, {}, 0, {QString::number(int(Opened.Kind))}, 0});
    QFile &Roles = *Opened.File;
    // One byte past the limit tells a file that is too large without reading all of it.
    errno = 0;
    const QByteArray Bytes = Roles.read(MaxRoleFileBytes + 1);
    // The read's errno, for the window's words; the file's own words are the command line's.
    const int ReadErrno = errno;
    if (Roles.error() != QFileDevice::NoError)
        return refuseRoles({Rule::RoleNotReadable, {}, 0, {Roles.errorString()}, ReadErrno});
    if (Bytes.size() > MaxRoleFileBytes)
        return refuseRoles({Rule::RoleTooLarge, {}, 0, {}, 0});
    RoleFileRead Read = readRoleFile(Bytes, Result.Pictures);
    if (Read.Problem)
        return refuseRoles(*Read.Problem);
    Result.Roles = std::move(Read.Roles);
    return Result;
}

} // namespace sprite::check
