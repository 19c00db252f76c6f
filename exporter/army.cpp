#include "exporter/army.h"

#include "fileio/outputset.h"

#include <QFileDevice>
#include <QIODevice>

#include <cerrno>
#include <QSet>

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

bool isTeamName(QStringView Name)
{
    if (Name.isEmpty() || Name.size() > 64)
        return false;
    for (const QChar C : Name) {
        const char16_t U = C.unicode();
        const bool Fits = (U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z') || (U >= u'0' && U <= u'9')
                          || U == u'-' || U == u'_';
        if (!Fits)
            return false;
    }
    return true;
}

ExportOptions teamOptions(const ExportOptions &Options, const QString &Name, fileio::OutputSet &Into)
{
    ExportOptions Made = Options;
    if (!Name.isEmpty())
        Made.Prefix = Options.Prefix + u'-' + Name;
    Made.Into = &Into;
    return Made;
}

} // namespace

TeamListRead readTeamList(const QString &Text)
{
    TeamListRead Read;
    const auto refuse = [&Read](Rule Why, const QStringList &Args) {
        Read.Values.clear();
        Read.Problem = ExportMessage{Why, {}, 0, Args, 0};
        return Read;
    };
    if (Text.isEmpty())
        return refuse(Rule::NoTeam, {});
    const QStringList Items = Text.split(u',');
    if (Items.size() > MaxTeams)
        return refuse(Rule::TooManyTeams, {QString::number(Items.size()), QString::number(MaxTeams)});
    QSet<QString> Seen;
    for (const QString &Item : Items) {
        const qsizetype Equals = Item.indexOf(u'=');
        if (Equals < 0)
            return refuse(Rule::NotATeam, {Item});
        const QString Name = Item.first(Equals);
        const QString Colour = Item.sliced(Equals + 1);
        if (!isTeamName(Name))
            return refuse(Rule::TeamName, {Name});
        if (Seen.contains(Name.toLower()))
            return refuse(Rule::TeamTwice, {Name});
        Seen.insert(Name.toLower());
        // The list's token rule: exactly # and six lower-case hex digits.
        sprite::layout::TokenProblem Problem{};
        const auto Token = sprite::layout::parseToken(u"body.team="_s + Colour, &Problem);
        if (!Token)
            return refuse(Rule::TeamColour, {Colour, Name});
        Read.Values.append({Name, Token->Colour});
    }
    return Read;
}

sprite::layout::Recolours teamRecolours(const sprite::layout::Rgb &Colour)
{
    sprite::layout::Recolours Made;
    Made.set(sprite::layout::Layer::Body, sprite::layout::body::Team, Colour);
    Made.set(sprite::layout::Layer::Shield, sprite::layout::shield::Team, Colour);
    return Made;
}

QStringList armyFileNames(qsizetype Count, const ExportOptions &Options, const QList<Team> &Teams, bool WithList)
{
    QStringList Names;
    if (WithList)
        Names << Options.Prefix + u".txt"_s;
    if (Teams.isEmpty())
        Names << exportFileNames(Count, Options);
    for (const Team &Each : Teams) {
        ExportOptions One = Options;
        One.Prefix = Options.Prefix + u'-' + Each.Name;
        Names << exportFileNames(Count, One);
    }
    return Names;
}

QStringList exportArmy(const QList<sprite::layout::Composition> &List, CharacterRenderer &Renderer, const ExportOptions &Options,
                       const QList<Team> &Teams, const std::optional<QByteArray> &ListBytes)
{
    if (List.isEmpty())
        refuse(ExportMessage{Rule::EmptyList, {}, 0, {}, 0});
    fileio::OutputSet Outputs(Options.Prefix);
    if (Options.Notice)
        for (const fileio::Message &Told : Outputs.recovered())
            Options.Notice(Told);
    ExportOptions Drawn = Options;
    Drawn.Scale = Renderer.scale();
    Outputs.protectInputs(Options.Inputs, armyFileNames(List.size(), Drawn, Teams, ListBytes.has_value()));
    if (ListBytes) {
        const QString Name = Options.Prefix + u".txt"_s;
        Outputs.write(Name, [&](QIODevice &Device) {
            // As the exporter writes its files: a short write is tried once more, so that the
            // system's reason (a full disk, the file-size limit) is the one named, and the
            // buffer is flushed here while the failure can still be told.
            const qint64 Written = Device.write(*ListBytes);
            if (Written != ListBytes->size()) {
                if (Written >= 0)
                    (void)Device.write(ListBytes->constData() + Written, ListBytes->size() - Written);
                throw fileio::EOutputError(Name, errno);
            }
            if (auto *File = dynamic_cast<QFileDevice *>(&Device); File && !File->flush()) {
                (void)File->flush();
                throw fileio::EOutputError(Name, errno);
            }
        });
    }
    if (Teams.isEmpty())
        exportCompositions(List, Renderer, teamOptions(Options, QString(), Outputs));
    for (const Team &Each : Teams) {
        QList<sprite::layout::Composition> Coloured = List;
        const sprite::layout::Recolours Over = teamRecolours(Each.Colour);
        for (sprite::layout::Composition &Line : Coloured)
            Line.setRecolours(Line.recolours().overlaid(Over));
        exportCompositions(Coloured, Renderer, teamOptions(Options, Each.Name, Outputs));
    }
    const QStringList Names = Outputs.fileNames();
    Outputs.commit();
    return Names;
}

} // namespace exporter
