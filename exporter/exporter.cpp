#include "exporter/exporter.h"

#include "exporter/godot.h"
#include "exporter/png.h"
#include "exporter/rpgmaker.h"
#include "exporter/tiled.h"
#include "exporter/workers.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImageWriter>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include <pthread.h>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

QString gifName(const QString &Prefix, qsizetype Line)
{
    return u"%1-%2.gif"_s.arg(Prefix).arg(Line);
}

} // namespace

namespace {

// SIGINT and SIGTERM held on the exporting thread and on the workers it starts (which take its
// mask), and let through on the thread that writes while it writes: the output set's cleanup,
// which those signals run, then runs on the one thread that makes the set's files, never while
// another thread is making one. A signal that comes while nothing is written waits for the next
// write, or for the end of the export.
class InterruptsHeld
{
public:
    InterruptsHeld()
    {
        sigemptyset(&Held);
        sigaddset(&Held, SIGINT);
        sigaddset(&Held, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &Held, &Before);
    }
    ~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &Before, nullptr); }
    InterruptsHeld(const InterruptsHeld &) = delete;
    InterruptsHeld &operator=(const InterruptsHeld &) = delete;

    // On the writing thread: the signals as they were before the export, until the returned
    // object goes (before the thread ends, so that a thread finishing its last write never takes
    // a signal while the next one writes).
    class Through
    {
    public:
        explicit Through(const InterruptsHeld &Owner) : Held(Owner.Held)
        {
            pthread_sigmask(SIG_SETMASK, &Owner.Before, nullptr);
        }
        ~Through() { pthread_sigmask(SIG_BLOCK, &Held, nullptr); }
        Through(const Through &) = delete;
        Through &operator=(const Through &) = delete;

    private:
        sigset_t Held;
    };

