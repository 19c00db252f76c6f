// Exporting a 1,000-line list at 1:1, 2:1 and 4:1 (rendering through the preview's path, the
// JSON, the PNG pages and the safe save of every file into a real folder), against the export
// as it was before its pool of workers, in the same run: pages of one character a row, drawn on
// one thread and encoded by Qt's PNG writer on a second one while the next is drawn, written
// through the same staged set. Also the PNG encoding alone of those older pages at 1:1 (Qt's
// writer into memory), the baseline of an earlier goal. The workers are as many as the
// processors the process may run on: run it under taskset -c to give it fewer. Prints last
//   export-ratios cores=<N> export-ratio-<s>x=<new / before> png-bytes-ratio-<s>x=<new / before>
//   ... export-ratio=<new at 1:1 / encoding alone>
//   bench_export [benchmark options]
//   bench_export --peak LINES   exports a LINES-line list at 1:1 once and prints its peak
//                               resident memory: "export-peak-kb=<VmHWM>"

#include "bench/benchlist.h"
#include "bench/probe.h"
#include "bench/ratioreporter.h"

#include "exporter/exporter.h"
#include "fileio/outputset.h"
#include "exporter/workers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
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
QStringList exportAsBefore(const QList<Composition> &List, CharacterRenderer &Renderer, const QString &Prefix)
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
    const QList<Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(Scale);
    QTemporaryDir Folder;
    for (auto _ : State) {
        const QStringList Written = exportAsBefore(List, Renderer, Folder.filePath(u"army"_s));
        PngBytes["before_" + std::to_string(Scale)] = pngBytesOf(Written);
    }
}

void now(benchmark::State &State, int Scale)
{
    const QList<Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(Scale);
    QTemporaryDir Folder;
    for (auto _ : State) {
        ExportOptions Options{Folder.filePath(u"army"_s), Scale, false};
        const QStringList Written = exportCompositions(List, Renderer, Options);
        PngBytes["now_" + std::to_string(Scale)] = pngBytesOf(Written);
    }
}

void encodeOnly(benchmark::State &State)
{
    const QList<Composition> List = benchList(BenchLines);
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
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        QCoreApplication App(argc, argv);
        const QList<Composition> List = benchList(std::atoi(argv[2]));
        CharacterRenderer Renderer(1);
        QTemporaryDir Folder;
        exportCompositions(List, Renderer, {Folder.filePath(u"army"_s), 1, false});
        std::printf("export-peak-kb=%lld\n", qint64(probe::statusKb("VmHWM")));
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
    }
    benchmark::RegisterBenchmark("encode_only", encodeOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    std::string Line = "export-ratios cores=" + std::to_string(defaultJobs());
    char Field[160];
    for (int Scale : Scales) {
        const auto Before = Reporter.Times.find("before_" + std::to_string(Scale));
        const auto Now = Reporter.Times.find("now_" + std::to_string(Scale));
        if (Before == Reporter.Times.end() || Now == Reporter.Times.end() || Before->second <= 0)
            return 1;
        const double BytesBefore = double(PngBytes["before_" + std::to_string(Scale)]);
        const double BytesNow = double(PngBytes["now_" + std::to_string(Scale)]);
        std::snprintf(Field, sizeof Field, " export-ratio-%dx=%.2f png-bytes-ratio-%dx=%.2f export-ms-%dx=%.0f before-ms-%dx=%.0f",
                      Scale, Now->second / Before->second, Scale, BytesBefore > 0 ? BytesNow / BytesBefore : 0.0,
                      Scale, Now->second, Scale, Before->second);
        Line += Field;
    }
    const auto Encode = Reporter.Times.find("encode_only");
    const auto Now1 = Reporter.Times.find("now_1");
    if (Encode != Reporter.Times.end() && Encode->second > 0) {
        std::snprintf(Field, sizeof Field, " export-ratio=%.2f encode-ms=%.0f", Now1->second / Encode->second, Encode->second);
        Line += Field;
    }
    std::printf("%s\n", Line.c_str());
    return 0;
}
