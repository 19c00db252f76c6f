#include "sprite/roles/sheetroles.h"

#include "sprite/layout/spritelayout.h"

#include <QtEndian>

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace sprite::roles {

namespace {

// The generator's role file: this magic, the width and the height (16 bits each, little
// endian), then per variant row and per role (MaxRoles of them) a flag byte (1: the row paints
// the role; 3: it paints it and the role carries the side's colour) and the base colour's red,
// green and blue, then the codes row by row.
constexpr char Magic[8] = {'T', 'L', 'W', 'R', 'O', 'L', 'E', '1'};
constexpr qsizetype HeaderSize = 8 + 2 + 2;

} // namespace

// CodesAt stays 0 here, so AllCodes must start with the first pixel's code; fromMapFile moves
// CodesAt on afterwards for bytes that begin with a header.
SheetRoles::SheetRoles(Layer Layer, int W, int H, QByteArray AllCodes, std::vector<int> RowBases)
    : Which(Layer), Width(W), Height(H), Codes(std::move(AllCodes)), Bases(std::move(RowBases))
{
}

std::optional<SheetRoles> SheetRoles::fromMapFile(Layer Layer, const QByteArray &Bytes,
                                                  QString *Problem, bool CodesChecked)
{
    return fromMapParts(Layer, Bytes, Bytes, Problem, CodesChecked);
}

qsizetype SheetRoles::headSize(const QByteArray &Bytes)
{
    if (Bytes.size() < HeaderSize)
        return 0;
    const int H = qFromLittleEndian<quint16>(Bytes.constData() + 10);
    return HeaderSize + qsizetype(H / sprite::layout::TileSize) * MaxRoles * 4;
}

std::optional<SheetRoles> SheetRoles::fromMapParts(Layer Layer, const QByteArray &Head, const QByteArray &Bytes,
                                                   QString *Problem, bool CodesChecked)
{
    auto refuse = [Problem](const QString &Why) -> std::optional<SheetRoles> {
        if (Problem)
            *Problem = Why;
        return std::nullopt;
    };
    if (Head.size() < HeaderSize || std::memcmp(Head.constData(), Magic, sizeof Magic) != 0)
        return refuse(u"not a role map"_s);
    const int W = qFromLittleEndian<quint16>(Head.constData() + 8);
    const int H = qFromLittleEndian<quint16>(Head.constData() + 10);
    const int Rows = H / sprite::layout::TileSize;
    const qsizetype BaseBytes = qsizetype(Rows) * MaxRoles * 4;
    if (W <= 0 || H <= 0 || H % sprite::layout::TileSize != 0
        || Bytes.size() != HeaderSize + BaseBytes + qsizetype(W) * H || Head.size() < HeaderSize + BaseBytes)
        return refuse(u"the role map's size does not match its %1 x %2 pixels"_s.arg(W).arg(H));
    const auto *Raw = reinterpret_cast<const unsigned char *>(Head.constData());
    std::vector<int> RowBases(size_t(Rows) * MaxRoles, -1);
    std::vector<std::uint8_t> Masks(size_t(Rows), 0);
    bool AnyTeam = false;
    for (size_t Index = 0; Index < RowBases.size(); ++Index) {
        const unsigned char *Entry = Raw + HeaderSize + 4 * Index;
        if (Entry[0] != 0 && Entry[0] != 1 && Entry[0] != 3)
            return refuse(u"a base colour's flag is not 0, 1 or 3"_s);
        if (Entry[0] != 0)
            RowBases[Index] = Entry[1] << 16 | Entry[2] << 8 | Entry[3];
        if (Entry[0] == 3) {
            Masks[Index / MaxRoles] |= std::uint8_t(1u << (Index % MaxRoles));
            AnyTeam = true;
        }
    }
    const qsizetype CodesAt = HeaderSize + BaseBytes;
    const int Roles = int(roleNames(Layer).size());
    const auto *Codes = reinterpret_cast<const unsigned char *>(Bytes.constData());
    for (qsizetype At = CodesAt; !CodesChecked && At < Bytes.size(); ++At) {
        const std::uint8_t Code = Codes[At];
        if (Code != 0 && (codeRole(Code) >= Roles || codeTone(Code) >= sprite::layout::tonerule::ToneCount))
            return refuse(u"a pixel's code names no role and tone of the layer"_s);
    }
    // Shares the bytes (a slice of them would be a copy): a map made of constant data stays a
    // view of it.
    SheetRoles Map(Layer, W, H, Bytes, std::move(RowBases));
    Map.CodesAt = CodesAt;
    if (AnyTeam)
        Map.TeamMasks = std::move(Masks);
    return Map;
}

QByteArray SheetRoles::toMapFile() const
{
    QByteArray Out(Magic, sizeof Magic);
    char Size[4];
    qToLittleEndian<quint16>(quint16(Width), Size);
    qToLittleEndian<quint16>(quint16(Height), Size + 2);
    Out.append(Size, 4);
    for (size_t Index = 0; Index < Bases.size(); ++Index) {
        const int Value = Bases[Index];
        const bool Team = Value >= 0 && (teamRoles(int(Index / MaxRoles)) >> (Index % MaxRoles) & 1u);
        const char Entry[4] = {char(Value >= 0 ? (Team ? 3 : 1) : 0), char(Value >= 0 ? (Value >> 16) & 0xff : 0),
                               char(Value >= 0 ? (Value >> 8) & 0xff : 0),
                               char(Value >= 0 ? Value & 0xff : 0)};
        Out.append(Entry, 4);
    }
    Out.append(Codes.constData() + CodesAt, Codes.size() - CodesAt);
    return Out;
}

std::optional<Rgb> SheetRoles::base(int Row, int Role) const
{
    // The row's first entry is compared with the size, so in a map of two rows Row 2 is already
    // refused, and an empty map refuses every row.
    if (Row < 0 || Role < 0 || Role >= MaxRoles || size_t(Row) * MaxRoles >= Bases.size())
        return std::nullopt;
    const int Value = Bases[size_t(Row) * MaxRoles + size_t(Role)];
    if (Value < 0)
        return std::nullopt;
    return Rgb{(Value >> 16) & 0xff, (Value >> 8) & 0xff, Value & 0xff};
}

std::uint8_t SheetRoles::teamRoles(int Row) const
{
    return Row >= 0 && size_t(Row) < TeamMasks.size() ? TeamMasks[size_t(Row)] : std::uint8_t(0);
}

Recolours SheetRoles::resolvedFor(int Row, const Recolours &Colours) const
{
    const int Team = sprite::layout::teamRole(Which);
    const std::optional<Rgb> Colour = Team >= 0 ? Colours.colour(Which, Team) : std::nullopt;
    if (!Colour)
        return Colours;
    Recolours Resolved = Colours;
    Resolved.reset(Which, Team);
    const std::uint8_t Mask = teamRoles(Row);
    for (int Role = 0; Role < MaxRoles; ++Role)
        if (Mask >> Role & 1u)
            Resolved.set(Which, Role, *Colour);
    return Resolved;
}

bool makeRecolourTable(Layer Which, const Recolours &Colours, RecolourTable &Table)
{
    Table.fill(0);
    bool Any = false;
    for (const sprite::layout::RoleColour &Each : Colours.list()) {
        if (Each.Where != Which)
            continue;
        Any = true;
        const sprite::layout::tonerule::Ramp Tones = sprite::layout::tonerule::ramp(Each.Colour);
        for (int Tone = 0; Tone < sprite::layout::tonerule::ToneCount; ++Tone) {
            const Rgb C = Tones.t[size_t(Tone)];
            // Never 0: the ramp keeps every tone off pure black, and the pixel is opaque.
            Table[roleCode(Each.Role, Tone)] = 0xff000000u | quint32(C.r) << 16 | quint32(C.g) << 8
                                               | quint32(C.b);
        }
    }
    return Any;
}

namespace {

// Branch-free: role and other pixels alternate too irregularly for a branch to guess.
void recolourRowPlain(const std::uint32_t *In, const std::uint8_t *Codes, const RecolourTable &Table,
                      std::uint32_t *Into, int Width)
{
    for (int X = 0; X < Width; ++X) {
        const std::uint32_t Made = Table[Codes[X]];
        const std::uint32_t Keep = std::uint32_t(0) - std::uint32_t(Made == 0);
        Into[X] = Made | (In[X] & Keep);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALIWOR_RECOLOUR_AVX2 1
// Eight pixels a step: their codes widened to indices, the table's colours gathered, and each
// pixel whose colour came out 0 taken from the source instead. Eight codes of 0 (background,
// or parts without a role) are the common case and need no gather.
__attribute__((target("avx2"))) void recolourRowAvx2(const std::uint32_t *In, const std::uint8_t *Codes,
                                                     const RecolourTable &Table, std::uint32_t *Into,
                                                     int Width)
{
    const auto *Colours = reinterpret_cast<const int *>(Table.data());
    int X = 0;
    for (; X + 8 <= Width; X += 8) {
        const __m128i Eight = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(Codes + X));
        const __m256i Source = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(In + X));
        if (_mm_cvtsi128_si64(Eight) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(Into + X), Source);
            continue;
        }
        const __m256i Made = _mm256_i32gather_epi32(Colours, _mm256_cvtepu8_epi32(Eight), 4);
        const __m256i Keep = _mm256_cmpeq_epi32(Made, _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(Into + X),
                            _mm256_or_si256(Made, _mm256_and_si256(Source, Keep)));
    }
    recolourRowPlain(In + X, Codes + X, Table, Into + X, Width - X);
}
#endif

// The processor's best row recolouring, chosen once.
using RowRecolourer = void (*)(const std::uint32_t *, const std::uint8_t *, const RecolourTable &,
                               std::uint32_t *, int);
RowRecolourer rowRecolourer()
{
#ifdef TALIWOR_RECOLOUR_AVX2
    static const RowRecolourer Chosen = __builtin_cpu_supports("avx2") ? recolourRowAvx2 : recolourRowPlain;
    return Chosen;
#else
    return recolourRowPlain;
#endif
}

} // namespace

