// Exporting a 1,000-line list at 1:1, 2:1 and 4:1 (rendering through the preview's path, the
// JSON, the PNG pages and the safe save of every file into a real folder), against the export
// as it was before its pool of workers, in the same run: pages of one character a row, drawn on
// one thread and encoded by Qt's PNG writer on a second one while the next is drawn, written
// through the same staged set. Also the PNG encoding alone of those older pages at 1:1 (Qt's
// writer into memory), the baseline of an earlier goal. And the limit an export's encoding could
// reach: the same pages, already drawn, filtered by the encoder's own rule (its census, choice of
// storage and bands) and each band deflated by libdeflate at level 6, on the same workers. The
// workers are as many as the processors the process may run on: run it under taskset -c to give
// it fewer. Prints last
//   export-ratios cores=<N> export-ratio-<s>x=<new / before> png-bytes-ratio-<s>x=<new / before>
//   ... limit-ratio-<s>x=<new / limit> ... export-animations-ratio-1x=<all five animations / the
//   walk alone, at 1:1> export-ratio=<new at 1:1 / encoding alone>
// (fields whose runs were filtered out with --benchmark_filter are left out).
//   bench_export [benchmark options]
//   bench_export --peak LINES [SCALE]   exports a LINES-line list file (max: the largest list
//                               file, 4 MiB, of such lines) at SCALE (default 1:1) once and prints
//                               its peak resident memory: "export-peak-kb=<VmHWM> lines=<N> ..."

#include "bench/benchlist.h"
#include "bench/probe.h"
#include "bench/ratioreporter.h"

#include "exporter/exporter.h"
#include "charlist/listreader.h"
#include "exporter/png.h"
#include "fileio/outputset.h"
#include "exporter/workers.h"

#include <libdeflate.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using namespace exporter;

