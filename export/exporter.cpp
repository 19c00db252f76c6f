#include "exporter.h"

#include "png.h"
#include "workers.h"

#include <QBuffer>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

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
    const Workers Pool(Options.Jobs > 0 ? Options.Jobs : defaultJobs());
    const AtlasLayout Layout(Renderer.scale());
    // Worker 0 draws with Renderer, each other worker with a sibling of its own; a step runs on
    // no more workers than it has pieces (the rows of the fullest page, the GIFs of a batch).
    const qsizetype MostPieces = std::max<qsizetype>(pageRows(Layout, List.size(), 0), Options.Gif ? List.size() : 0);
    std::vector<std::unique_ptr<CharacterRenderer>> Siblings;
    for (int Worker = 1; Worker < std::min<qsizetype>(Pool.count(), MostPieces); ++Worker)
        Siblings.push_back(Renderer.sibling());
    const auto rendererOf = [&](int Worker) -> CharacterRenderer & {
        return Worker == 0 ? Renderer : *Siblings[size_t(Worker - 1)];
    };
    const auto checkCancel = [&Options] {
        if (Options.Cancel && Options.Cancel->load())
            throw EExportCancelled();
    };

    const int Pages = Layout.pageCount(List.size());
    const int Total = Pages + (Options.Gif ? int(List.size()) : 0);
    int Done = 0;
    fileio::OutputSet Outputs;
    // Drawing and encoding stay on the workers; writing each piece runs on one more thread while
    // the next piece is made. Only the writer touches Outputs until it has finished. Declared
    // after Outputs, so that a piece still being written on an error finishes before the set
    // removes its temporaries.
    std::future<void> Writing;
    int Writes = 0; // the steps the piece being written completes
    const auto finishWriting = [&] {
        if (!Writing.valid())
            return;
        Writing.get(); // passes on what the last piece's writing threw
        Done += Writes;
        if (Options.Progress)
            Options.Progress(Done, Total);
    };
    const auto handOff = [&](int Steps, std::function<void()> Write) {
        finishWriting();
        checkCancel();
        Writes = Steps;
        Writing = std::async(std::launch::async, std::move(Write));
    };
    for (int Page = 0; Page < Pages; ++Page) {
        checkCancel();
        const QString Stem = pageStem(Options.Prefix, Page, Pages);
        const QString Png = Stem + u".png"_s;
        auto Json = std::make_shared<QByteArray>(pageJson(Layout, List, Page, QFileInfo(Png).fileName()));
        std::shared_ptr<QByteArray> Encoded;
        {
            QImage Picture = newPagePicture(Layout.pageSize(List.size(), Page));
            if (Picture.isNull())
                throw std::bad_alloc();
            const PixelRows Target = PixelRows::of(Picture);
            Pool.forEach(pageRows(Layout, List.size(), Page), [&](qsizetype Row, int Worker) {
                checkCancel();
                drawPageRow(rendererOf(Worker), List, Layout, Page, int(Row), Target);
            });
            checkCancel();
            Encoded = std::make_shared<QByteArray>(encodePng(Picture, Pool));
        }
        handOff(1, [&Outputs, Encoded, Json, Stem, Png] {
            Outputs.write(Png, [&](QIODevice &Device) {
                if (Device.write(*Encoded) != Encoded->size())
                    throw fileio::EOutputError(u"cannot write %1: %2"_s.arg(Png, Device.errorString()).toStdString());
            });
            Outputs.write(Stem + u".json"_s, [&](QIODevice &Device) {
                if (Device.write(*Json) != Json->size())
                    throw fileio::EOutputError(u"cannot write %1.json: %2"_s.arg(Stem, Device.errorString()).toStdString());
            });
        });
    }
    if (Options.Gif) {
        // A batch of GIFs, one a worker at a time; written while the next batch is made.
        const qsizetype Batch = qsizetype(Pool.count()) * 2;
        for (qsizetype First = 0; First < List.size(); First += Batch) {
            const qsizetype Count = std::min(Batch, List.size() - First);
            auto Made = std::make_shared<std::vector<QByteArray>>(size_t(Count));
            Pool.forEach(Count, [&](qsizetype Index, int Worker) {
                checkCancel();
                const GifAnimation Walk = walkAnimation(rendererOf(Worker), List[First + Index]);
                QBuffer Device(&(*Made)[size_t(Index)]);
                Device.open(QIODevice::WriteOnly);
                writeGif(Walk, Device);
            });
            handOff(int(Count), [&Outputs, Made, First, Prefix = Options.Prefix] {
                for (size_t Index = 0; Index < Made->size(); ++Index) {
                    const QByteArray &Bytes = (*Made)[Index];
                    const QString Name = gifName(Prefix, First + qsizetype(Index));
                    Outputs.write(Name, [&](QIODevice &Device) {
                        if (Device.write(Bytes) != Bytes.size())
                            throw fileio::EOutputError(u"cannot write %1: %2"_s.arg(Name, Device.errorString()).toStdString());
                    });
                }
            });
        }
    }
    finishWriting();
    checkCancel();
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
