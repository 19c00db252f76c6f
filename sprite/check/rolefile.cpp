#include "sprite/check/rolefile.h"

#include "sprite/layout/spritelayout.h"

#include "message/lookalike.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace sprite::check {

namespace {

using sprite::layout::BuiltInSheets;

RoleFileRead refuse(Rule What, QStringList Args = {})
{
    RoleFileRead Read;
    Read.Problem = SheetProblem{What, QString(), 0, std::move(Args), 0};
    return Read;
}

// A key that a JSON object of Bytes gives twice: its place, and its path from the top ("korpus"
// or "korpus.main"). QJsonDocument keeps only the last of such keys, so a sheet or role given
// twice would lose the earlier colours without a word. ASSUMPTION: Bytes is valid JSON (the
// document parsed), so strings close and brackets pair.
struct RepeatedKey
{
    QString Path;
    qint64 At = 0;
};

std::optional<RepeatedKey> repeatedKey(const QByteArray &Bytes)
{
    struct Open
    {
        bool Object = false;
        QString Path; // of the key this object or list is the value of
        QSet<QString> Keys;
    };
    std::vector<Open> Stack;
    QString Pending; // the path of the last key read, until its value opens or ends
    const qsizetype Size = Bytes.size();
    for (qsizetype At = 0; At < Size; ++At) {
        const char C = Bytes[At];
        if (C == '{' || C == '[') {
            Stack.push_back({C == '{', Pending, {}});
        } else if (C == '}' || C == ']') {
            if (!Stack.empty())
                Stack.pop_back();
        } else if (C == '"') {
            const qsizetype Start = At;
            bool Escaped = false;
            for (++At; At < Size && Bytes[At] != '"'; ++At)
                if (Bytes[At] == '\\') {
                    Escaped = true;
                    ++At;
                }
            qsizetype After = At + 1;
            while (After < Size && (Bytes[After] == ' ' || Bytes[After] == '\t' || Bytes[After] == '\n' || Bytes[After] == '\r'))
                ++After;
            if (Stack.empty() || !Stack.back().Object || After >= Size || Bytes[After] != ':')
                continue;
            const QByteArray Raw = Bytes.mid(Start, At + 1 - Start);
            // Escapes are rare in keys; the document's own reader spells them out.
            const QString Key = Escaped ? QJsonDocument::fromJson("[" + Raw + "]").array().at(0).toString()
                                        : QString::fromUtf8(Raw.mid(1, Raw.size() - 2));
            Open &Object = Stack.back();
            const QString Path = Object.Path.isEmpty() ? Key : Object.Path + u'.' + Key;
            if (Object.Keys.contains(Key))
                return RepeatedKey{Path, Start};
            Object.Keys.insert(Key);
            Pending = Path;
            At = After;
        }
    }
    return std::nullopt;
}

// The refusal of a key that names no sheet or role: a key that looks like one but holds a letter of
// another script names that letter, for the rule's own words would show a name that looks right.
RoleFileRead unknownKey(Rule What, const QString &Key, QStringList Args)
{
    if (const std::optional<message::LookAlike> Like = message::firstLookAlike(Key))
        return refuse(Rule::RoleLookAlike, {Key, message::codePointText(Like->Code),
                                             message::unicodeName(Like->Code), Like->Like});
    return refuse(What, std::move(Args));
}

int brightnessOf(sprite::layout::Rgb C)
{
    return sprite::layout::tonerule::brightness(C);
}

} // namespace

std::vector<int> declaredTones(const std::vector<sprite::layout::Rgb> &Colours)
{
    std::vector<int> Tones(Colours.size(), sprite::layout::tonerule::Base);
    if (Colours.size() == size_t(sprite::layout::tonerule::ToneCount)) {
        for (size_t Index = 0; Index < Tones.size(); ++Index)
            Tones[Index] = int(Index);
        return Tones;
    }
    if (Colours.empty())
        return Tones;
    const size_t BaseAt = (Colours.size() - 1) / 2;
    const sprite::layout::tonerule::Ramp Rule = sprite::layout::tonerule::ramp(Colours[BaseAt]);
    for (size_t Index = 0; Index < Colours.size(); ++Index) {
        if (Index == BaseAt)
            continue;
        // The nearest in brightness, the darker tone on a tie, and never across the base: the
        // darker colours stay below it and the brighter above, so the order holds.
        int Best = Index < BaseAt ? sprite::layout::tonerule::Dark : sprite::layout::tonerule::Light;
        const int Last = Index < BaseAt ? sprite::layout::tonerule::Shadow : sprite::layout::tonerule::Hi;
        for (int Tone = Best; Tone <= Last; ++Tone)
            if (std::abs(brightnessOf(Rule.t[size_t(Tone)]) - brightnessOf(Colours[Index]))
                < std::abs(brightnessOf(Rule.t[size_t(Best)]) - brightnessOf(Colours[Index])))
                Best = Tone;
        Tones[Index] = Best;
    }
    return Tones;
}

