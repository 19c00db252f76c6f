#include "exporter/exporter.h"

#include "exporter/formatwriter.h"
#include "exporter/png.h"
#include "exporter/workers.h"

#include "fileio/filename.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <stdexcept>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <pthread.h>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

} // namespace

QString gifFileName(const QString &Prefix, qsizetype Line, sprite::layout::Animation Which)
{
    if (Which == sprite::layout::Animation::Walk)
        return u"%1-%2.gif"_s.arg(Prefix).arg(Line);
    return u"%1-%2-%3.gif"_s.arg(Prefix).arg(Line).arg(animationName(Which));
}

std::optional<ExportMessage> optionsProblem(const ExportOptions &Options, const CharacterRenderer &Renderer)
{
    if (auto Problem = combinationProblem(Options.Formats, Options.Directions != defaultDirections(), Options.Animations))
        return Problem;
    for (sprite::layout::Animation Which : Options.Animations.Animations)
        if (const QString Missing = Renderer.missingSheet(Which); !Missing.isEmpty())
            return ExportMessage{Rule::AnimationUnavailable, {}, 0, {animationName(Which), Missing}, 0};
    return std::nullopt;
}

namespace {

// SIGINT and SIGTERM held on the exporting thread and on the workers it starts (which take its
// mask), and let through on the thread that writes while it writes: the output set's cleanup,
// which those signals run, then runs on the one thread that makes the set's files, never while
// another thread is making one. A signal that comes while nothing is written is taken by the
// run's InterruptWatch, which stops the run at its next piece.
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

// An export that a SIGINT or SIGTERM ended: thrown by the pieces that look at InterruptWatch,
// so that the workers and the writer stop at the next piece; never leaves the run, which ends
// the process with the signal as it unwinds.
struct EInterrupted
{
};

// While the pieces are drawn, encoded and written, SIGINT and SIGTERM are held on every thread
// of the run but the writer's while it writes (InterruptsHeld), so a signal between two writes
// would wait for the next one (seconds on a large page). This watch, where the command line
// cleans up on those signals, takes them on a thread of its own as they come (sigtimedwait) and
// marks the run interrupted: each piece of a step, and each file the writer starts, then throws
// EInterrupted, so the workers stop within one piece (a row, a band, a GIF: milliseconds). When
// the run has stopped (the writer, the workers and the description threads finished; the watch
// goes after them), the signal is raised again on the exporting thread and the cleanup handler
// removes the set's temporaries and the folders the run made, as for a signal during a write.
// Made once the lock is taken: the lock wait lets the signals through itself. Where nothing
// cleans up (the window), there is no watch and the signals are as before.
class InterruptWatch
{
public:
    InterruptWatch()
    {
        if (!fileio::interruptCleanupInstalled())
            return;
        sigemptyset(&Signals);
        // A signal ignored (inherited so: a background job of a script) stays ignored: a blocked
        // signal is queued even so, and would be taken here.
        for (const int Signal : {SIGINT, SIGTERM}) {
            struct sigaction Now {};
            if (::sigaction(Signal, nullptr, &Now) == 0 && Now.sa_handler != SIG_IGN)
                sigaddset(&Signals, Signal);
        }
        if (sigisemptyset(&Signals))
            return;
        Watcher = std::thread([this] {
            // The thread takes the mask of the exporting thread, on which both are held, so
            // that sigtimedwait takes them from the queue. A short wait, to see Stopped.
            const timespec Wait{0, 20'000'000};
            while (!Stopped.load()) {
                const int Signal = ::sigtimedwait(&Signals, nullptr, &Wait);
                if (Signal == SIGINT || Signal == SIGTERM) {
                    Caught.store(Signal);
                    return;
                }
            }
        });
    }
    ~InterruptWatch()
    {
        if (!Watcher.joinable())
            return;
        Stopped.store(true);
        Watcher.join();
        if (const int Signal = Caught.load()) {
            // Let through on this thread alone: the installed handler cleans up and ends the
            // process with the signal.
            sigset_t One;
            sigemptyset(&One);
            sigaddset(&One, Signal);
            pthread_sigmask(SIG_UNBLOCK, &One, nullptr);
            ::raise(Signal);
        }
    }
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

