#include "exporter/exporter.h"

#include "exporter/formatwriter.h"
#include "exporter/png.h"
#include "exporter/workers.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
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

// Returns the formats of Formats in the order of formatWriters(), the order their files are
// written in whatever the order they were chosen in.
QList<Format> inWritingOrder(const QList<Format> &Formats)
{
    QList<Format> Ordered;
    for (Format Which : formatWriters())
        if (Formats.contains(Which))
            Ordered << Which;
    return Ordered;
}

bool pagesWritten(const QList<Format> &Formats)
{
    return std::any_of(Formats.begin(), Formats.end(), [](Format Which) { return Which->writesPages(); });
}

void checkOptions(const ExportOptions &Options)
{
    if (const auto Problem = combinationProblem(Options.Formats, Options.Directions != defaultDirections()))
        refuse(*Problem);
}

// Whether Count characters get the single figure's names.
bool singleNames(qsizetype Count, const ExportOptions &Options)
{
    return Options.Single && Count == 1;
}

} // namespace

QStringList exportFileNames(qsizetype Count, const ExportOptions &Options)
{
    QStringList Names;
    const AtlasLayout Layout(Count, Options.Scale, Options.Directions);
    const int Pages = Layout.pages();
    const QList<Format> Formats = inWritingOrder(Options.Formats);
    if (pagesWritten(Formats))
        for (int Page = 0; Page < Pages; ++Page) {
            const QString Stem = pageStem(Options.Prefix, Page, Pages);
            Names << Stem + u".png"_s;
            for (Format Which : Formats)
                if (Which->writesPages())
                    Names << Which->pageFileNames(Stem);
        }
    const bool Single = singleNames(Count, Options);
    for (Format Which : Formats)
        for (qsizetype Line = 0; Line < Count; ++Line)
            if (const QString Name = Which->characterFileName(Options.Prefix, Line, Single); !Name.isEmpty())
                Names << Name;
    if (Options.Gif)
        for (qsizetype Line = 0; Line < Count; ++Line)
            Names << gifName(Options.Prefix, Line);
    return Names;
}

QStringList filesNotWritten(const ExportOptions &Options, const QStringList &Written)
{
    const QFileInfo Prefix(Options.Prefix);
    // Every format's names (pages and the files beside them, each character's own files, and
    // the GIFs), made by the formats themselves for a prefix and a number that stand for any:
    // the prefix's own file name, and nothing or "-<n>".
    const QChar Base(u'\x01');
    const QChar Number(u'\x02');
    QStringList Names{QString(Base) + Number + u".gif"_s};
    QStringList PageFiles{QString(Base) + Number + u".png"_s};
    for (Format Which : formatWriters()) {
        if (Which->writesPages())
            PageFiles << Which->pageFileNames(QString(Base) + Number);
        if (const QString Own = Which->characterFileName(QString(Base), QString(Number)); !Own.isEmpty())
            Names << Own;
    }
    Names << PageFiles;
    QStringList Patterns;
    for (const QString &Name : std::as_const(Names)) {
        QString Pattern = QRegularExpression::escape(Name);
        // A GIF is always numbered.
        const QString AnyNumber = Name.endsWith(u".gif"_s) ? u"-(0|[1-9][0-9]*)"_s : u"(-(0|[1-9][0-9]*))?"_s;
        Pattern.replace(QRegularExpression::escape(QString(Base)), QRegularExpression::escape(Prefix.fileName()));
        Pattern.replace(QRegularExpression::escape(QString(Number)), AnyNumber);
        Patterns << Pattern;
    }
    Patterns.removeDuplicates();
    const QRegularExpression Ours(u"^(%1)$"_s.arg(Patterns.join(u'|')));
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
        refuse(ExportMessage{Rule::EmptyList, {}, 0, {}, 0});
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
    // Declared before the writer below, which uses them until it has finished.
    const AtlasLayout Layout(List.size(), Renderer.scale(), Options.Directions);
    const int Pages = Layout.pages();
    const QList<Format> Formats = inWritingOrder(Options.Formats);
    const bool PagesWritten = pagesWritten(Formats);
    const bool Single = singleNames(List.size(), Options);
    int DrawnCharacters = 0; // the formats whose every character is a piece of its own
    for (Format Which : Formats)
        DrawnCharacters += Which->drawsCharacters() ? 1 : 0;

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

    const int Pieces = (PagesWritten ? Pages : 0) + DrawnCharacters * int(List.size()) + (Options.Gif ? int(List.size()) : 0);
    // Each piece (a page, a character's own picture, a GIF) starts, on this thread, with a look at the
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
            // The formats' files beside the page are made on a thread of their own while the
            // workers draw and encode the page: the JSON made on this thread held every worker up
            // (about a fifth of a 1:1 export, more with recolours, whose tokens it spells out per
            // character).
            std::future<QList<std::pair<QString, QByteArray>>> Describing =
                std::async(std::launch::async, [&, Page, Stem] {
                    QList<std::pair<QString, QByteArray>> Files;
                    for (Format Which : Formats)
                        if (Which->writesPages()) {
                            const QStringList Names = Which->pageFileNames(Stem);
                            const QList<QByteArray> Bytes = Which->pageFiles(PageOut{Layout, List, Page, Stem});
                            for (qsizetype File = 0; File < Names.size(); ++File)
                                Files.append({Names[File], Bytes.value(File)});
                        }
                    return Files;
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
            auto Beside = std::make_shared<QList<std::pair<QString, QByteArray>>>(Describing.get());
            handOff([&, Encoded, Beside, Png] {
                writeBytes(Png, *Encoded);
                for (const auto &[Name, Bytes] : *Beside)
                    writeBytes(Name, Bytes);
            });
        }
    // Each character's own files, format by format. The page's own file name is the path from
    // a file beside it to the page.
    const auto characterOut = [&](qsizetype Line) {
        return CharacterOut{Layout, List, Line, Options.Prefix,
                            QFileInfo(pageStem(Options.Prefix, Layout.pageOf(Line), Pages) + u".png"_s).fileName(),
                            Renderer, Pool};
    };
    for (Format Which : Formats) {
        if (Which->characterFileName(Options.Prefix, 0, Single).isEmpty())
            continue;
        if (Which->drawsCharacters())
            for (qsizetype Line = 0; Line < List.size(); ++Line) {
                startPiece();
                auto Bytes = std::make_shared<QByteArray>(Which->characterFile(characterOut(Line)));
                handOff([&, Bytes, Name = Which->characterFileName(Options.Prefix, Line, Single)] { writeBytes(Name, *Bytes); });
            }
        else
            handOff([&, Which] {
                for (qsizetype Line = 0; Line < List.size(); ++Line)
                    writeBytes(Which->characterFileName(Options.Prefix, Line, Single), Which->characterFile(characterOut(Line)));
            });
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
