#pragma once

// The colour roles of the four layers and a figure's recolours. A role is one part of a layer
// that the sheet generator paints with one material (the tunic, the hair, the shield's field);
// its names are part of the list file and the role files, so they never change. A recolour
// gives a role of a layer a new base colour, from which the tone rule makes the role's tones.

#include "sprite/layout/tonerule.h"

#include "sprite/layout/spritelayout.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <span>

namespace sprite::layout {

using tonerule::Rgb;

// A layer has at most this many roles.
inline constexpr int MaxRoles = 8;

// The roles' indices in roleNames, for the painters that register the materials.
// Team is no part a painter paints: a recolour of it recolours the roles that the variant drawn
// declares as carrying the side's colour (SheetRoles::teamRoles), over their own recolours.
namespace body { enum : int { Main, Under, Legs, Boots, Gloves, Leather, Metal, Team }; }
namespace face { enum : int { Skin, Hair, Eyes, Band }; }
namespace weapon { enum : int { Metal, Grip, Accent }; }
namespace shield { enum : int { Field, Charge, Rim, Back, Strap, Team }; }

// Returns the index of the team role of Which (body::Team, shield::Team), or -1 for a layer
// without one.
int teamRole(Layer Which);

// Returns the name of Which as the list tokens write it: body, face, weapon, shield.
QString layerName(Layer Which);
// Returns the layer named Name, or nothing.
std::optional<Layer> layerNamed(QStringView Name);

// Returns the role names of Which, in their fixed order (the order of the tokens).
std::span<const char16_t *const> roleNames(Layer Which);
// Returns the index of role Name of Which in roleNames(Which), or -1.
int roleIndex(Layer Which, QStringView Name);

// Returns "#rrggbb", lower case.
QString colourText(Rgb Colour);
// Returns the colour of exactly "#rrggbb" (hex digits of either case), or nothing.
std::optional<Rgb> colourFromText(QStringView Text);

// One recoloured role: the layer, the role's index in roleNames and the new base colour.
struct RoleColour {
    Layer Where = Layer::Body;
    int Role = 0;
    Rgb Colour;
    friend bool operator==(const RoleColour &, const RoleColour &) = default;
};

// Returns the token "layer.role=#rrggbb" of One.
QString tokenText(const RoleColour &One);

// Why a token was refused.
enum class TokenProblem { Form, Layer, Role, Colour, Twice };

// Returns what is wrong with Token, in English, for the list reader and the command line, e.g.
// "'body.cape=#a02828': the body has no role 'cape' (main, under, legs, boots, gloves, leather,
// metal)".
QString tokenProblemText(QStringView Token, TokenProblem Problem);

// Returns the recolour of Token, "layer.role=#rrggbb": a known layer, one of its roles and a
// colour of exactly # and six hex digits. Otherwise nothing, and *Problem (when given) says what
// is wrong.
std::optional<RoleColour> parseToken(QStringView Token, TokenProblem *Problem = nullptr);

class Recolours;

// Returns the recolours of Text, tokens separated by Separator, each role at most once; or
// nothing with *Problem (when given) saying what is wrong with the first bad token, in English.
// An empty Text is no recolour.
std::optional<Recolours> parseTokenList(QStringView Text, QChar Separator, QString *Problem = nullptr);

// The recolours of one figure: for each layer and role, a new base colour or none. A figure
// without recolours holds no table at all (a null pointer: a list of plain figures costs no
// recolour table a line); a figure with some shares its table, which is never changed once
// made, with every copy of it (a change makes a new table), so that copies on other threads
// read it without a lock.
class Recolours
{
public:
    std::optional<Rgb> colour(Layer Where, int Role) const;
    // ASSUMPTION: Role is an index of roleNames(Where).
    void set(Layer Where, int Role, Rgb Colour);
    void reset(Layer Where, int Role);
    void reset(Layer Where);
    void clear() { Data.reset(); }

    bool empty() const { return !Data; }
    bool anyIn(Layer Where) const;

    // Returns Over's recolours laid over these: a role Over recolours takes Over's colour.
    Recolours overlaid(const Recolours &Over) const;

    // Returns the recolours, layers in body, face, weapon, shield order and roles in
    // roleNames order: the one fixed order of the tokens.
    // A view into this object's table: a temporary's list would dangle, so it does not compile.
    std::span<const RoleColour> list() const &
    {
        return Data ? std::span<const RoleColour>(Data->Ordered.data(), Data->Count) : std::span<const RoleColour>();
    }
    std::span<const RoleColour> list() const && = delete;
    // Returns the tokens of list() joined by single blanks; empty when there are none.
    QString tokens() const;

    friend bool operator==(const Recolours &A, const Recolours &B)
    {
        if (A.Data == B.Data)
            return true;
        return A.Data && B.Data && A.Data->Colours == B.Data->Colours;
    }

private:
    // 0xRRGGBB, or -1 for none, by layer and role.
    using Grid = std::array<std::array<int, MaxRoles>, sprite::layout::LayerCount>;
    struct Table
    {
        Grid Colours;
        std::array<RoleColour, MaxRoles * sprite::layout::LayerCount> Ordered{};
        size_t Count = 0;
    };
    // Returns the colours of every role, -1 where there is none.
    Grid grid() const;
    // Holds Colours from now on: no table when none is set.
    void take(const Grid &Colours);

    std::shared_ptr<const Table> Data;
};

} // namespace sprite::layout