    // Throws EInterrupted once a signal has come; called from any thread of the run.
    void check() const
    {
        if (Caught.load())
            throw EInterrupted();
    }

private:
    sigset_t Signals{};
    std::atomic<bool> Stopped{false};
    std::atomic<int> Caught{0};
    std::thread Watcher;
};

// glibc's allocator raises the size from which it maps a freed buffer back to the system up to
// the largest buffer freed so far (32 MiB at most), and keeps what it frees below that in the
// arena of the thread that made it. An export makes buffers of megabytes a page (the PNG, the
// JSON, the bands) on many threads, so with that rule every worker's arena kept pages' worth of
// them: the peak of the largest list's export was 1.8 times a 1,000-line one's though it holds
// one page picture. Fixed thresholds instead (once, for the whole process: the setting is the
// allocator's): buffers of 4 MiB or more are mapped and unmapped, and an arena gives back what
// lies free above 2 MiB at its top. Measured on the benchmark's lists: the same export times, the
// largest list's peak 1.36 times a 1,000-line export's instead of 1.76 on 8 processors; on 15,
// whose arenas each kept up to the threshold, 1.57 with 8 MiB and 1.21 with 2 MiB.
void settleAllocator()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 2 << 20);
    });
}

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


// Whether Count characters get the single figure's names.
bool singleNames(qsizetype Count, const ExportOptions &Options)
{
    return Options.Single && Count == 1;
}

} // namespace

QStringList exportFileNames(qsizetype Count, const ExportOptions &Options)
{
    QStringList Names;
    const AtlasLayout Layout(Count, Options.Scale, Options.Directions, Options.Animations);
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
            for (sprite::layout::Animation Which : Options.Animations.Animations)
                Names << gifFileName(Options.Prefix, Line, Which);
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
    for (sprite::layout::Animation Which : sprite::layout::Animations)
        if (Which != sprite::layout::Animation::Walk)
            Names << QString(Base) + Number + u'-' + animationName(Which) + u".gif"_s;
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
        Pattern.replace(QRegularExpression::escape(QString(Number)), AnyNumber);
        Patterns << Pattern;
    }
    Patterns.removeDuplicates();
    const QRegularExpression Ours(u"^(%1)$"_s.arg(Patterns.join(u'|')));
    QStringList WrittenNames;
    for (const QString &Name : Written)
        WrittenNames << QFileInfo(Name).fileName();
    QStringList Left;
    // Listed as bytes: a prefix that is not UTF-8 finds its own files.
    const QString Folder = QFileInfo(fileio::absolutePath(Options.Prefix)).path();
    // The prefix's file name stands in the patterns as Base: it may hold bytes that are not
    // UTF-8, which no regular expression takes. A name is matched with Base where the prefix's
    // name stands in it, at its start or after the one character ("$") a format puts before it.
    const QString BaseName = Prefix.fileName();
    const auto ours = [&](const QString &Name) {
        for (const qsizetype At : {qsizetype(0), qsizetype(1)}) {
            if (!QStringView(Name).sliced(std::min(At, Name.size())).startsWith(BaseName))
                continue;
            const QString Candidate = Name.first(At) + Base + Name.sliced(At + BaseName.size());
            const bool Text = std::none_of(Candidate.begin(), Candidate.end(), [](QChar C) { return C.isSurrogate(); });
            if (Text && Ours.match(Candidate).hasMatch())
                return true;
        }
        return false;
    };
    for (const QString &Name : fileio::folderEntries(Folder))
        if (ours(Name) && !WrittenNames.contains(Name) && !fileio::isFolder(Folder + u'/' + Name))
            Left << Options.Prefix.chopped(BaseName.size()) + Name;
    // Numbered names in the order of their numbers, as the pages and lines go.
    std::sort(Left.begin(), Left.end(), [](const QString &A, const QString &B) {
        return A.size() != B.size() ? A.size() < B.size() : A < B;
    });
    return Left;
}

