#include "exporter.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QIODevice>

#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace taliworexport {

namespace {

QString gifName(const QString &Prefix, qsizetype Line)
{
    return u"%1-%2.gif"_s.arg(Prefix).arg(Line);
}

} // namespace

QStringList exportFileNames(qsizetype Count, const ExportOptions &Options)
{
    QStringList Names;
    const int Pages = pageCount(Count, Options.Scale);
    for (int Page = 0; Page < Pages; ++Page) {
        const QString Stem = pageStem(Options.Prefix, Page, Pages);
        Names << Stem + u".png"_s << Stem + u".json"_s;
    }
    if (Options.Gif)
        for (qsizetype Line = 0; Line < Count; ++Line)
            Names << gifName(Options.Prefix, Line);
    return Names;
}

QStringList exportCompositions(const QList<Composition> &List, CharacterRenderer &Renderer,
                               const ExportOptions &Options)
{
    if (List.isEmpty())
        throw std::invalid_argument("the list holds no character");
    fileio::OutputSet Outputs;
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
    const int Pages = pageCount(List.size(), Renderer.scale());
    const int Pieces = Pages + (Options.Gif ? int(List.size()) : 0);
    // Each piece starts with a look at the cancel flag and a word of progress.
    const auto startPiece = [&Options, Pieces](int Piece) {
        if (Options.Cancelled && Options.Cancelled())
            throw EExportCancelled();
        if (Options.Progress)
            Options.Progress(Piece, Pieces);
    };
    for (int Page = 0; Page < Pages; ++Page) {
        startPiece(Page + 1);
        const QString Stem = pageStem(Options.Prefix, Page, Pages);
        const QString Png = Stem + u".png"_s;
        auto Made = std::make_shared<AtlasPage>(renderPage(Renderer, List, Page, QFileInfo(Png).fileName()));
        handOff([&Outputs, Made, Stem, Png] {
            Outputs.write(Png, [&](QIODevice &Device) {
                QImageWriter Writer(&Device, "png");
                if (!Writer.write(Made->Picture))
                    throw fileio::EOutputError(u"cannot write %1: %2"_s.arg(Png, Writer.errorString()).toStdString());
            });
            Outputs.write(Stem + u".json"_s, [&](QIODevice &Device) {
                if (Device.write(Made->Json) != Made->Json.size())
                    throw fileio::EOutputError(u"cannot write %1.json: %2"_s.arg(Stem, Device.errorString()).toStdString());
            });
        });
    }
    if (Options.Gif)
        for (qsizetype Line = 0; Line < List.size(); ++Line) {
            startPiece(Pages + int(Line) + 1);
            auto Walk = std::make_shared<GifAnimation>(walkAnimation(Renderer, List[Line]));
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
        throw EListFileError(ListFile, 0, u"the list holds no character"_s);
    return exportCompositions(List, Renderer, Options);
}

} // namespace taliworexport
