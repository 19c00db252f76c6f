#include "sprite/layout/roles.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace sprite::layout {

namespace {

// The generator's materials, in the order each layer's painter registers them.
// The last, team, stands for the roles the variant drawn declares as its side's colour.
constexpr std::array<const char16_t *, 8> BodyRoles{u"main",  u"under",   u"legs",  u"boots",
                                                    u"gloves", u"leather", u"metal", u"team"};
// The band is the headband, or the hair tie of a bun or topknot without one.
constexpr std::array<const char16_t *, 4> FaceRoles{u"skin", u"hair", u"eyes", u"band"};
constexpr std::array<const char16_t *, 3> WeaponRoles{u"metal", u"grip", u"accent"};
// The back is the bare wood of the shield's inside, the strap the arm strap on it.
constexpr std::array<const char16_t *, 6> ShieldRoles{u"field", u"charge", u"rim",
                                                      u"back",  u"strap",  u"team"};

constexpr std::array<const char16_t *, sprite::layout::LayerCount> LayerNames{u"body", u"face",
                                                                           u"weapon", u"shield"};

int hexDigit(QChar C)
{
    const char16_t U = C.unicode();
    if (U >= u'0' && U <= u'9')
        return U - u'0';
    if (U >= u'a' && U <= u'f')
        return U - u'a' + 10;
    if (U >= u'A' && U <= u'F')
        return U - u'A' + 10;
    return -1;
}

} // namespace

static_assert(BodyRoles.size() == body::Team + 1 && FaceRoles.size() == face::Band + 1
              && WeaponRoles.size() == weapon::Accent + 1 && ShieldRoles.size() == shield::Team + 1);
static_assert(BodyRoles.size() <= MaxRoles && FaceRoles.size() <= MaxRoles
              && WeaponRoles.size() <= MaxRoles && ShieldRoles.size() <= MaxRoles);

int teamRole(Layer Which)
{
    switch (Which) {
    case Layer::Body: return body::Team;
    case Layer::Shield: return shield::Team;
    case Layer::Face:
    case Layer::Weapon: break;
    }
    return -1;
}

QString layerName(Layer Which)
{
    return QString::fromUtf16(LayerNames[size_t(Which)]);
}

std::optional<Layer> layerNamed(QStringView Name)
{
    for (Layer Each : sprite::layout::Layers)
        if (Name == QStringView(LayerNames[size_t(Each)]))
            return Each;
    return std::nullopt;
}

std::span<const char16_t *const> roleNames(Layer Which)
{
    switch (Which) {
    case Layer::Body: return BodyRoles;
    case Layer::Face: return FaceRoles;
    case Layer::Weapon: return WeaponRoles;
    case Layer::Shield: return ShieldRoles;
    }
    // Reached only for a value outside the four enumerators; the empty span makes roleIndex answer
    // -1.
    return {};
}

int roleIndex(Layer Which, QStringView Name)
{
    const auto Names = roleNames(Which);
    for (size_t Index = 0; Index < Names.size(); ++Index)
        if (Name == QStringView(Names[Index]))
            return int(Index);
    return -1;
}

QString colourText(Rgb Colour)
{
    // Each channel is padded to two digits, so 160, 5, 0 gives "#a00500". The channels must lie in
    // 0 to 255, as a larger one would take more than two digits.
    return u"#%1%2%3"_s.arg(Colour.r, 2, 16, QChar(u'0')).arg(Colour.g, 2, 16, QChar(u'0')).arg(Colour.b, 2, 16, QChar(u'0'));
}

std::optional<Rgb> colourFromText(QStringView Text)
{
    if (Text.size() != 7 || Text[0] != u'#')
        return std::nullopt;
    int Channels[3];
    for (int Index = 0; Index < 3; ++Index) {
        // The digit pairs start at 1, 3 and 5, after the #. In "#a02828" the first pair is 10 and
        // 0, giving 10 * 16 + 0 = 160.
        const int High = hexDigit(Text[1 + 2 * Index]);
        const int Low = hexDigit(Text[2 + 2 * Index]);
        if (High < 0 || Low < 0)
            return std::nullopt;
        Channels[Index] = High * 16 + Low;
    }
    return Rgb{Channels[0], Channels[1], Channels[2]};
}

QString tokenText(const RoleColour &One)
{
    return layerName(One.Where) + u'.' + QString::fromUtf16(roleNames(One.Where)[size_t(One.Role)])
           + u'=' + colourText(One.Colour);
}

std::optional<RoleColour> parseToken(QStringView Token, TokenProblem *Problem)
{
    auto refuse = [Problem](TokenProblem Why) -> std::optional<RoleColour> {
        if (Problem)
            *Problem = Why;
        return std::nullopt;
    };
    // The first dot and the first equals sign cut the token. In "body.cape=#a02828" they are at 4
    // and 9, so the role is the 9 - 4 - 1 = 4 characters from 5, "cape". A further dot or equals
    // sign falls into a part that then matches no role or colour.
    const qsizetype Dot = Token.indexOf(u'.');
    const qsizetype Equals = Token.indexOf(u'=');
    if (Dot < 0 || Equals < 0 || Equals < Dot)
        return refuse(TokenProblem::Form);
    const auto Where = layerNamed(Token.first(Dot));
    if (!Where)
        return refuse(TokenProblem::Layer);
    const int Role = roleIndex(*Where, Token.sliced(Dot + 1, Equals - Dot - 1));
    if (Role < 0)
        return refuse(TokenProblem::Role);
    const QStringView Colour = Token.sliced(Equals + 1);
    const auto Value = colourFromText(Colour);
    // Lower case only: the list keeps one spelling of a colour, so a saved file reads back to
    // the same bytes.
    if (!Value || Colour != colourText(*Value))
        return refuse(TokenProblem::Colour);
    return RoleColour{*Where, Role, *Value};
}

