#include "exporter.h"

#include "godot.h"
#include "rpgmaker.h"
#include "tiled.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImageWriter>
#include <QIODevice>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace taliworexport {

namespace {

QString gifName(const QString &Prefix, qsizetype Line)
{
    return u"%1-%2.gif"_s.arg(Prefix).arg(Line);
}

} // namespace

namespace {

bool pagesWritten(const QList<Format> &Formats)
{
    return std::any_of(Formats.begin(), Formats.end(), [](Format Which) { return Which != Format::RpgMaker; });
}

std::optional<GodotVersion> godotOf(const QList<Format> &Formats)
{
    if (Formats.contains(Format::Godot4))
        return GodotVersion::Godot4;
    if (Formats.contains(Format::Godot3))
        return GodotVersion::Godot3;
    return std::nullopt;
}

void checkOptions(const ExportOptions &Options)
{
    const QString Problem = combinationProblem(Options.Formats, Options.Directions != defaultDirections());
    if (!Problem.isEmpty())
        throw std::invalid_argument(Problem.toStdString());
}

} // namespace

QStringList exportFileNames(qsizetype Count, const ExportOptions &Options)
{
    QStringList Names;
    const AtlasLayout Layout(Count, Options.Scale, Options.Directions);
    const int Pages = Layout.pages();
    if (pagesWritten(Options.Formats))
        for (int Page = 0; Page < Pages; ++Page) {
            const QString Stem = pageStem(Options.Prefix, Page, Pages);
            Names << Stem + u".png"_s;
            if (Options.Formats.contains(Format::Atlas))
                Names << Stem + u".json"_s;
            if (Options.Formats.contains(Format::Tiled))
                Names << Stem + u".tsx"_s;
        }
    if (godotOf(Options.Formats))
        for (qsizetype Line = 0; Line < Count; ++Line)
            Names << godotResourceName(Options.Prefix, Line);
    if (Options.Formats.contains(Format::RpgMaker))
        for (qsizetype Line = 0; Line < Count; ++Line)
            Names << rpgMakerSheetName(Options.Prefix, Line);
    if (Options.Gif)
        for (qsizetype Line = 0; Line < Count; ++Line)
            Names << gifName(Options.Prefix, Line);
    return Names;
}