private:
    sigset_t Held;
    sigset_t Before;
};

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
    // Declared before the output set, so that a signal held till the end comes after the set
    // has put everything in order.
    const InterruptsHeld Interrupts;
    const auto checkCancel = [&Options] {
        if (Options.Cancelled && Options.Cancelled())
            throw EExportCancelled();
    };
    fileio::OutputSet Outputs(Options.Prefix);
    if (Options.Notice)
        for (const fileio::Message &Told : Outputs.recovered())
            Options.Notice(Told);
    // Before anything is drawn or written: no output may be a file the run reads.
    ExportOptions Drawn = Options;
    Drawn.Scale = Renderer.scale();
    Outputs.protectInputs(Options.Inputs, exportFileNames(List.size(), Drawn));
    const auto writeBytes = [&Outputs](const QString &Name, const QByteArray &Bytes) {
        Outputs.write(Name, [&](QIODevice &Device) {
            // A write that the system cuts short (the file-size limit, a full disk) first fails
            // with no reason, as Qt's file engine keeps none for a short write; the next attempt
            // meets the system's error, which the set then names. The device is a file of the
            // set; its buffer is flushed here to see the failure while the bytes are known.
            const auto failed = [&] {
                throw fileio::EOutputError(Name, errno);
            };
            const qint64 Written = Device.write(Bytes);
            if (Written != Bytes.size()) {
                if (Written >= 0)
                    (void)Device.write(Bytes.constData() + Written, Bytes.size() - Written);
                failed();
            }
            if (auto *File = dynamic_cast<QFileDevice *>(&Device); File && !File->flush()) {
                (void)File->flush();
                failed();
            }
        });
    };
    const auto writePng = [&Outputs](const QString &Name, const QImage &Picture) {
        Outputs.write(Name, [&](QIODevice &Device) {
            QImageWriter Writer(&Device, "png");
            if (!Writer.write(Picture))
                throw fileio::EOutputError(Name, errno);
        });
    };
    // Declared before the writer below, which uses them until it has finished.
    const AtlasLayout Layout(List.size(), Renderer.scale(), Options.Directions);
    const int Pages = Layout.pages();
    const bool PagesWritten = pagesWritten(Options.Formats);
    const bool Json = Options.Formats.contains(Format::Atlas);
    const bool Tiled = Options.Formats.contains(Format::Tiled);
    const std::optional<GodotVersion> Godot = godotOf(Options.Formats);
    const bool RpgMaker = Options.Formats.contains(Format::RpgMaker);

    const Workers Pool(Options.Jobs > 0 ? Options.Jobs : defaultJobs());
    // Worker 0 draws with Renderer, each other worker with a sibling of its own; a step runs on
    // no more workers than it has pieces (the rows of the fullest page, the GIFs of a batch).
    const qsizetype MostPieces = std::max<qsizetype>(PagesWritten ? Layout.rows(0) : 0, Options.Gif ? List.size() : 0);
    std::vector<std::unique_ptr<CharacterRenderer>> Siblings;
    for (qsizetype Worker = 1; Worker < std::min<qsizetype>(Pool.count(), MostPieces); ++Worker)
        Siblings.push_back(Renderer.sibling());
    const auto rendererOf = [&](int Worker) -> CharacterRenderer & {
        return Worker == 0 ? Renderer : *Siblings[size_t(Worker - 1)];
    };

    const int Pieces = (PagesWritten ? Pages : 0) + (RpgMaker ? int(List.size()) : 0) + (Options.Gif ? int(List.size()) : 0);
    // Each piece (a page, an RPG Maker sheet, a GIF) starts, on this thread, with a look at the
    // cancel flag and a word of progress; the GIFs of a batch start together.
    int Piece = 0;
    const auto startPiece = [&] {
        checkCancel();
        if (Options.Progress)
            Options.Progress(++Piece, Pieces);
    };
    // Drawing and encoding run on the workers; writing each piece runs on one more thread while
    // the next piece is made. Only the writer touches Outputs until it has finished. Declared
    // after Outputs, so that a piece still being written on an error finishes before the set
    // removes its temporaries.
    std::future<void> Writing;
    const auto finishWriting = [&] {
        if (Writing.valid())
            Writing.get(); // passes on what the last piece's writing threw
    };
    const auto handOff = [&](std::function<void()> Write) {
        finishWriting();
        Writing = std::async(std::launch::async, [&Interrupts, Write = std::move(Write)] {
            const InterruptsHeld::Through Open(Interrupts);
            Write();
        });
    };
    // One picture for all the pages of its size: every page draws all its pixels, and a new
    // picture of tens of megabytes a page cost the kernel a tenth of a 4:1 export in page faults.
    QImage Picture;
    if (PagesWritten)
        for (int Page = 0; Page < Pages; ++Page) {
            startPiece();
            const QString Stem = pageStem(Options.Prefix, Page, Pages);
            const QString Png = Stem + u".png"_s;
            const QString PngName = QFileInfo(Png).fileName();
            // The description is written out on a thread of its own while the workers draw and
            // encode the page: made on this thread it held every worker up (about a fifth of a
            // 1:1 export, more with recolours, whose tokens it spells out per character).
            std::future<QByteArray> Describing;
            if (Json)
                Describing = std::async(std::launch::async, [&, Page, PngName] {
                    return pageJson(Layout, List, Page, PngName);
                });
            std::shared_ptr<QByteArray> Encoded;
            {
                if (Picture.size() != Layout.pageSize(Page))
                    Picture = newPagePicture(Layout.pageSize(Page));
                if (Picture.isNull())
                    throw std::bad_alloc();
                const PixelRows Target = PixelRows::of(Picture);
                Pool.forEach(Layout.rows(Page), [&](qsizetype Row, int Worker) {
                    drawPageRow(rendererOf(Worker), List, Layout, Page, int(Row), Target);
                });
                Encoded = std::make_shared<QByteArray>(encodePng(Picture, Pool));
            }
            auto Description = std::make_shared<QByteArray>(Describing.valid() ? Describing.get() : QByteArray());
            handOff([&, Encoded, Description, Stem, Png, PngName, Page] {
                writeBytes(Png, *Encoded);
                if (Json)
                    writeBytes(Stem + u".json"_s, *Description);
                if (Tiled)
                    writeBytes(Stem + u".tsx"_s, tiledTileset(Layout, Page, QFileInfo(Stem).fileName(), PngName));
            });
        }
    if (Godot)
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
    if (Options.Gif) {
        // A batch of GIFs, one a worker at a time; written while the next batch is made.
        const qsizetype Batch = qsizetype(Pool.count()) * 2;
        for (qsizetype First = 0; First < List.size(); First += Batch) {
            const qsizetype Count = std::min(Batch, List.size() - First);
            for (qsizetype Index = 0; Index < Count; ++Index)
                startPiece();
            auto Made = std::make_shared<std::vector<QByteArray>>(size_t(Count));
            Pool.forEach(Count, [&](qsizetype Index, int Worker) {
                const GifAnimation Walk = walkAnimation(rendererOf(Worker), List[First + Index], Options.Directions);
                QBuffer Device(&(*Made)[size_t(Index)]);
                Device.open(QIODevice::WriteOnly);
                writeGif(Walk, Device);
            });
            handOff([&, Made, First] {
                for (size_t Index = 0; Index < Made->size(); ++Index)
                    writeBytes(gifName(Options.Prefix, First + qsizetype(Index)), (*Made)[Index]);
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
                           const TOmegaImageList *Sheets, const sprite::layout::Recolours &Over)
{
    CharacterRenderer Renderer(Options.Scale, Sheets);
    QList<Composition> List = charlist::readListFile(ListFile, Renderer.sheetRows());
    if (!Over.empty())
        for (Composition &Each : List)
            Each.setRecolours(Each.recolours().overlaid(Over));
    if (List.isEmpty())
        throw charlist::listError({charlist::Rule::NoCharacter, ListFile, 0, {}, 0});
    ExportOptions WithList = Options;
    WithList.Inputs << ListFile;
    return exportCompositions(List, Renderer, WithList);
}

} // namespace exporter
