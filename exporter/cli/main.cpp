// taliwor-export LIST.txt --out PREFIX [--format F[,F...]] [--directions D[,D...]]
//                [--scale 1|2|4] [--gif] [--sheets FOLDER] [--recolour layer.role=#rrggbb,...]
//                [--jobs N] [--teams NAME=#rrggbb,...] [--animations A[,A...]] [--walk forward|pingpong]
// taliwor-export --random N --seed S --out PREFIX [the same options]
// Exit status: 0 done; 1 an output could not be written; 2 a bad command line or a bad,
// missing or unreadable list. On any error no output file is created or changed, and the
// folders of PREFIX that the run made are removed.

#include "exporter/cli/folders.h"

#include "exporter/army.h"
#include "exporter/exporter.h"
#include "exporter/formatwriter.h"
#include "charlist/listfile.h"
#include "fileio/filename.h"
#include "fileio/outputset.h"
#include "charlist/listreader.h"
#include "omega/omegaimagelist.h"
#include "sprite/check/rolefile.h"
#include "sprite/check/sheetcheck.h"
#include "sprite/sheets.h"
#include "fileio/standardoutput.h"
#include "sprite/layout/randomarmy.h"
#include "sprite/layout/taliworversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int BadInput = 2;
constexpr int OutputFailed = 1;
// More workers than any machine this runs on has processors only cost threads and memory.
constexpr int MaxJobs = 256;

int complain(const QString &Message, int Status)
{
    std::fprintf(stderr, "%s\n", Message.toLocal8Bit().constData());
    return Status;
}

// Returns the prefix that --out Given names: a name ending in the extension of one of the files
// written (.png, .json, in any case) means the name without it, so "army.png" writes army.png
// and army.json rather than army.png.png. Only one extension goes: "army.png.png" is "army.png".
QString prefixOf(const QString &Given)
{
    for (const QString &Extension : {u".png"_s, u".json"_s})
        if (Given.endsWith(Extension, Qt::CaseInsensitive)) {
            const QString Stem = Given.chopped(Extension.size());
            // ".png" or "out/.png" names no file: kept whole, it is refused as a folder or
            // written as given.
            if (!Stem.isEmpty() && !Stem.endsWith(u'/'))
                return Stem;
        }
    return Given;
}

// Returns the value of Text, a whole number of plain decimal digits (no sign, no blank) from
// Least to Most, or nothing.
std::optional<quint64> wholeNumber(const QString &Text, quint64 Least, quint64 Most)
{
    if (Text.isEmpty() || Text.size() > 20)
        return std::nullopt;
    for (const QChar C : Text)
        if (C < u'0' || C > u'9')
            return std::nullopt;
    bool Fits = false;
    const quint64 Value = Text.toULongLong(&Fits);
    if (!Fits || Value < Least || Value > Most)
        return std::nullopt;
    return Value;
}

// Opens /dev/null on each standard descriptor that the process was started without, as git
// does: otherwise the first file opened (Qt's event descriptor, a sheet, an output) would take
// its number, and what is printed would go into it or fail with a puzzling reason.
void openClosedStandardDescriptors()
{
    for (int Descriptor = 0; Descriptor <= 2; ++Descriptor)
        if (::fcntl(Descriptor, F_GETFD) == -1 && errno == EBADF) {
            const int Opened = ::open("/dev/null", Descriptor == 0 ? O_RDONLY : O_WRONLY);
            if (Opened >= 0 && Opened != Descriptor) {
                ::dup2(Opened, Descriptor);
                ::close(Opened);
            }
        }
}

QStringList quotedNames(const QStringList &Names)
{
    QStringList Quoted;
    for (const QString &Name : Names)
        Quoted << fileio::quotedName(Name);
    return Quoted;
}

