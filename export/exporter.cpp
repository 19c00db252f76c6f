#include "exporter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImageWriter>
#include <QIODevice>

#include <algorithm>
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

QStringList filesNotWritten(const ExportOptions &Options, const QStringList &Written)
{
    const QFileInfo Prefix(Options.Prefix);
    const QString Base = QRegularExpression::escape(Prefix.fileName());
    const QRegularExpression Ours(u"^%1(\\.(png|json)|-(0|[1-9][0-9]*)\\.(png|json|gif))$"_s.arg(Base));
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
    fileio::OutputSet Outputs(Options.Prefix);
    // Before anything is drawn or written: no output may be a file the run reads.
    ExportOptions Drawn = Options;
    Drawn.Scale = Renderer.scale();
    Outputs.protectInputs(Options.Inputs, exportFileNames(List.size(), Drawn));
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
    for (int Page = 0; Page < Pages; ++Page) {
        const QString Stem = pageStem(Options.Prefix, Page, Pages);
        const QString Png = Stem + u".png"_s;
        auto Made = std::make_shared<AtlasPage>(renderPage(Renderer, List, Page, QFileInfo(Png).fileName()));
        handOff([&Outputs, Made, Stem, Png] {
            Outputs.write(Png, [&](QIODevice &Device) {
                QImageWriter Writer(&Device, "png");
                if (!Writer.write(Made->Picture))
                    throw fileio::EOutputError(Png, Writer.errorString());
            });
            Outputs.write(Stem + u".json"_s, [&](QIODevice &Device) {
                if (Device.write(Made->Json) != Made->Json.size())
                    throw fileio::EOutputError(Stem + u".json"_s, Device.errorString());
            });
        });
    }
    if (Options.Gif)
        for (qsizetype Line = 0; Line < List.size(); ++Line) {
            auto Walk = std::make_shared<GifAnimation>(walkAnimation(Renderer, List[Line]));
            handOff([&Outputs, Walk, Name = gifName(Options.Prefix, Line)] {
                Outputs.write(Name, [&](QIODevice &Device) { writeGif(*Walk, Device); });
            });
        }
    Writing.get();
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
