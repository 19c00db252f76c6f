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
#include <array>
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

namespace {

// One export, phase by phase: the pages, the Godot resources, the RPG Maker sheets, the GIFs,
// then the commit. Its members are made in the order they are declared and go in the reverse
// order, which is what keeps the run safe on an error: the writer (Writing) finishes its file
// before the output set removes its temporaries, and the set has put everything in order before
// the interrupts held during the run come through.
class ExportRun
{
public:
    ExportRun(const QList<Composition> &List, CharacterRenderer &Renderer, const ExportOptions &Options);
    ExportRun(const ExportRun &) = delete;
    ExportRun &operator=(const ExportRun &) = delete;

    // Makes and writes every file, commits the set and returns the names written.
    QStringList run();

private:
    void checkCancel() const;
    // Looks at the cancel flag and tells the progress of one more piece (a page, an RPG Maker
    // sheet, a GIF), on the exporting thread.
    void startPiece();
    CharacterRenderer &rendererOf(int Worker);
    void writeBytes(const QString &Name, const QByteArray &Bytes);
    void writePng(const QString &Name, const QImage &Picture);
    // Writes on the writing thread once the piece before has been written, while the next piece
    // is made; passes on what the piece before threw.
    void handOff(std::function<void()> Write);
    void finishWriting();

    void writePages();
    void writeGodot();
    void writeRpgMaker();
    void writeGifs();

