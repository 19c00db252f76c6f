#include "exporter.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QIODevice>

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
    OutputSet Outputs;
    const int Pages = pageCount(List.size(), Renderer.scale());
    for (int Page = 0; Page < Pages; ++Page) {
        const QString Stem = pageStem(Options.Prefix, Page, Pages);
        const QString Png = Stem + u".png"_s;
        // The page's picture lives only until its PNG is written.
        {
            AtlasPage Made = renderPage(Renderer, List, Page, QFileInfo(Png).fileName());
            Outputs.write(Png, [&](QIODevice &Device) {
                QImageWriter Writer(&Device, "png");
                if (!Writer.write(Made.Picture))
                    throw EOutputError(u"cannot write %1: %2"_s.arg(Png, Writer.errorString()).toStdString());
            });
            Outputs.write(Stem + u".json"_s, [&](QIODevice &Device) {
                if (Device.write(Made.Json) != Made.Json.size())
                    throw EOutputError(u"cannot write %1.json: %2"_s.arg(Stem, Device.errorString()).toStdString());
            });
        }
    }
    if (Options.Gif)
        for (qsizetype Line = 0; Line < List.size(); ++Line) {
            const GifAnimation Walk = walkAnimation(Renderer, List[Line]);
            Outputs.write(gifName(Options.Prefix, Line), [&](QIODevice &Device) { writeGif(Walk, Device); });
        }
    const QStringList Names = Outputs.fileNames();
    Outputs.commit();
    return Names;
}

QStringList exportListFile(const QString &ListFile, const ExportOptions &Options,
                           const TOmegaImageList *Sheets)
{
    CharacterRenderer Renderer(Options.Scale, Sheets);
    const QList<Composition> List = readListFile(ListFile, Renderer.sheetRows());
    if (List.isEmpty())
        throw EListFileError(ListFile, 0, u"the list holds no character"_s);
    return exportCompositions(List, Renderer, Options);
}

} // namespace taliworexport