RoleFileRead readRoleFile(const QByteArray &Bytes, const SheetPictures &Pictures)
{
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(Bytes, &Error);
    if (Error.error != QJsonParseError::NoError)
        return refuse(Rule::RoleNotJson, {Error.errorString(), QString::number(Error.offset)});
    if (!Document.isObject())
        return refuse(Rule::RoleNotObject);
    if (const auto Repeated = repeatedKey(Bytes))
        return refuse(Rule::RoleKeyTwice, {Repeated->Path, QString::number(Repeated->At)});
    const QJsonObject Top = Document.object();
    for (auto Each = Top.begin(); Each != Top.end(); ++Each)
        if (std::find_if(BuiltInSheets.begin(), BuiltInSheets.end(),
                         [&](const sprite::layout::SheetShape &Shape) { return Each.key() == QStringView(Shape.Name); })
            == BuiltInSheets.end())
            return unknownKey(Rule::RoleUnknownSheet, Each.key(), {Each.key()});

    RoleFileRead Read;
    for (size_t Sheet = 0; Sheet < BuiltInSheets.size(); ++Sheet) {
        const QString Name = QString::fromUtf16(BuiltInSheets[Sheet].Name);
        if (!Top.contains(Name))
            continue;
        if (Pictures[Sheet].isNull())
            return refuse(Rule::RoleSheetMissing, {Name});
        if (!Top.value(Name).isObject())
            return refuse(Rule::RoleSheetNotObject, {Name});
        const QJsonObject Roles = Top.value(Name).toObject();
        const auto Layer = sprite::layout::Layer(Sheet);
        for (auto Each = Roles.begin(); Each != Roles.end(); ++Each)
            if (sprite::layout::roleIndex(Layer, Each.key()) < 0)
                return unknownKey(Rule::RoleUnknownRole, Each.key(), {Name, Each.key()});
        // Colour (0xRRGGBB) to its code, and every role's base for the map's rows.
        QHash<quint32, std::uint8_t> Codes;
        std::array<int, sprite::layout::MaxRoles> Bases;
        Bases.fill(-1);
        const int Team = sprite::layout::teamRole(Layer);
        for (int Role = 0; Role < int(sprite::layout::roleNames(Layer).size()); ++Role) {
            const QString RoleName = QString::fromUtf16(sprite::layout::roleNames(Layer)[size_t(Role)]);
            if (!Roles.contains(RoleName) || Role == Team)
                continue;
            const QJsonValue Value = Roles.value(RoleName);
            const QJsonArray List = Value.toArray();
            if (!Value.isArray() || List.isEmpty() || List.size() > sprite::layout::tonerule::ToneCount)
                return refuse(Rule::RoleNotColourList, {Name, RoleName});
            std::vector<sprite::layout::Rgb> Colours;
            for (const QJsonValue &Item : List) {
                if (!Item.isString())
                    return refuse(Rule::RoleNotColourList, {Name, RoleName});
                const QString Text = Item.toString();
                const auto Colour = sprite::layout::colourFromText(Text);
                if (!Colour)
                    return refuse(Rule::RoleNotColour, {Name, RoleName, Text});
                if (*Colour == sprite::layout::Rgb{0, 0, 0})
                    return refuse(Rule::RoleBlack, {Name, RoleName});
                const quint32 Key = quint32(Colour->r << 16 | Colour->g << 8 | Colour->b);
                if (Codes.contains(Key) || std::find(Colours.begin(), Colours.end(), *Colour) != Colours.end())
                    return refuse(Rule::RoleTwice, {Name, RoleName, Text});
                if (!Colours.empty() && brightnessOf(*Colour) <= brightnessOf(Colours.back()))
                    return refuse(Rule::RoleNotDarkToBright, {Name, RoleName, Text});
                Colours.push_back(*Colour);
            }
            const std::vector<int> Tones = declaredTones(Colours);
            for (size_t Index = 0; Index < Colours.size(); ++Index) {
                const sprite::layout::Rgb C = Colours[Index];
                Codes.insert(quint32(C.r << 16 | C.g << 8 | C.b), sprite::roles::roleCode(Role, Tones[Index]));
            }
            const sprite::layout::Rgb Base = Colours[(Colours.size() - 1) / 2];
            Bases[size_t(Role)] = Base.r << 16 | Base.g << 8 | Base.b;
        }
        // "team": the roles, given colours above, that the team colour recolours in every row.
        std::uint8_t TeamMask = 0;
        if (Team >= 0 && Roles.contains(u"team"_s)) {
            const QJsonValue Value = Roles.value(u"team"_s);
            const QJsonArray List = Value.toArray();
            if (!Value.isArray() || List.isEmpty())
                return refuse(Rule::RoleTeamNotNames, {Name});
            for (const QJsonValue &Item : List) {
                if (!Item.isString())
                    return refuse(Rule::RoleTeamNotNames, {Name});
                const int Role = sprite::layout::roleIndex(Layer, Item.toString());
                if (Role < 0 || Role == Team || Bases[size_t(Role)] < 0 || (TeamMask >> Role & 1u))
                    return refuse(Rule::RoleTeamRole, {Name, Item.toString()});
                TeamMask |= std::uint8_t(1u << Role);
            }
        }
        // The walk sheet first, then the layer's own animation sheets in the table's order.
        for (const sprite::layout::Animation Which : sprite::layout::Animations) {
            const size_t Index = size_t(sprite::layout::sheetIndex(Which, Layer));
            if (Pictures[Index].isNull())
                continue;
            const QImage Picture = Pictures[Index].convertToFormat(QImage::Format_RGB32);
            QByteArray Map(qsizetype(Picture.width()) * Picture.height(), '\0');
            auto *Out = reinterpret_cast<std::uint8_t *>(Map.data());
            std::array<bool, sprite::layout::MaxRoles> Drawn{};
            for (int Y = 0; Y < Picture.height(); ++Y) {
                const auto *In = reinterpret_cast<const QRgb *>(Picture.constScanLine(Y));
                for (int X = 0; X < Picture.width(); ++X, ++Out) {
                    *Out = Codes.value(In[X] & 0x00FFFFFFu, 0);
                    if (*Out)
                        Drawn[size_t(sprite::roles::codeRole(*Out))] = true;
                }
            }
            // A role none of whose colours is drawn is a mistake (a colour mistyped, the file of
            // another sheet): its recolour would do nothing without a word. One colour of a role
            // that no pixel has is kept: a role's list may give the whole five-tone ramp of a
            // material although the sheet draws only some of the tones. In an animation sheet
            // the role would change colour when the animation starts.
            for (int Role = 0; Role < int(sprite::layout::roleNames(Layer).size()); ++Role) {
                if (Bases[size_t(Role)] < 0 || Drawn[size_t(Role)])
                    continue;
                const QString RoleName = QString::fromUtf16(sprite::layout::roleNames(Layer)[size_t(Role)]);
                if (Which == sprite::layout::Animation::Walk)
                    return refuse(Rule::RoleNotInSheet, {Name, RoleName});
                return refuse(Rule::RoleNotInAnimationSheet,
                              {Name, RoleName,
                               Name + u'_' + QString::fromUtf16(sprite::layout::animationInfo(Which).SheetSuffix)
                                   + u".png"_s});
            }
            std::vector<int> RowBases;
            for (int Row = 0; Row < Picture.height() / 32; ++Row)
                RowBases.insert(RowBases.end(), Bases.begin(), Bases.end());
            auto Made = std::make_shared<sprite::roles::SheetRoles>(Layer, Picture.width(), Picture.height(),
                                                                    std::move(Map), std::move(RowBases));
            if (TeamMask != 0)
                Made->setTeamRoles(std::vector<std::uint8_t>(size_t(Picture.height() / 32), TeamMask));
            Read.Roles[Index] = std::move(Made);
        }
    }
    return Read;
}

} // namespace sprite::check