namespace {

// One export, phase by phase: the pages with each format's files beside them, each format's
// files of each character, the GIFs, then the commit. Its members are made in the order they are declared and go in the reverse
// order, which is what keeps the run safe on an error: the writer (Writing) finishes its file
// before the output set removes its temporaries, and the set has put everything in order before
// the interrupts held during the run come through.
class ExportRun
{
public:
    ExportRun(const QList<sprite::layout::Composition> &List, CharacterRenderer &Renderer, const ExportOptions &Options);
    ExportRun(const ExportRun &) = delete;
    ExportRun &operator=(const ExportRun &) = delete;

    // Makes and writes every file, commits the set and returns the names written.
    QStringList run();

private:
    void checkCancel() const;
    // Looks at the cancel flag and tells the progress of one more piece (a page, a character's
    // own picture, a GIF), on the exporting thread.
    void startPiece();
    CharacterRenderer &rendererOf(int Worker);
    void writeBytes(const QString &Name, const QByteArray &Bytes);
    // Writes on the writing thread once the piece before has been written, while the next piece
    // is made; passes on what the piece before threw.
    void handOff(std::function<void()> Write);
    void finishWriting();

    void writePages();
    // The files of Which for each character.
    void writeCharacters(Format Which);
    CharacterOut characterOut(qsizetype Line);
    void writeGifs();

    const QList<sprite::layout::Composition> &List;
    CharacterRenderer &Renderer;
    const ExportOptions &Options;
    const InterruptsHeld Interrupts;
    // The run's own set, unless it writes into one given (ExportOptions::Into).
    std::optional<fileio::OutputSet> OwnOutputs;
    fileio::OutputSet &Outputs;
    // After the set (its lock wait lets the signals through itself), before everything that
    // draws or writes, which has stopped by the time the watch raises a signal it took.
    const InterruptWatch Watch;
    const AtlasLayout Layout;
    const int Pages;
    // The formats in the order of formatWriters(), which is the order of their files.
    const QList<Format> Formats;
    const bool PagesWritten;
    // Whether a character's own files take the prefix alone (ExportOptions::Single).
    const bool Single;
    const Workers Pool;
    // Worker 0 draws with Renderer, each other worker that draws with a sibling of its own.
    std::vector<std::unique_ptr<CharacterRenderer>> Siblings;
    const int Pieces;
    int Piece = 0;
    // Only the writer touches Outputs until it has finished.
    std::future<void> Writing;
};

ExportRun::ExportRun(const QList<sprite::layout::Composition> &List_, CharacterRenderer &Renderer_, const ExportOptions &Options_)
    : List(List_), Renderer(Renderer_), Options(Options_),
      Outputs(Options_.Into ? *Options_.Into : OwnOutputs.emplace(Options_.Prefix)),
      Layout(List.size(), Renderer.scale(), Options.Directions, Options.Animations), Pages(Layout.pages()),
      Formats(inWritingOrder(Options.Formats)), PagesWritten(pagesWritten(Formats)),
      Single(singleNames(List.size(), Options)), Pool(Options.Jobs > 0 ? Options.Jobs : defaultJobs()),
      Pieces((PagesWritten ? Pages : 0) +
             int(std::count_if(Formats.begin(), Formats.end(), [](Format Which) { return Which->drawsCharacters(); })) *
                 int(List.size()) +
             (Options.Gif ? int(List.size() * Options.Animations.Animations.size()) : 0))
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
    const qsizetype MostPieces =
        std::max<qsizetype>(PagePieces, Options.Gif ? List.size() * Options.Animations.Animations.size() : 0);
    for (qsizetype Worker = 1; Worker < std::min<qsizetype>(Pool.count(), MostPieces); ++Worker)
        Siblings.push_back(Renderer.sibling());
}