QStringList filesNotWritten(const ExportOptions &Options, const QStringList &Written)
{
    const QFileInfo Prefix(Options.Prefix);
    const QString Base = QRegularExpression::escape(Prefix.fileName());
    // Every format's names: pages, their JSON and tilesets, GIFs, Godot resources, and the
    // RPG Maker sheets, whose names start with '$'.
    const QRegularExpression Ours(
        u"^(%1(\\.(png|json|tsx)|-(0|[1-9][0-9]*)\\.(png|json|tsx|gif|tres))|\\$%1-(0|[1-9][0-9]*)\\.png)$"_s.arg(Base));
    QStringList WrittenNames;
    for (const QString &Name : Written)
        WrittenNames << QFileInfo(Name).fileName();
    QStringList Left;
    const QDir Folder = Prefix.absoluteDir();
    for (const QString &Name : Folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (Ours.match(Name).hasMatch() && !WrittenNames.contains(Name))
            Left << Options.Prefix.chopped(Prefix.fileName().size()) + Name;
    // Numbered names in the order of their numbers, as the pages and lines go.
    std::sort(Left.begin(), Left.end(), [](const QString &A, const QString &B) {
        return A.size() != B.size() ? A.size() < B.size() : A < B;
    });
    return Left;
}

QStringList exportCompositions(const QList<Composition> &List, CharacterRenderer &Renderer,
                               const ExportOptions &Options)
{
    if (List.isEmpty())
        throw std::invalid_argument("the list holds no character");
    checkOptions(Options);
    fileio::OutputSet Outputs(Options.Prefix);
    // Before anything is drawn or written: no output may be a file the run reads.
    ExportOptions Drawn = Options;
    Drawn.Scale = Renderer.scale();
    Outputs.protectInputs(Options.Inputs, exportFileNames(List.size(), Drawn));
    const auto writeBytes = [&Outputs](const QString &Name, const QByteArray &Bytes) {
        Outputs.write(Name, [&](QIODevice &Device) {
            if (Device.write(Bytes) != Bytes.size())
                throw fileio::EOutputError(Name, Device.errorString());
        });
    };
    const auto writePng = [&Outputs](const QString &Name, const QImage &Picture) {
        Outputs.write(Name, [&](QIODevice &Device) {
            QImageWriter Writer(&Device, "png");
            if (!Writer.write(Picture))
                throw fileio::EOutputError(Name, Writer.errorString());
        });
    };
    // Declared before the writer below, which uses them until it has finished.
    const AtlasLayout Layout(List.size(), Renderer.scale(), Options.Directions);
    const int Pages = Layout.pages();
    const bool Json = Options.Formats.contains(Format::Atlas);
    const bool Tiled = Options.Formats.contains(Format::Tiled);
    // Drawing stays on this thread; encoding and writing each piece runs on a second one while
    // the next piece is drawn. Only the writer touches Outputs until it has finished, and at
    // most two pages are in memory: the one being written and the one being drawn. Declared
    // after Outputs, so that a piece still being written on an error finishes before the set
    // removes its temporaries.
    std::future<void> Writing;
    const auto handOff = [&Writing](std::function<void()> Write) {
        if (Writing.valid())
            Writing.get(); // passes on what the last piece's writing threw
        Writing = std::async(std::launch::async, std::move(Write));
    };
    const bool RpgMaker = Options.Formats.contains(Format::RpgMaker);
    const int Pieces = (pagesWritten(Options.Formats) ? Pages : 0) + (RpgMaker ? int(List.size()) : 0)
                       + (Options.Gif ? int(List.size()) : 0);
    // Each piece (a page, an RPG Maker sheet, a GIF) starts with a look at the cancel flag and a
    // word of progress.
    int Piece = 0;
    const auto startPiece = [&Options, &Piece, Pieces] {
        if (Options.Cancelled && Options.Cancelled())
            throw EExportCancelled();
        if (Options.Progress)
            Options.Progress(++Piece, Pieces);
    };
    if (pagesWritten(Options.Formats))
        for (int Page = 0; Page < Pages; ++Page) {
            startPiece();
            const QString Stem = pageStem(Options.Prefix, Page, Pages);
            const QString Png = Stem + u".png"_s;
            const QString PngName = QFileInfo(Png).fileName();
            auto Made = std::make_shared<AtlasPage>(renderPage(Renderer, List, Layout, Page, PngName, Json));
            handOff([&, Made, Stem, Png, PngName, Page] {
                writePng(Png, Made->Picture);
                if (Json)
                    writeBytes(Stem + u".json"_s, Made->Json);
                if (Tiled)
                    writeBytes(Stem + u".tsx"_s, tiledTileset(Layout, Page, QFileInfo(Stem).fileName(), PngName));
            });
        }
    if (const std::optional<GodotVersion> Godot = godotOf(Options.Formats))
        handOff([&, Version = *Godot] {
            for (qsizetype Line = 0; Line < List.size(); ++Line) {
                // Beside its page: the page's own file name is the path relative to it.
                const QString Page = QFileInfo(pageStem(Options.Prefix, Layout.pageOf(Line), Pages) + u".png"_s).fileName();
                writeBytes(godotResourceName(Options.Prefix, Line), godotSpriteFrames(Version, Layout, Line, Page));
            }
        });
    if (RpgMaker)
        for (qsizetype Line = 0; Line < List.size(); ++Line) {
            startPiece();
            auto Sheet = std::make_shared<QImage>(rpgMakerSheet(Renderer, List[Line]));
            handOff([&, Sheet, Name = rpgMakerSheetName(Options.Prefix, Line)] { writePng(Name, *Sheet); });
        }
    if (Options.Gif)
        for (qsizetype Line = 0; Line < List.size(); ++Line) {
            startPiece();
            auto Walk = std::make_shared<GifAnimation>(walkAnimation(Renderer, List[Line], Options.Directions));
            handOff([&Outputs, Walk, Name = gifName(Options.Prefix, Line)] {
                Outputs.write(Name, [&](QIODevice &Device) { writeGif(*Walk, Device); });
            });
        }
    Writing.get();
    // The last moment to stop: from here on the files take their names.
    if (Options.Cancelled && Options.Cancelled())
        throw EExportCancelled();
    const QStringList Names = Outputs.fileNames();
    Outputs.commit();
    return Names;
}

QStringList exportListFile(const QString &ListFile, const ExportOptions &Options,
                           const TOmegaImageList *Sheets, const colourroles::Recolours &Over)
{
    CharacterRenderer Renderer(Options.Scale, Sheets);
    QList<Composition> List = readListFile(ListFile, Renderer.sheetRows());
    if (!Over.empty())
        for (Composition &Each : List)
            Each.setRecolours(Each.recolours().overlaid(Over));
    if (List.isEmpty())
        throw EListFileError(ListFile, 0, emptyListProblem());
    ExportOptions WithList = Options;
    WithList.Inputs << ListFile;
    return exportCompositions(List, Renderer, WithList);
}

} // namespace taliworexport
