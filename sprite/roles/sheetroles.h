#pragma once

// Which colour role and which tone every pixel of a sheet has, and the recolouring of sheet
// pixels by it. A built-in sheet's map is written by the sheet generator, which knows for each
// pixel the material and tone it painted, and embedded with the sheets; an own sheet's map is
// made from its role file.

#include "sprite/layout/roles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sprite::roles {

// The layout library's vocabulary, which every map and recolour speaks.
using sprite::layout::Layer;
using sprite::layout::MaxRoles;
using sprite::layout::Recolours;
using sprite::layout::Rgb;

// The code of a pixel in a role map: 0 for a pixel of no role (the background, the near-black
// outline), otherwise the role's index plus one, times 8, plus the tone.
constexpr std::uint8_t roleCode(int Role, int Tone) { return std::uint8_t(((Role + 1) << 3) | Tone); }
constexpr int codeRole(std::uint8_t Code) { return (Code >> 3) - 1; }
constexpr int codeTone(std::uint8_t Code) { return Code & 7; }

class SheetRoles
{
public:
    SheetRoles() = default;
    // Codes: Width x Height codes, row by row. Bases: per variant row (Height / 32 of them),
    // MaxRoles colours 0xRRGGBB, -1 where the row paints no such role.
    SheetRoles(Layer Which, int Width, int Height, QByteArray Codes, std::vector<int> Bases);

    // Returns the map of the generator's role file Bytes for a sheet of layer Which, or nothing
    // with *Problem saying what is wrong. The map shares Bytes: the codes are not copied, and
    // constant data that outlives the map (QByteArray::fromRawData) stays a view. With
    // CodesChecked (a map whose every code was checked when it was made, as sheetbake checks the
    // embedded ones at build time) the codes are not read here, so a map of constant data costs
    // nothing until it is drawn from.
    static std::optional<SheetRoles> fromMapFile(Layer Which, const QByteArray &Bytes,
                                                 QString *Problem, bool CodesChecked = false);
    // The same, with the header and base colours read from Head, a copy of the start of Bytes
    // kept elsewhere (at least up to where the codes begin), so that making the map reads
    // nothing of Bytes itself: embedded maps whose copies lie together are made at start without
    // bringing each large map's first pages into memory.
    static std::optional<SheetRoles> fromMapParts(Layer Which, const QByteArray &Head, const QByteArray &Bytes,
                                                  QString *Problem, bool CodesChecked = false);
    // Returns how many bytes of a role file come before its codes: its header and base colours.
    static qsizetype headSize(const QByteArray &Bytes);
    // Returns the generator's role file of this map.
    QByteArray toMapFile() const;

    Layer layer() const { return Which; }
    int width() const { return Width; }
    int height() const { return Height; }
    bool isNull() const { return Width == 0; }
    const std::uint8_t *codes() const
    {
        return reinterpret_cast<const std::uint8_t *>(Codes.constData()) + CodesAt;
    }
    std::uint8_t code(int X, int Y) const { return codes()[size_t(Y) * size_t(Width) + size_t(X)]; }

    // Returns the base colour of Role in variant row Row, or nothing where the row paints no
    // such role (or Row names no row of the map).
    std::optional<Rgb> base(int Row, int Role) const;

    // Returns the roles of variant row Row that carry the side's colour, one bit per role index
    // (bit Role); 0 where the row declares none (or Row names no row of the map).
    std::uint8_t teamRoles(int Row) const;
    // Declares the team roles of every row: Masks holds one mask per variant row, as teamRoles
    // returns it. ASSUMPTION: each bit names a role the row paints.
    void setTeamRoles(std::vector<std::uint8_t> Masks) { TeamMasks = std::move(Masks); }

    // Returns Colours with the team role of the map's layer, when it is recoloured, laid over
    // the team roles of variant row Row (a team colour wins over a role's own recolour) and
    // itself taken out: the recolours that draw row Row.
    Recolours resolvedFor(int Row, const Recolours &Colours) const;

private:
    Layer Which = Layer::Body;
    int Width = 0;
    int Height = 0;
    QByteArray Codes;
    qsizetype CodesAt = 0; // where the codes start in Codes: a role file holds a header first
    std::vector<int> Bases;
    std::vector<std::uint8_t> TeamMasks; // per variant row; empty: no row declares team roles
};

// For each code, the premultiplied opaque ARGB32 pixel that a recoloured role's tone takes, or
// 0 where the pixel keeps its colour.
using RecolourTable = std::array<std::uint32_t, 256>;

// Fills Table for the recolours of layer Which and returns whether any role of it is
// recoloured. Each recoloured role's tones come from the tone rule's ramp of its new colour.
bool makeRecolourTable(Layer Which, const Recolours &Colours, RecolourTable &Table);

// Writes into Out the Height pixel rows of Source from row Y on, each pixel with a recoloured
// code taking the table's colour and every other pixel copied. Source is 32 bits a pixel
// (ARGB32 premultiplied or RGB32) and as large as Map; Out becomes Source.width() x Height in
// Source's format, reusing its pixels when it already has that size.
// ASSUMPTION: 0 <= Y and Y + Height <= Map.height().
void recolourRows(const QImage &Source, const SheetRoles &Map, int Y, int Height,
                  const RecolourTable &Table, QImage &Out);

// Returns Source with the recolours of the map's layer applied to every row; Source itself
// (shared, not copied) when none of its roles is recoloured. Source may be of any format; a
// recoloured copy is 32 bits a pixel.
QImage recolouredSheet(const QImage &Source, const SheetRoles &Map, const Recolours &Colours);

} // namespace sprite::roles