void recolourRows(const QImage &Source, const SheetRoles &Map, int Y, int Height,
                  const RecolourTable &Table, QImage &Out)
{
    const int W = Source.width();
    const RowRecolourer Recolour = rowRecolourer();
    if (Out.width() != W || Out.height() != Height || Out.format() != Source.format())
        Out = QImage(W, Height, Source.format());
    for (int Row = 0; Row < Height; ++Row) {
        const auto *In = reinterpret_cast<const std::uint32_t *>(Source.constScanLine(Y + Row));
        const std::uint8_t *Codes = Map.codes() + size_t(Y + Row) * size_t(Map.width());
        Recolour(In, Codes, Table, reinterpret_cast<std::uint32_t *>(Out.scanLine(Row)), W);
    }
}

QImage recolouredSheet(const QImage &Source, const SheetRoles &Map, const Recolours &Colours)
{
    const int Team = sprite::layout::teamRole(Map.layer());
    if (Team >= 0 && Colours.colour(Map.layer(), Team) && Source.size() == QSize(Map.width(), Map.height())) {
        // The team role stands for other roles in each row: each row has its own table.
        const QImage Wide = Source.depth() == 32 ? Source : Source.convertToFormat(QImage::Format_RGB32);
        QImage Out(Wide.size(), Wide.format());
        QImage Band;
        for (int Y = 0; Y + sprite::layout::TileSize <= Wide.height(); Y += sprite::layout::TileSize) {
            RecolourTable Table;
            makeRecolourTable(Map.layer(), Map.resolvedFor(Y / sprite::layout::TileSize, Colours), Table);
            recolourRows(Wide, Map, Y, sprite::layout::TileSize, Table, Band);
            for (int Row = 0; Row < sprite::layout::TileSize; ++Row)
                std::memcpy(Out.scanLine(Y + Row), Band.constScanLine(Row), size_t(Band.bytesPerLine()));
        }
        return Out;
    }
    RecolourTable Table;
    if (!makeRecolourTable(Map.layer(), Colours, Table) || Source.size() != QSize(Map.width(), Map.height()))
        return Source;
    const QImage Wide = Source.depth() == 32 ? Source : Source.convertToFormat(QImage::Format_RGB32);
    QImage Out;
    recolourRows(Wide, Map, 0, Wide.height(), Table, Out);
    return Out;
}

} // namespace sprite::roles