    const QList<Composition> &List;
    CharacterRenderer &Renderer;
    const ExportOptions &Options;
    const InterruptsHeld Interrupts;
    // The run's own set, unless it writes into one given (ExportOptions::Into).
    std::optional<fileio::OutputSet> OwnOutputs;
    fileio::OutputSet &Outputs;
    const AtlasLayout Layout;
    const int Pages;
    const bool PagesWritten;
    const bool Json;
    const bool Tiled;
    const std::optional<GodotVersion> Godot;
    const bool RpgMaker;
    const Workers Pool;
    // Worker 0 draws with Renderer, each other worker that draws with a sibling of its own.
    std::vector<std::unique_ptr<CharacterRenderer>> Siblings;
    const int Pieces;
    int Piece = 0;
    // The two page pictures: one drawn while the other's bands are deflated, each kept for the
    // pages of its size (a new picture of tens of megabytes a page cost the kernel a tenth of a
    // 4:1 export in page faults).
    std::array<QImage, 2> Pictures;
    // Only the writer touches Outputs until it has finished.
    std::future<void> Writing;
};

ExportRun::ExportRun(const QList<Composition> &List_, CharacterRenderer &Renderer_, const ExportOptions &Options_)
    : List(List_), Renderer(Renderer_), Options(Options_),
      Outputs(Options_.Into ? *Options_.Into : OwnOutputs.emplace(Options_.Prefix)),
      Layout(List.size(), Renderer.scale(), Options.Directions), Pages(Layout.pages()),
      PagesWritten(pagesWritten(Options.Formats)), Json(Options.Formats.contains(Format::Atlas)),
      Tiled(Options.Formats.contains(Format::Tiled)), Godot(godotOf(Options.Formats)),
      RpgMaker(Options.Formats.contains(Format::RpgMaker)),
      Pool(Options.Jobs > 0 ? Options.Jobs : defaultJobs()),
      Pieces((PagesWritten ? Pages : 0) + (RpgMaker ? int(List.size()) : 0) + (Options.Gif ? int(List.size()) : 0))
{
    // A set given from outside has told its own.
    if (Options.Notice && !Options.Into)
        for (const fileio::Message &Told : Outputs.recovered())
            Options.Notice(Told);
    // Before anything is drawn or written: no output may be a file the run reads.
    ExportOptions Drawn = Options;
    Drawn.Scale = Renderer.scale();
    Outputs.protectInputs(Options.Inputs, exportFileNames(List.size(), Drawn));
    // A step runs on no more workers than it has pieces: the rows of the fullest page with the
    // bands of the page before, or the GIFs of a batch.
    const qsizetype PagePieces = PagesWritten ? Layout.rows(0) + pngBandCount(Layout.pageSize(0), PngSearchBandBytes) : 0;
    const qsizetype MostPieces = std::max<qsizetype>(PagePieces, Options.Gif ? List.size() : 0);
    for (qsizetype Worker = 1; Worker < std::min<qsizetype>(Pool.count(), MostPieces); ++Worker)
        Siblings.push_back(Renderer.sibling());
}

void ExportRun::checkCancel() const
{
    if (Options.Cancelled && Options.Cancelled())
        throw EExportCancelled();
}

void ExportRun::startPiece()
{
    checkCancel();
    if (Options.Progress)
        Options.Progress(++Piece, Pieces);
}

CharacterRenderer &ExportRun::rendererOf(int Worker)
{
    return Worker == 0 ? Renderer : *Siblings[size_t(Worker - 1)];
}

void ExportRun::writeBytes(const QString &Name, const QByteArray &Bytes)
{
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
}

void ExportRun::writePng(const QString &Name, const QImage &Picture)
{
    Outputs.write(Name, [&](QIODevice &Device) {
        QImageWriter Writer(&Device, "png");
        if (!Writer.write(Picture))
            throw fileio::EOutputError(Name, errno);
    });
}

void ExportRun::finishWriting()
{
    if (Writing.valid())
        Writing.get(); // passes on what the last piece's writing threw
}

void ExportRun::handOff(std::function<void()> Write)
{
    finishWriting();
    Writing = std::async(std::launch::async, [this, Write = std::move(Write)] {
        const InterruptsHeld::Through Open(Interrupts);
        Write();
    });
}

void ExportRun::writePages()
{
    // One step a page: the workers draw its rows and, as pieces of the same step, deflate the
    // bands of the page drawn before it, so that no worker waits for the other half of the
    // work at the end of a page (a page was drawn, then encoded: two waits a page). The census
    // of a page, short, runs between the steps; its description (JSON) is written on a thread of
    // its own while the workers draw and encode it, as made on this thread it held every worker
    // up (about a fifth of a 1:1 export, more with recolours).
    struct Made
    {
        std::unique_ptr<PngRows> Rows;
        std::future<QByteArray> Description;
        int Page = -1;
    };
    Made Encoding; // the page whose bands are deflated in this step
    for (int Page = 0; Page <= Pages; ++Page) {
        Made Drawing;
        PixelRows Target;
        if (Page < Pages) {
            startPiece();
            Drawing.Page = Page;
            if (Json)
                Drawing.Description = std::async(std::launch::async, [this, Page] {
                    return pageJson(Layout, List, Page, QFileInfo(pageStem(Options.Prefix, Page, Pages) + u".png"_s).fileName());
                });
            QImage &Picture = Pictures[size_t(Page % 2)];
            if (Picture.size() != Layout.pageSize(Page))
                Picture = newPagePicture(Layout.pageSize(Page));
            if (Picture.isNull())
                throw std::bad_alloc();
            Target = PixelRows::of(Picture);
        }
        const int Bands = Encoding.Rows ? Encoding.Rows->bands() : 0;
        const int Rows = Page < Pages ? Layout.rows(Page) : 0;
        // The bands first: they are the longer pieces, and the rows fill the workers' ends.
        Pool.forEach(Bands + Rows, [&](qsizetype Index, int Worker) {
            if (Index < Bands)
                Encoding.Rows->deflate(int(Index));
            else
                drawPageRow(rendererOf(Worker), List, Layout, Page, int(Index - Bands), Target);
        });
        if (Encoding.Rows) {
            auto Encoded = std::make_shared<QByteArray>(Encoding.Rows->file());
            Encoding.Rows.reset();
            auto Description = std::make_shared<QByteArray>(Encoding.Description.valid() ? Encoding.Description.get() : QByteArray());
            handOff([this, Encoded, Description, Done = Encoding.Page] {
                const QString Stem = pageStem(Options.Prefix, Done, Pages);
                const QString PngName = QFileInfo(Stem + u".png"_s).fileName();
                writeBytes(Stem + u".png"_s, *Encoded);
                if (Json)
                    writeBytes(Stem + u".json"_s, *Description);
                if (Tiled)
                    writeBytes(Stem + u".tsx"_s, tiledTileset(Layout, Done, QFileInfo(Stem).fileName(), PngName));
            });
        }
        if (Page < Pages)
            Drawing.Rows = std::make_unique<PngRows>(Pictures[size_t(Page % 2)], Pool);
        Encoding = std::move(Drawing);
    }
}

void ExportRun::writeGodot()
{
    handOff([this, Version = *Godot] {
        for (qsizetype Line = 0; Line < List.size(); ++Line) {
            // Beside its page: the page's own file name is the path relative to it.
            const QString Page = QFileInfo(pageStem(Options.Prefix, Layout.pageOf(Line), Pages) + u".png"_s).fileName();
            writeBytes(godotResourceName(Options.Prefix, Line), godotSpriteFrames(Version, Layout, Line, Page));
        }
    });
}

void ExportRun::writeRpgMaker()
{
    for (qsizetype Line = 0; Line < List.size(); ++Line) {
        startPiece();
        auto Sheet = std::make_shared<QImage>(rpgMakerSheet(Renderer, List[Line]));
        handOff([this, Sheet, Name = rpgMakerSheetName(Options.Prefix, Line)] { writePng(Name, *Sheet); });
    }
}

void ExportRun::writeGifs()
{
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
        handOff([this, Made, First] {
            for (size_t Index = 0; Index < Made->size(); ++Index)
                writeBytes(gifName(Options.Prefix, First + qsizetype(Index)), (*Made)[Index]);
        });
    }
}

QStringList ExportRun::run()
{
    if (PagesWritten)
        writePages();
    if (Godot)
        writeGodot();
    if (RpgMaker)
        writeRpgMaker();
    if (Options.Gif)
        writeGifs();
    finishWriting();
    checkCancel();
    const QStringList Names = Outputs.fileNames();
    if (!Options.Into)
        Outputs.commit();
    return Names;
}

} // namespace

QStringList exportCompositions(const QList<Composition> &List, CharacterRenderer &Renderer,
                               const ExportOptions &Options)
{
    if (List.isEmpty())
        throw std::invalid_argument("the list holds no character");
    checkOptions(Options);
    return ExportRun(List, Renderer, Options).run();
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