QString tokenProblemText(QStringView Token, TokenProblem Problem)
{
    const QString Quoted = u"'"_s + Token.toString() + u"'"_s;
    // Problem must be what parsing this same Token gave: the cases below slice at Dot and Equals
    // without checking them, and only Form allows either to be missing.
    const qsizetype Dot = Token.indexOf(u'.');
    const qsizetype Equals = Token.indexOf(u'=');
    switch (Problem) {
    case TokenProblem::Form:
        break;
    case TokenProblem::Layer:
        // One arg call with several texts fills the places in a single pass, so a %2 inside Token
        // is not mistaken for a place. Chained calls would lose that.
        return u"%1: unknown layer '%2' (body, face, weapon, shield)"_s.arg(Quoted, Token.first(Dot));
    case TokenProblem::Role: {
        // Has a value, because parseToken reports Role only after the layer was found.
        const Layer Where = *layerNamed(Token.first(Dot));
        QStringList Names;
        for (const char16_t *Each : roleNames(Where))
            Names.append(QString::fromUtf16(Each));
        return u"%1: the %2 has no role '%3' (%4)"_s.arg(Quoted, layerName(Where),
                                                        Token.sliced(Dot + 1, Equals - Dot - 1),
                                                        Names.join(u", "_s));
    }
    case TokenProblem::Colour:
        return u"%1: the colour is not #rrggbb in lower-case hex digits"_s.arg(Quoted);
    case TokenProblem::Twice:
        return u"%1: the role %2 is given twice"_s.arg(Quoted, Token.first(Equals));
    }
    return u"%1 is not a colour token layer.role=#rrggbb; after the four numbers a line holds "
           "only such tokens, separated by single blanks"_s.arg(Quoted);
}

std::optional<Recolours> parseTokenList(QStringView Text, QChar Separator, QString *Problem)
{
    Recolours Out;
    if (Text.isEmpty())
        return Out;
    // Two separators in a row, or one at either end, give an empty token, which is refused as
    // Form.
    for (const QStringView Token : Text.split(Separator)) {
        TokenProblem Why = TokenProblem::Form;
        const auto One = parseToken(Token, &Why);
        // parseToken leaves Why alone on success, so Twice is set here, before the token is
        // stored. The test is whether a colour is present, not its value, so black counts as
        // given.
        if (One && Out.colour(One->Where, One->Role))
            Why = TokenProblem::Twice;
        if (!One || Why == TokenProblem::Twice) {
            if (Problem)
                *Problem = tokenProblemText(Token, Why);
            return std::nullopt;
        }
        Out.set(One->Where, One->Role, One->Colour);
    }
    return Out;
}

std::optional<Rgb> Recolours::colour(Layer Where, int Role) const
{
    if (Role < 0 || Role >= MaxRoles || !Data)
        return std::nullopt;
    const int Value = Data->Colours[size_t(Where)][size_t(Role)];
    if (Value < 0)
        return std::nullopt;
    return Rgb{(Value >> 16) & 0xff, (Value >> 8) & 0xff, Value & 0xff};
}

Recolours::Grid Recolours::grid() const
{
    if (Data)
        return Data->Colours;
    Grid None;
    for (auto &Each : None)
        Each.fill(-1);
    return None;
}

void Recolours::take(const Grid &Colours)
{
    auto Made = std::make_shared<Table>();
    Made->Colours = Colours;
    for (Layer Where : sprite::layout::Layers)
        for (int Role = 0; Role < MaxRoles; ++Role)
            if (const int Value = Colours[size_t(Where)][size_t(Role)]; Value >= 0)
                Made->Ordered[Made->Count++] = {Where, Role, Rgb{(Value >> 16) & 0xff, (Value >> 8) & 0xff, Value & 0xff}};
    if (Made->Count == 0)
        Data.reset();
    else
        Data = std::move(Made);
}

void Recolours::set(Layer Where, int Role, Rgb Colour)
{
    Grid Colours = grid();
    Colours[size_t(Where)][size_t(Role)] = (Colour.r & 0xff) << 16 | (Colour.g & 0xff) << 8 | (Colour.b & 0xff);
    take(Colours);
}

void Recolours::reset(Layer Where, int Role)
{
    if (Role < 0 || Role >= MaxRoles || !Data)
        return;
    Grid Colours = grid();
    Colours[size_t(Where)][size_t(Role)] = -1;
    take(Colours);
}

void Recolours::reset(Layer Where)
{
    if (!Data)
        return;
    Grid Colours = grid();
    Colours[size_t(Where)].fill(-1);
    take(Colours);
}

bool Recolours::anyIn(Layer Where) const
{
    if (!Data)
        return false;
    for (int Value : Data->Colours[size_t(Where)])
        if (Value >= 0)
            return true;
    return false;
}

Recolours Recolours::overlaid(const Recolours &Over) const
{
    // Nothing laid over, or nothing under: the one table is shared, not copied.
    if (!Over.Data)
        return *this;
    if (!Data)
        return Over;
    Grid Colours = grid();
    for (const RoleColour &Each : Over.list())
        Colours[size_t(Each.Where)][size_t(Each.Role)] = Over.Data->Colours[size_t(Each.Where)][size_t(Each.Role)];
    Recolours Out;
    Out.take(Colours);
    return Out;
}

QString Recolours::tokens() const
{
    QString Out;
    for (const RoleColour &Each : list()) {
        if (!Out.isEmpty())
            Out += u' ';
        Out += tokenText(Each);
    }
    return Out;
}

} // namespace sprite::layout