namespace {

constexpr int BenchLines = 1000;
constexpr int Scales[] = {1, 2, 4};

// The bytes of the PNG pages each way wrote at each scale, from the last run.
std::map<std::string, qint64> PngBytes;

qint64 pngBytesOf(const QStringList &Written)
{
    qint64 Bytes = 0;
    for (const QString &Name : Written)
        if (Name.endsWith(u".png"_s))
            Bytes += QFileInfo(Name).size();
    return Bytes;
}

// The export before its pool of workers, as it was: one character a row, Qt's PNG writer.
QStringList exportAsBefore(const QList<sprite::layout::Composition> &List, CharacterRenderer &Renderer, const QString &Prefix)
{
    const AtlasLayout Layout(List.size(), Renderer.scale(), defaultDirections(), 1);
    const int Pages = Layout.pages();
    fileio::OutputSet Outputs(Prefix);
    std::future<void> Writing;
    for (int Page = 0; Page < Pages; ++Page) {
        const QString Stem = pageStem(Prefix, Page, Pages);
        const QString Png = Stem + u".png"_s;
        auto Made = std::make_shared<AtlasPage>(renderPage(Renderer, List, Layout, Page, QFileInfo(Png).fileName()));
        if (Writing.valid())
            Writing.get();
        Writing = std::async(std::launch::async, [&Outputs, Made, Stem, Png] {
            Outputs.write(Png, [&](QIODevice &Device) {
                QImageWriter Writer(&Device, "png");
                if (!Writer.write(Made->Picture))
                    throw fileio::EOutputError(Png, EIO);
            });
            Outputs.write(Stem + u".json"_s, [&](QIODevice &Device) { Device.write(Made->Json); });
        });
    }
    Writing.get();
    const QStringList Names = Outputs.fileNames();
    Outputs.commit();
    return Names;
}

void before(benchmark::State &State, int Scale)
{
    const QList<sprite::layout::Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(Scale);
    QTemporaryDir Folder;
    for (auto _ : State) {
        const QStringList Written = exportAsBefore(List, Renderer, Folder.filePath(u"army"_s));
        PngBytes["before_" + std::to_string(Scale)] = pngBytesOf(Written);
    }
}

void now(benchmark::State &State, int Scale)
{
    const QList<sprite::layout::Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(Scale);
    QTemporaryDir Folder;
    for (auto _ : State) {
        ExportOptions Options{Folder.filePath(u"army"_s), Scale, false};
        const QStringList Written = exportCompositions(List, Renderer, Options);
        PngBytes["now_" + std::to_string(Scale)] = pngBytesOf(Written);
        qint64 Json = 0;
        for (const QString &Name : Written)
            if (Name.endsWith(u".json"_s))
                Json += QFileInfo(Name).size();
        PngBytes["json_" + std::to_string(Scale)] = Json;
    }
}

// The same export with every animation (walk, idle, attack, hurt, death) in each character's
// block, beside the walk alone (now_*): reported only.
void allAnimations(benchmark::State &State, int Scale)
{
    const QList<sprite::layout::Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(Scale);
    QTemporaryDir Folder;
    for (auto _ : State) {
        ExportOptions Options{Folder.filePath(u"army"_s), Scale, false};
        Options.Animations.Animations = AnimationList(sprite::layout::Animations.begin(), sprite::layout::Animations.end());
        const QStringList Written = exportCompositions(List, Renderer, Options);
        PngBytes["animations_" + std::to_string(Scale)] = pngBytesOf(Written);
    }
}

// The pages of the benchmark's list as the export draws them.
std::vector<QImage> drawnPages(int Scale)
{
    const QList<sprite::layout::Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(Scale);
    const AtlasLayout Layout(List.size(), Scale);
    std::vector<QImage> Pages;
    for (int Page = 0; Page < Layout.pages(); ++Page)
        Pages.push_back(renderPage(Renderer, List, Layout, Page, u"page.png"_s, false).Picture);
    return Pages;
}

void limit(benchmark::State &State, int Scale)
{
    const std::vector<QImage> Pages = drawnPages(Scale);
    const Workers Pool(defaultJobs());
    // One compressor, one buffer of filtered rows and one output buffer a worker, made before
    // the runs: the limit pays for filtering and deflating alone, never for fresh memory.
    std::vector<libdeflate_compressor *> Compressors;
    std::vector<std::vector<uchar>> Outputs(size_t(Pool.count()));
    std::vector<std::vector<uchar>> Raws(size_t(Pool.count()));
    for (std::vector<uchar> &Raw : Raws)
        Raw.reserve(size_t(PngBandBytes) + (PngBandBytes >> 4));
    for (int Worker = 0; Worker < Pool.count(); ++Worker)
        Compressors.push_back(libdeflate_alloc_compressor(6));
    for (auto _ : State) {
        std::atomic<qint64> Bytes{0};
        for (const QImage &Page : Pages) {
            const PngRows Rows(Page, Pool);
            Pool.forEach(Rows.bands(), [&](qsizetype Band, int Worker) {
                std::vector<uchar> &Raw = Raws[size_t(Worker)];
                Rows.band(int(Band), Raw);
                libdeflate_compressor *Compressor = Compressors[size_t(Worker)];
                std::vector<uchar> &Out = Outputs[size_t(Worker)];
                const size_t Room = libdeflate_deflate_compress_bound(Compressor, Raw.size());
                if (Out.size() < Room)
                    Out.resize(Room);
                Bytes += qint64(libdeflate_deflate_compress(Compressor, Raw.data(), Raw.size(), Out.data(), Room));
            });
        }
        PngBytes["limit_" + std::to_string(Scale)] = Bytes;
    }
    for (libdeflate_compressor *Compressor : Compressors)
        libdeflate_free_compressor(Compressor);
}

void encodeOnly(benchmark::State &State)
{
    const QList<sprite::layout::Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(1);
    const AtlasLayout Layout(List.size(), 1, defaultDirections(), 1);
    std::vector<QImage> Pages;
    for (int Page = 0; Page < Layout.pages(); ++Page)
        Pages.push_back(renderPage(Renderer, List, Layout, Page, u"page.png"_s).Picture);
    for (auto _ : State) {
        qint64 Bytes = 0;
        for (const QImage &Page : Pages) {
            QByteArray Encoded;
            QBuffer Device(&Encoded);
            Device.open(QIODevice::WriteOnly);
            QImageWriter Writer(&Device, "png");
            if (!Writer.write(Page))
                State.SkipWithError("the PNG writer failed");
            Bytes += Encoded.size();
        }
        benchmark::DoNotOptimize(Bytes);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--peak") == 0) {
        // The list is written to a file and exported as taliwor-export does, through the list
        // reader; "max" is as many of the benchmark's lines as the largest list file holds.
        QCoreApplication App(argc, argv);
        QTemporaryDir Folder;
        const bool Largest = std::strcmp(argv[2], "max") == 0;
        const int Count = Largest ? std::numeric_limits<int>::max() : std::atoi(argv[2]);
        // Line by line, into a buffer of the file's largest size made once: the list the export
        // reads is the only one in memory, and no growing buffer of the benchmark's own has
        // been freed before the export (the allocator's thresholds follow what is freed).
        QByteArray Text;
        Text.reserve(charlist::MaxListFileBytes);
        int Lines = 0;
        for (; Lines < Count; ++Lines) {
            const QByteArray Line = benchLine(Lines).toCharacterLine().toUtf8() + "\r\n";
            if (Text.size() + Line.size() > charlist::MaxListFileBytes)
                break;
            Text += Line;
        }
        QFile File(Folder.filePath(u"army.txt"_s));
        if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
            return 1;
        File.close();
        Text = QByteArray();
        ExportOptions Options{Folder.filePath(u"army"_s), argc == 4 ? std::atoi(argv[3]) : 1, false};
        exportListFile(File.fileName(), Options);
        std::printf("export-peak-kb=%lld lines=%d list-bytes=%lld\n", qint64(probe::statusKb("VmHWM")), Lines,
                    qint64(QFileInfo(File.fileName()).size()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    QCoreApplication App(argc, argv);
    // One export a repetition: the 4:1 one before takes seconds.
    for (int Scale : Scales) {
        benchmark::RegisterBenchmark(("before_" + std::to_string(Scale)).c_str(), before, Scale)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark(("now_" + std::to_string(Scale)).c_str(), now, Scale)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark(("limit_" + std::to_string(Scale)).c_str(), limit, Scale)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    }
    benchmark::RegisterBenchmark("animations_1", allAnimations, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    benchmark::RegisterBenchmark("encode_only", encodeOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    std::string Line = "export-ratios cores=" + std::to_string(defaultJobs());
    char Field[200];
    const auto timeOf = [&](const std::string &Name) {
        const auto Found = Reporter.Times.find(Name);
        return Found == Reporter.Times.end() ? 0.0 : Found->second;
    };
    for (int Scale : Scales) {
        const std::string Of = std::to_string(Scale);
        const double Before = timeOf("before_" + Of), Now = timeOf("now_" + Of), Limit = timeOf("limit_" + Of);
        if (Now <= 0)
            continue;
        std::snprintf(Field, sizeof Field, " export-ms-%dx=%.0f json-bytes-%dx=%lld", Scale, Now, Scale,
                      qint64(PngBytes["json_" + Of]));
        Line += Field;
        if (Before > 0) {
            const double BytesBefore = double(PngBytes["before_" + Of]);
            const double BytesNow = double(PngBytes["now_" + Of]);
            std::snprintf(Field, sizeof Field, " export-ratio-%dx=%.2f png-bytes-ratio-%dx=%.2f before-ms-%dx=%.0f",
                          Scale, Now / Before, Scale, BytesBefore > 0 ? BytesNow / BytesBefore : 0.0, Scale, Before);
            Line += Field;
        }
        if (Limit > 0) {
            std::snprintf(Field, sizeof Field, " limit-ratio-%dx=%.2f limit-ms-%dx=%.0f png-bytes-%dx=%lld limit-bytes-%dx=%lld",
                          Scale, Now / Limit, Scale, Limit, Scale, qint64(PngBytes["now_" + Of]), Scale,
                          qint64(PngBytes["limit_" + Of]));
            Line += Field;
        }
    }
    if (const double All = timeOf("animations_1"), Walk = timeOf("now_1"); All > 0 && Walk > 0) {
        std::snprintf(Field, sizeof Field, " export-animations-ratio-1x=%.2f animations-ms-1x=%.0f", All / Walk, All);
        Line += Field;
    }
    const double Encode = timeOf("encode_only"), Now1 = timeOf("now_1");
    if (Encode > 0 && Now1 > 0) {
        std::snprintf(Field, sizeof Field, " export-ratio=%.2f encode-ms=%.0f", Now1 / Encode, Encode);
        Line += Field;
    }
    std::printf("%s\n", Line.c_str());
    return 0;
}