// Returns the problem of a prefix that names no file of its own: "o/.", "o/..", ".png".
QString prefixNameProblem(const QString &Given, const QString &Prefix)
{
    const QString Name = QFileInfo(Prefix).fileName();
    const bool OnlyAnExtension = Name.compare(u".png"_s, Qt::CaseInsensitive) == 0
                                 || Name.compare(u".json"_s, Qt::CaseInsensitive) == 0;
    if (Name.isEmpty() || Name == u"."_s || Name == u".."_s || OnlyAnExtension)
        return u"--out %1 names no file; give a name for the files, e.g. %2"_s.arg(
            fileio::quotedName(Given),
            QFileInfo(Prefix).path() == u"."_s ? u"army"_s
                                                : fileio::quotedName(QDir(QFileInfo(Prefix).path()).filePath(u"army"_s)));
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    openClosedStandardDescriptors();
    // Rendering and PNG writing need Qt Gui's classes but no platform, so no display either.
    // Past a file-size limit a write must fail with EFBIG and be reported, not end the process
    // with no word and its temporaries left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // An interrupted run removes its temporaries and ends with the signal.
    fileio::installInterruptCleanup();
    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(u"taliwor-export"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(TALIWOR_VERSION));

    // The formats' lines of --help, each name in a column of its own, from the formats
    // themselves.
    QString FormatLines;
    for (const exporter::FormatWriter *Format : exporter::formatWriters())
        FormatLines += u"  %1  %2\n"_s.arg(Format->name(), -8)
                           .arg(Format->helpLine().replace(u"\n"_s, u"\n            "_s));
    QCommandLineParser Parser;
    Parser.setApplicationDescription(
        u"Exports the characters of a Taliwor list file for games and their editors.\n"
        "Writes PREFIX.png and PREFIX.json (PREFIX-1.png, PREFIX-1.json, ... for more pages),\n"
        "the files of each --format and, with --gif, PREFIX-<line>.gif (the walk) and\n"
        "PREFIX-<line>-<animation>.gif (each other animation); prints their names.\n"
        "\n"
        "--format chooses what is written (several at once share one set of files):\n"_s +
        FormatLines +
        u"\n"
        "--random N --seed S exports N random figures, drawn as Losuj draws, instead of a list,\n"
        "and writes their list as PREFIX.txt; the same seed gives the same figures.\n"
        "--teams red=#a02828,blue=#2848a0 exports once per team, under PREFIX-red, PREFIX-blue,\n"
        "... with the team colour on each figure's body.team and shield.team.\n"
        "\n"
        "Exit status: 0 done, 1 an output could not be written, 2 a bad command line or list.\n"
        "Every rule in full: man taliwor-export."_s);
    const QCommandLineOption Help = Parser.addHelpOption();
    const QCommandLineOption Version = Parser.addVersionOption();
    const QCommandLineOption Out(u"out"_s,
                                 u"Write the files under PREFIX (required)."_s,
                                 u"PREFIX"_s);
    const QCommandLineOption Scale(u"scale"_s, u"Draw at 1, 2 or 4 times the sheets' size (default 1)."_s,
                                   u"1|2|4"_s, u"1"_s);
    const QCommandLineOption Gif(u"gif"_s, u"Also write an animated GIF of each character's walk and other animations."_s);
    const QCommandLineOption Sheets(u"sheets"_s,
                                    u"Draw from the own sheets in FOLDER."_s,
                                    u"FOLDER"_s);
    const QCommandLineOption FormatList(u"format"_s,
                                        u"Write the formats F (listed above; default %1)."_s.arg(
                                            exporter::formatWriters().front()->name()),
                                        u"F[,F...]"_s);
    const QCommandLineOption DirectionList(u"directions"_s,
                                           u"Only the directions D (north, south, west, east), in that order."_s,
                                           u"D[,D...]"_s);
    QStringList AnimationNames;
    for (const sprite::layout::Animation Which : sprite::layout::Animations)
        AnimationNames << exporter::animationName(Which);
    const QCommandLineOption AnimationList(u"animations"_s,
                                           u"The animations A (%1), in that order (default walk)."_s.arg(
                                               AnimationNames.join(u", "_s)),
                                           u"A[,A...]"_s);
    const QCommandLineOption Walk(u"walk"_s,
                                  u"pingpong: also write the walk as 0-1-2-1 (default forward: 0-1-2 only)."_s,
                                  u"forward|pingpong"_s);
    const QCommandLineOption Recolour(u"recolour"_s,
                                      u"Recolour every line, e.g. body.main=#a02828,shield.field=#2848a0."_s,
                                      u"TOKENS"_s);
    const QCommandLineOption Jobs(u"jobs"_s,
                                  u"Draw and encode on N workers (default: one per processor)."_s,
                                  u"N"_s);
    const QCommandLineOption Random(u"random"_s,
                                    u"Export N random figures instead of a list (1 to %1), written as PREFIX.txt too."_s
                                        .arg(sprite::layout::MaxRandomFigures),
                                    u"N"_s);
    const QCommandLineOption Seed(u"seed"_s, u"The seed of --random: a whole number from 0 to 4294967295."_s,
                                  u"S"_s);
    const QCommandLineOption Teams(u"teams"_s,
                                   u"Export once per team under PREFIX-NAME in its colour, e.g. red=#a02828,blue=#2848a0."_s,
                                   u"NAME=#rrggbb,..."_s);
    Parser.addOptions({Out, FormatList, DirectionList, AnimationList, Walk, Scale, Gif, Sheets, Recolour, Jobs, Random,
                       Seed, Teams});
    Parser.addPositionalArgument(u"LIST.txt"_s, u"The list file saved by taliwor (none with --random)."_s);

    const auto usageError = [&](const QString &Message) {
        return complain(u"taliwor-export: %1\nTry 'taliwor-export --help'."_s.arg(Message), BadInput);
    };
    // The arguments as the bytes given (App.arguments() makes a U+FFFD of each byte that is not
    // UTF-8): the list, --out and --sheets name the files the user meant.
    if (!Parser.parse(fileio::argumentsOf(argc, argv)))
        return usageError(Parser.errorText());
    if (Parser.isSet(Help)) {
        std::fputs(Parser.helpText().toLocal8Bit().constData(), stdout);
        return fileio::finishStandardOutput(u"taliwor-export"_s) ? 0 : OutputFailed;
    }
    if (Parser.isSet(Version)) {
        std::printf("taliwor-export %s\n", TALIWOR_VERSION);
        return fileio::finishStandardOutput(u"taliwor-export"_s) ? 0 : OutputFailed;
    }
    const QStringList Lists = Parser.positionalArguments();
    const bool Drawn = Parser.isSet(Random);
    if (Drawn && !Lists.isEmpty())
        return usageError(u"--random draws the figures; give no list file with it"_s);
    if (!Drawn && Lists.size() != 1)
        return usageError(Lists.isEmpty() ? u"no list file given"_s : u"one list file at a time"_s);
    int RandomCount = 0;
    quint32 RandomSeed = 0;
    if (Drawn) {
        const auto Count = wholeNumber(Parser.value(Random), 1, sprite::layout::MaxRandomFigures);
        if (!Count)
            return usageError(u"--random is a whole number from 1 to %1, not '%2'"_s.arg(sprite::layout::MaxRandomFigures)
                                  .arg(Parser.value(Random)));
        RandomCount = int(*Count);
        if (!Parser.isSet(Seed))
            return usageError(u"--random needs --seed S (a whole number from 0 to 4294967295), so that the same "
                              "figures can be made again"_s);
        const auto Value = wholeNumber(Parser.value(Seed), 0, 0xffffffffu);
        if (!Value)
            return usageError(u"--seed is a whole number from 0 to 4294967295, not '%1'"_s.arg(Parser.value(Seed)));
        RandomSeed = quint32(*Value);
    } else if (Parser.isSet(Seed)) {
        return usageError(u"--seed is the seed of --random; without --random there is nothing to draw"_s);
    }
    QList<exporter::Team> TeamList;
    if (Parser.isSet(Teams)) {
        const exporter::TeamListRead Read = exporter::readTeamList(Parser.values(Teams).join(u','));
        if (Read.Problem)
            return usageError(exporter::englishText(*Read.Problem));
        TeamList = Read.Values;
    }
    if (!Parser.isSet(Out) || Parser.value(Out).isEmpty())
        return usageError(u"--out PREFIX is required"_s);

    exporter::ExportOptions Options;
    Options.Prefix = prefixOf(Parser.value(Out));
    if (const QString Problem = prefixNameProblem(Parser.value(Out), Options.Prefix); !Problem.isEmpty())
        return usageError(Problem);
    if (Options.Prefix.endsWith(u'/') || fileio::isFolder(Options.Prefix))
        return usageError(u"--out %1 is a folder; give a path without extension, e.g. %2"_s.arg(
            fileio::quotedName(Options.Prefix), fileio::quotedName(QDir(Options.Prefix).filePath(u"army"_s))));
    Options.Gif = Parser.isSet(Gif);
    const QString ScaleText = Parser.value(Scale);
    if (ScaleText != u"1"_s && ScaleText != u"2"_s && ScaleText != u"4"_s)
        return usageError(u"--scale is 1, 2 or 4, not '%1'"_s.arg(ScaleText));
    Options.Scale = ScaleText.toInt();
    if (Parser.isSet(Jobs)) {
        bool Number = false;
        const int Count = Parser.value(Jobs).toInt(&Number);
        if (!Number || Count < 1 || Count > MaxJobs)
            return usageError(u"--jobs is a whole number from 1 to %1, not '%2'"_s.arg(MaxJobs).arg(Parser.value(Jobs)));
        Options.Jobs = Count;
    }
    if (Parser.isSet(FormatList)) {
        const auto Read = exporter::readFormatList(Parser.values(FormatList).join(u','));
        if (Read.Problem)
            return usageError(exporter::englishText(*Read.Problem));
        Options.Formats = Read.Values;
    }
    if (Parser.isSet(DirectionList)) {
        const auto Read = exporter::readDirectionList(Parser.values(DirectionList).join(u','));
        if (Read.Problem)
            return usageError(exporter::englishText(*Read.Problem));
        Options.Directions = Read.Values;
    }
    if (Parser.isSet(AnimationList)) {
        const auto Read = exporter::readAnimationList(Parser.values(AnimationList).join(u','));
        if (Read.Problem)
            return usageError(exporter::englishText(*Read.Problem));
        Options.Animations.Animations = Read.Values;
    }
    if (Parser.isSet(Walk)) {
        // Given more than once, the last one counts, as for --scale.
        const exporter::WalkRead Read = exporter::readWalk(Parser.values(Walk).constLast());
        if (Read.Problem)
            return usageError(exporter::englishText(*Read.Problem));
        Options.Animations.WalkPingPong = Read.PingPong;
    }
    if (const auto Problem = exporter::combinationProblem(Options.Formats, Parser.isSet(DirectionList), Options.Animations))
        return usageError(exporter::englishText(*Problem));
    sprite::layout::Recolours Over;
    if (Parser.isSet(Recolour)) {
        // Given more than once, the lists are joined, as --format and --directions are.
        const QString Given = Parser.values(Recolour).join(u',');
        // A token of no form at all is told in the option's own terms, not a list line's.
        for (const QStringView Token : QStringView(Given).split(u',')) {
            sprite::layout::TokenProblem Why{};
            if (!Given.isEmpty() && !sprite::layout::parseToken(Token, &Why) && Why == sprite::layout::TokenProblem::Form)
                return usageError(u"--recolour: '%1' is not a colour token layer.role=#rrggbb; --recolour takes "
                                  "such tokens separated by commas"_s.arg(Token));
        }
        QString Problem;
        const auto Colours = sprite::layout::parseTokenList(Given, u',', &Problem);
        if (!Colours || Given.isEmpty())
            return usageError(u"--recolour: %1"_s.arg(Colours ? u"no colour token given"_s : Problem));
        Over = *Colours;
    }

    // Own sheets: every file found is checked before anything is read or written.
    TOmegaImageList OwnSheets;
    const TOmegaImageList *DrawnFrom = nullptr;
    // The layers drawn from an own walk sheet, and the built-in pictures of every item: an
    // animation's item of such a layer that still holds the built-in picture would draw the
    // built-in variants' frames over the own walk's rows.
    std::array<bool, sprite::layout::LayerCount> OwnLayer{};
    QList<QImage> BuiltInPictures;
    if (Parser.isSet(Sheets)) {
        const sprite::check::SheetFolderRead Read = sprite::check::readSheetFolder(Parser.value(Sheets));
        for (const sprite::check::SheetNotice &Notice : Read.Notices)
            complain(u"taliwor-export: warning: %1"_s.arg(sprite::check::englishText(Notice)), 0);
        if (Read.Problem)
            return complain(sprite::check::englishText(*Read.Problem), BadInput);
        sprite::loadSheets(OwnSheets);
        QList<QImage> BuiltIn;
        for (int Index = 0; Index < OwnSheets.ImageList.Count(); ++Index)
            BuiltIn.append(OwnSheets.ImageList[Index].Picture);
        sprite::useSheets(OwnSheets, Read.Pictures, BuiltIn, Read.Roles);
        DrawnFrom = &OwnSheets;
        BuiltInPictures = BuiltIn;
        for (int Sheet = 0; Sheet < sprite::layout::LayerCount; ++Sheet)
            OwnLayer[size_t(Sheet)] = !Read.Pictures.at(size_t(Sheet)).isNull();
        for (int Sheet = 0; Sheet < int(Read.Pictures.size()); ++Sheet)
            if (!Read.Pictures.at(size_t(Sheet)).isNull())
                Options.Inputs << QDir(Parser.value(Sheets)).filePath(sprite::check::sheetFileName(Sheet));
        // A team colour asked for and an own body or shield sheet that declares no team roles:
        // said once per sheet, as the team colour leaves it as it is.
        const bool TeamAsked = !TeamList.isEmpty() || Over.colour(sprite::layout::Layer::Body, sprite::layout::body::Team)
                               || Over.colour(sprite::layout::Layer::Shield, sprite::layout::shield::Team);
        for (const int Sheet : {int(sprite::layout::Layer::Body), int(sprite::layout::Layer::Shield)}) {
            const auto &Map = Read.Roles[size_t(Sheet)];
            bool Declared = false;
            for (int Row = 0; Map && Row < Map->height() / sprite::layout::TileSize; ++Row)
                Declared = Declared || Map->teamRoles(Row) != 0;
            if (TeamAsked && !Read.Pictures[size_t(Sheet)].isNull() && !Declared)
                complain(u"taliwor-export: warning: %1 has no team roles (\"team\" in %2): the team colour leaves it as it is"_s
                             .arg(sprite::check::sheetFileName(Sheet), QString::fromUtf16(sprite::check::RoleFileName)),
                         0);
        }
        // The role file is read too: an output over it would end every later run on the folder.
        const QString RoleFile = QDir(Parser.value(Sheets)).filePath(QString::fromUtf16(sprite::check::RoleFileName));
        if (fileio::leadsToSomething(RoleFile))
            Options.Inputs << RoleFile;
    }

    // An animation asked for whose sheets are not there: refused before anything is made, with
    // the file it looked for (in the own sheets' folder, when there is one).
    {
        TOmegaImageList BuiltIn;
        if (!DrawnFrom)
            sprite::loadSheets(BuiltIn);
        for (const sprite::layout::Animation Which : Options.Animations.Animations) {
            QString Missing = exporter::missingAnimationSheet(DrawnFrom ? *DrawnFrom : BuiltIn, Which);
            for (const sprite::layout::Layer Of : sprite::layout::Layers) {
                const int Item = sprite::layout::sheetIndex(Which, Of);
                if (Missing.isEmpty() && Which != sprite::layout::Animation::Walk && OwnLayer[size_t(Of)]
                    && Item < BuiltInPictures.size() && Item < OwnSheets.ImageList.Count()
                    && OwnSheets.ImageList[Item].Picture.cacheKey() == BuiltInPictures[Item].cacheKey())
                    Missing = sprite::animationSheetName(Which, Of) + u".png"_s;
            }
            if (!Missing.isEmpty())
                return complain(u"taliwor-export: %1"_s.arg(exporter::englishText(
                                    {exporter::Rule::AnimationUnavailable, {}, 0,
                                     {exporter::animationName(Which),
                                      // Quoted as every message quotes a name.
                                      fileio::quotedName(Parser.isSet(Sheets) ? QDir(Parser.value(Sheets)).filePath(Missing)
                                                                              : Missing)},
                                     0})),
                                BadInput);
        }
    }

    // Made for this run only: a failure below removes them with the outputs.
    MadeFolders Folders;
    if (const QString Problem = Folders.make(QFileInfo(Options.Prefix).path()); !Problem.isEmpty())
        return complain(u"taliwor-export: %1"_s.arg(Problem), OutputFailed);
    try {
        // What the folder's lock found of a killed run, said before this run writes anything.
        Options.Notice = [](const fileio::Message &Told) {
            complain(u"taliwor-export: %1"_s.arg(fileio::englishText(Told)), 0);
        };
        QStringList Written;
        if (!Drawn && TeamList.isEmpty()) {
            Written = exporter::exportListFile(Lists.front(), Options, DrawnFrom, Over);
        } else {
            exporter::CharacterRenderer Renderer(Options.Scale, DrawnFrom);
            QList<sprite::layout::Composition> List;
            std::optional<QByteArray> ListBytes;
            if (Drawn) {
                List = sprite::layout::randomArmy(RandomCount, RandomSeed, Renderer.sheetRows());
                QStringList Lines;
                for (const sprite::layout::Composition &Each : List)
                    Lines << Each.toCharacterLine();
                ListBytes = charlist::listFileBytes(Lines);
            } else {
                List = charlist::readListFile(Lists.front(), Renderer.sheetRows());
                if (List.isEmpty())
                    throw charlist::listError({charlist::Rule::NoCharacter, Lists.front(), 0, {}, 0});
                Options.Inputs << Lists.front();
            }
            if (!Over.empty())
                for (sprite::layout::Composition &Each : List)
                    Each.setRecolours(Each.recolours().overlaid(Over));
            Written = exporter::exportArmy(List, Renderer, Options, TeamList, ListBytes);
        }
        Folders.keep();
        // One name a line: a newline in a name is quoted, as ls quotes it.
        for (const QString &Name : Written)
            std::printf("%s\n", fileio::quotedName(Name).toLocal8Bit().constData());
        // Never removed, as this run did not write them, but said: an engine loading the
        // prefix's pages or GIFs by number would find them.
        QStringList Left;
        if (TeamList.isEmpty())
            Left = exporter::filesNotWritten(Options, Written);
        for (const exporter::Team &Each : TeamList) {
            exporter::ExportOptions One = Options;
            One.Prefix = Options.Prefix + u'-' + Each.Name;
            Left << exporter::filesNotWritten(One, Written);
        }
        if (!Left.isEmpty())
            std::fprintf(stderr, "taliwor-export: not part of this export, left as they were: %s\n",
                         quotedNames(Left).join(u' ').toLocal8Bit().constData());
        return fileio::finishStandardOutput(u"taliwor-export"_s) ? 0 : OutputFailed;
    } catch (const charlist::EListFileError &Error) {
        return complain(QString::fromUtf8(Error.what()), BadInput);
    } catch (const fileio::EOutputIsInput &Error) {
        return complain(u"taliwor-export: %1"_s.arg(QString::fromUtf8(Error.what())), BadInput);
    } catch (const std::exception &Error) {
        return complain(u"taliwor-export: %1"_s.arg(QString::fromUtf8(Error.what())), OutputFailed);
    }
}