void ExportRun::checkCancel() const
{
    Watch.check();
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
    Watch.check();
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

namespace {

// The memory of the run's page picture, in huge pages where the system gives them: a picture of
// 60 MiB in pages of 4 KiB took 15,000 page faults to draw, about a sixth of a 1:1 export on one
// processor (47 ms to fault in and fill 60 MiB, 7 to 18 ms in huge pages, on the benchmark's
// machine). The system may give fewer or none (then the pages are small ones, as before).
class PageMemory
{
public:
    explicit PageMemory(qsizetype Bytes) : Size(roundedUp(std::max<qsizetype>(Bytes, 1)))
    {
        void *Mapped = ::mmap(nullptr, size_t(Size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Mapped == MAP_FAILED)
            throw std::bad_alloc();
        Start = static_cast<uchar *>(Mapped);
        (void)::madvise(Mapped, size_t(Size), MADV_HUGEPAGE); // a wish: without it, small pages
    }
    ~PageMemory() { ::munmap(Start, size_t(Size)); }
    PageMemory(const PageMemory &) = delete;
    PageMemory &operator=(const PageMemory &) = delete;

    uchar *bits() const { return Start; }

private:
    static qsizetype roundedUp(qsizetype Bytes)
    {
        constexpr qsizetype Huge = qsizetype(2) << 20;
        return (Bytes + Huge - 1) / Huge * Huge;
    }
    qsizetype Size;
    uchar *Start = nullptr;
};

// What one page's pieces have come to: its rows drawn, its census bands counted, its PNG bands
// deflated, each taken by one worker; what its rows are drawn in; the files beside it.
struct PageWork
{
    using NamedFiles = QList<std::pair<QString, QByteArray>>;
    int Page = 0;
    QImage Picture; // a view of the run's one picture, at the page's size
    PixelRows Target;
    std::future<NamedFiles> Beside;
    int RowsTaken = 0;
    std::vector<uchar> RowDone;
    int RowsDrawn = 0; // the rows from the top all drawn
    std::optional<PngCensus> Census;
    int CensusTaken = 0;
    int CensusDone = 0;
    std::unique_ptr<PngRows> Rows;
    int BandsTaken = 0;
    int BandsDone = 0;
    std::vector<uchar> BandDone;
    bool Deflated = false; // every band: nothing of the picture is read any more
};

} // namespace

void ExportRun::writePages()
{
    // Every page is drawn into one picture of the first page's size (the largest), and the pieces
    // of all pages (drawing a row of characters, counting a band of the census, deflating a band
    // of the PNG) are taken by the workers as soon as what they need is there, without a step
    // that all must end: a page's rows may be drawn over those of the page before as soon as
    // none of its bands still to be deflated reads them, its census band as soon as its rows are
    // drawn, its PNG bands once the census is joined. So no worker waits at the end of a page
    // while another finishes a band (two pages in steps left most of them idle for a band at
    // the end of each), and memory holds one page picture whatever the number of pages. The page
    // files beside a picture (the JSON, a tileset...) are made on a thread of their own while it
    // is drawn and encoded; the worker that deflates a page's last band joins its PNG and hands
    // it to the writer, the pages in order. A page is started (its progress told, the cancel
    // flag looked at) on the exporting thread, worker 0, as soon as the page before has been
    // counted.
    using NamedFiles = PageWork::NamedFiles;
    const QSize Largest = Layout.pageSize(0);
    const PageMemory Memory(qsizetype(Largest.width()) * 4 * Largest.height());
    const QImage Whole = newPagePicture(QSize(1, 1)); // the resolution every page records
    uchar *const Bits = Memory.bits();
    const int BlockHeight = Layout.blockSize().height();
    // Workers that have a renderer of their own draw; the others count and deflate.
    const int Drawers = 1 + int(Siblings.size());

    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<std::unique_ptr<PageWork>> Work(static_cast<size_t>(Pages));
    int NextStart = 0;
    int HandedOff = 0; // the pages given to the writer
    bool Failed = false;

    // Under Lock: the bytes of the picture from its start that no earlier page still in work
    // reads, where page Page may draw.
    const auto freeBytes = [&](int Page) {
        qsizetype Free = std::numeric_limits<qsizetype>::max();
        for (int Before = 0; Before < Page; ++Before) {
            const PageWork *Earlier = Work[size_t(Before)].get();
            if (!Earlier || Earlier->Deflated)
                continue;
            if (!Earlier->Rows)
                return qsizetype(0);
            const int Bands = Earlier->Rows->bands();
            for (int Band = 0; Band < Bands; ++Band)
                if (!Earlier->BandDone[size_t(Band)])
                    Free = std::min(Free, qsizetype(Earlier->Rows->firstRowRead(Band)) * Earlier->Target.BytesPerLine);
        }
        return Free;
    };
    // Worker 0 only, on the exporting thread: the next page, once the page before is counted.
    const auto startPage = [&](std::unique_lock<std::mutex> &Held) {
        const int Page = NextStart++;
        Held.unlock();
        startPiece();
        auto Made = std::make_unique<PageWork>();
        Made->Page = Page;
        const QSize Size = Layout.pageSize(Page);
        Made->Picture = QImage(Bits, Size.width(), Size.height(), qsizetype(Size.width()) * 4, QImage::Format_RGBA8888);
        Made->Picture.setDotsPerMeterX(Whole.dotsPerMeterX());
        Made->Picture.setDotsPerMeterY(Whole.dotsPerMeterY());
        Made->Target = PixelRows{Bits, qsizetype(Size.width()) * 4, Size};
        Made->RowDone.assign(size_t(Layout.rows(Page)), 0);
        // A census band is counted once the rows it reads (and the one above it) are drawn.
        Made->Census.emplace(Made->Picture);
        Made->Beside = std::async(std::launch::async, [this, Page] {
            const QString Stem = pageStem(Options.Prefix, Page, Pages);
            NamedFiles Files;
            for (Format Which : Formats)
                if (Which->writesPages()) {
                    const QStringList Names = Which->pageFileNames(Stem);
                    const QList<QByteArray> Bytes = Which->pageFiles(PageOut{Layout, List, Page, Stem});
                    for (qsizetype File = 0; File < Names.size(); ++File)
                        Files.append({Names[File], Bytes.value(File)});
                }
            return Files;
        });
        Held.lock();
        Work[size_t(Page)] = std::move(Made);
    };
    // After a page's last band: its PNG joined and handed to the writer after the page before.
    const auto finishPage = [&](std::unique_lock<std::mutex> &Held, PageWork &Done) {
        Held.unlock();
        auto Encoded = std::make_shared<QByteArray>(Done.Rows->file());
        auto Beside = std::make_shared<NamedFiles>(Done.Beside.get());
        Held.lock();
        Changed.wait(Held, [&] { return Failed || HandedOff == Done.Page; });
        if (Failed)
            return;
        // Its turn: no other worker hands a page off until this one has.
        Held.unlock();
        handOff([this, Encoded, Beside, Page = Done.Page]() mutable {
            writeBytes(pageStem(Options.Prefix, Page, Pages) + u".png"_s, *Encoded);
            for (const auto &[Name, Bytes] : *Beside)
                writeBytes(Name, Bytes);
            // What the page's bytes leave free inside the workers' arenas, given back while the
            // next page is made (see settleAllocator()).
            Encoded.reset();
            Beside.reset();
            ::malloc_trim(0);
        });
        Held.lock();
        ++HandedOff;
        Work[size_t(Done.Page)].reset();
    };

    Pool.forEach(Pool.count(), [&](qsizetype, int Worker) {
        std::unique_lock Held(Lock);
        try {
            for (;;) {
                if (Failed || HandedOff == Pages)
                    return;
                if (Worker == 0 && NextStart < Pages &&
                    (NextStart == 0 || !Work[size_t(NextStart - 1)] || Work[size_t(NextStart - 1)]->Rows)) {
                    startPage(Held);
                    Changed.notify_all();
                    continue;
                }
                // A census band whose rows are drawn: the shortest pieces, and the next page's
                // bands wait for them.
                PageWork *Counting = nullptr;
                PageWork *Drawing = nullptr;
                PageWork *Deflating = nullptr;
                for (const auto &Each : Work) {
                    PageWork *Page = Each.get();
                    if (!Page)
                        continue;
                    if (!Counting && Page->Census && Page->CensusTaken < Page->Census->bands() &&
                        Page->Census->endRow(Page->CensusTaken) <= Page->RowsDrawn * BlockHeight)
                        Counting = Page;
                    if (!Drawing && Worker < Drawers && Page->RowsTaken < int(Page->RowDone.size()) &&
                        qsizetype(Page->RowsTaken + 1) * BlockHeight * Page->Target.BytesPerLine <= freeBytes(Page->Page))
                        Drawing = Page;
                    if (!Deflating && Page->Rows && Page->BandsTaken < Page->Rows->bands())
                        Deflating = Page;
                }
                if (Counting) {
                    const int Band = Counting->CensusTaken++;
                    Held.unlock();
                    Watch.check();
                    Counting->Census->count(Band);
                    Held.lock();
                    if (++Counting->CensusDone == Counting->Census->bands()) {
                        PngCensus Counted = std::move(*Counting->Census);
                        Counting->Census.reset();
                        Held.unlock();
                        auto Rows = std::make_unique<PngRows>(Counting->Picture, std::move(Counted));
                        Held.lock();
                        Counting->BandDone.assign(size_t(Rows->bands()), 0);
                        Counting->Rows = std::move(Rows);
                        Changed.notify_all();
                    }
                } else if (Drawing) {
                    const int Row = Drawing->RowsTaken++;
                    Held.unlock();
                    Watch.check();
                    drawPageRow(rendererOf(Worker), List, Layout, Drawing->Page, Row, Drawing->Target);
                    Held.lock();
                    Drawing->RowDone[size_t(Row)] = 1;
                    const int Before = Drawing->RowsDrawn;
                    while (Drawing->RowsDrawn < int(Drawing->RowDone.size()) && Drawing->RowDone[size_t(Drawing->RowsDrawn)])
                        ++Drawing->RowsDrawn;
                    if (Drawing->RowsDrawn != Before)
                        Changed.notify_all();
                } else if (Deflating) {
                    const int Band = Deflating->BandsTaken++;
                    Held.unlock();
                    Watch.check();
                    Deflating->Rows->deflate(Band);
                    Held.lock();
                    Deflating->BandDone[size_t(Band)] = 1;
                    if (++Deflating->BandsDone == Deflating->Rows->bands()) {
                        Deflating->Deflated = true;
                        Changed.notify_all();
                        finishPage(Held, *Deflating);
                    }
                    Changed.notify_all();
                } else {
                    Changed.wait(Held);
                }
            }
        } catch (...) {
            if (!Held.owns_lock())
                Held.lock();
            Failed = true;
            Changed.notify_all();
            throw;
        }
    });
}

CharacterOut ExportRun::characterOut(qsizetype Line)
{
    // The page's own file name is the path from a file beside it to the page.
    return CharacterOut{Layout, List, Line, Options.Prefix,
                        QFileInfo(pageStem(Options.Prefix, Layout.pageOf(Line), Pages) + u".png"_s).fileName(),
                        Renderer, Pool};
}

void ExportRun::writeCharacters(Format Which)
{
    if (Which->characterFileName(Options.Prefix, 0, Single).isEmpty())
        return;
    if (Which->drawsCharacters())
        for (qsizetype Line = 0; Line < List.size(); ++Line) {
            startPiece();
            auto Bytes = std::make_shared<QByteArray>(Which->characterFile(characterOut(Line)));
            handOff([this, Bytes, Name = Which->characterFileName(Options.Prefix, Line, Single)] { writeBytes(Name, *Bytes); });
        }
    else
        handOff([this, Which] {
            for (qsizetype Line = 0; Line < List.size(); ++Line)
                writeBytes(Which->characterFileName(Options.Prefix, Line, Single), Which->characterFile(characterOut(Line)));
        });
}

void ExportRun::writeGifs()
{
    // A batch of GIFs, one a worker at a time; written while the next batch is made. The GIFs
    // go line by line, each line's animations in the order chosen.
    const AnimationList &Shown = Options.Animations.Animations;
    const qsizetype Total = List.size() * Shown.size();
    const qsizetype Batch = qsizetype(Pool.count()) * 2;
    for (qsizetype First = 0; First < Total; First += Batch) {
        const qsizetype Count = std::min(Batch, Total - First);
        for (qsizetype Index = 0; Index < Count; ++Index)
            startPiece();
        auto Made = std::make_shared<std::vector<QByteArray>>(size_t(Count));
        Pool.forEach(Count, [&](qsizetype Index, int Worker) {
            Watch.check();
            const qsizetype At = First + Index;
            const GifAnimation Animation = animationGif(rendererOf(Worker), List[At / Shown.size()],
                                                        Options.Directions, Shown[At % Shown.size()]);
            QBuffer Device(&(*Made)[size_t(Index)]);
            Device.open(QIODevice::WriteOnly);
            writeGif(Animation, Device);
        });
        handOff([this, Made, First, &Shown] {
            for (size_t Index = 0; Index < Made->size(); ++Index) {
                const qsizetype At = First + qsizetype(Index);
                writeBytes(gifFileName(Options.Prefix, At / Shown.size(), Shown[At % Shown.size()]), (*Made)[Index]);
            }
        });
    }
}

QStringList ExportRun::run()
{
    if (PagesWritten)
        writePages();
    for (Format Which : Formats)
        writeCharacters(Which);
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

QStringList exportCompositions(const QList<sprite::layout::Composition> &List, CharacterRenderer &Renderer,
                               const ExportOptions &Options)
{
    settleAllocator();
    if (List.isEmpty())
        refuse(ExportMessage{Rule::EmptyList, {}, 0, {}, 0});
    if (const auto Problem = optionsProblem(Options, Renderer))
        refuse(*Problem);
    try {
        return ExportRun(List, Renderer, Options).run();
    } catch (const EInterrupted &) {
        // Unreachable: the run's watch ended the process with the signal as the run unwound.
        std::abort();
    }
}

QStringList exportListFile(const QString &ListFile, const ExportOptions &Options,
                           const TOmegaImageList *Sheets, const sprite::layout::Recolours &Over)
{
    settleAllocator(); // before the list is read: its buffers are the first to be kept
    CharacterRenderer Renderer(Options.Scale, Sheets);
    QList<sprite::layout::Composition> List = charlist::readListFile(ListFile, Renderer.sheetRows());
    if (!Over.empty())
        for (sprite::layout::Composition &Each : List)
            Each.setRecolours(Each.recolours().overlaid(Over));
    if (List.isEmpty())
        throw charlist::listError({charlist::Rule::NoCharacter, ListFile, 0, {}, 0});
    ExportOptions WithList = Options;
    WithList.Inputs << ListFile;
    return exportCompositions(List, Renderer, WithList);
}

} // namespace exporter
