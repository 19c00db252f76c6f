// Exporting a 1,000-line list at 1:1 (rendering through the preview's path, the JSON, the PNG
// pages and the safe save of every file into a real folder) against the PNG encoding alone of
// the same pages, ready in memory, with Qt's writer into memory; both in one run. Prints
// "export-ratio=<export / encoding>" last.
//   bench_export [benchmark options]
//   bench_export --peak LINES   exports a LINES-line list once and prints its peak resident
//                               memory: "export-peak-kb=<VmHWM>"

#include "probe.h"
#include "ratioreporter.h"

#include <exporter.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace taliworexport;

namespace {

constexpr int BenchLines = 1000;

// A list whose lines differ, every layer dressed on most of them, all inside the built-in sheets.
QList<Composition> benchList(int Count)
{
    QList<Composition> List;
    for (int Line = 0; Line < Count; ++Line)
        List << Composition::fromFirstFrames(Line % 22 * 12, Line % 7 == 0 ? -1 : Line % 29 * 12,
                                             Line % 5 == 0 ? -1 : Line % 33 * 12, Line % 26 * 12);
    return List;
}

void exportList(benchmark::State &State)
{
    const QList<Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(1);
    QTemporaryDir Folder;
    const QString Prefix = Folder.filePath(u"army"_s);
    for (auto _ : State) {
        const QStringList Written = exportCompositions(List, Renderer, {Prefix, 1, false});
        benchmark::DoNotOptimize(Written.size());
    }
}

void encodeOnly(benchmark::State &State)
{
    const QList<Composition> List = benchList(BenchLines);
    CharacterRenderer Renderer(1);
    std::vector<QImage> Pages;
    for (int Page = 0; Page < pageCount(List.size(), 1); ++Page)
        Pages.push_back(renderPage(Renderer, List, Page, u"page.png"_s).Picture);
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
    benchmark::RegisterBenchmark("encode_only", encodeOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export_1000", exportList)->Unit(benchmark::kMillisecond);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    const auto Base = Reporter.Times.find("encode_only");
    const auto Export = Reporter.Times.find("export_1000");
    if (Base == Reporter.Times.end() || Export == Reporter.Times.end() || Base->second <= 0)
        return 1;
    std::printf("export-ratio=%.2f encode-ms=%.1f export-ms=%.1f\n", Export->second / Base->second,
                Base->second, Export->second);
    return 0;
}
