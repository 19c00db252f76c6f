// Recolouring, side by side with its baselines in one run: recolouring one layer's variant row
// and getting it ready to draw (the recolour table made from three recoloured roles, the 32
// pixel rows of the texture recoloured by the role map) against copying that row's pixels; and
// exporting 1,000 recoloured lines against the same 1,000 lines without recolours (drawing,
// JSON, PNG encoding and the safe save of every file). Prints last
// "recolour-row-ratio=<recolour / copy> recolour-export-ratio=<recoloured / plain>".
//   bench_recolour [benchmark options]

#include "bench/benchlist.h"
#include "bench/ratioreporter.h"

#include "exporter/exporter.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/sheets.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace exporter;

namespace {

constexpr int BenchLines = 1000;
constexpr int Row = 7; // the body variant of the icon's figure

sprite::layout::Recolours armyColours()
{
    return *sprite::layout::parseTokenList(u"body.main=#a02828 body.under=#2848a0 body.legs=#303030 "
                                        "face.hair=#e0c030 shield.field=#2848a0 shield.charge=#e8e8e4"_s,
                                        u' ');
}

// The export benchmarks' list, every line recoloured by Colours.
QList<sprite::layout::Composition> recolouredList(int Count, const sprite::layout::Recolours &Colours)
{
    QList<sprite::layout::Composition> List = benchList(Count);
    for (sprite::layout::Composition &Each : List)
        Each.setRecolours(Colours);
    return List;
}

void recolourRow(benchmark::State &State)
{
    const QImage Texture = sprite::embeddedSheet(0);
    const auto Map = sprite::embeddedRoles(0);
    const sprite::layout::Recolours Colours = *sprite::layout::parseTokenList(
        u"body.main=#a02828 body.under=#2848a0 body.metal=#e8e8e4"_s, u' ');
    QImage Ready;
    for (auto _ : State) {
        sprite::roles::RecolourTable Table;
        sprite::roles::makeRecolourTable(sprite::layout::Layer::Body, Colours, Table);
        sprite::roles::recolourRows(Texture, *Map, Row * 32, 32, Table, Ready);
        benchmark::DoNotOptimize(Ready.constBits());
        benchmark::ClobberMemory();
    }
}

void copyRow(benchmark::State &State)
{
    const QImage Texture = sprite::embeddedSheet(0);
    QImage Ready(Texture.width(), 32, Texture.format());
    for (auto _ : State) {
        std::memcpy(Ready.bits(), Texture.constScanLine(Row * 32), size_t(Ready.sizeInBytes()));
        benchmark::DoNotOptimize(Ready.constBits());
        benchmark::ClobberMemory();
    }
}

void exportLines(benchmark::State &State, bool Recoloured)
{
    const QList<sprite::layout::Composition> List = recolouredList(BenchLines, Recoloured ? armyColours() : sprite::layout::Recolours());
    CharacterRenderer Renderer(1);
    QTemporaryDir Folder;
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"army"_s);
    for (auto _ : State) {
        const QStringList Written = exportCompositions(List, Renderer, Options);
        benchmark::DoNotOptimize(Written.size());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication App(argc, argv);
    benchmark::RegisterBenchmark("copy_row", copyRow)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("recolour_row", recolourRow)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("export_plain_1000", exportLines, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export_recoloured_1000", exportLines, true)->Unit(benchmark::kMillisecond);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    const auto time = [&](const char *Name) {
        const auto Found = Reporter.Times.find(Name);
        return Found == Reporter.Times.end() ? 0.0 : Found->second;
    };
    if (time("copy_row") <= 0 || time("export_plain_1000") <= 0)
        return 1;
    std::printf("recolour-row-ratio=%.2f recolour-export-ratio=%.2f copy-row-us=%.2f recolour-row-us=%.2f "
                "export-plain-ms=%.1f export-recoloured-ms=%.1f\n",
                time("recolour_row") / time("copy_row"),
                time("export_recoloured_1000") / time("export_plain_1000"), time("copy_row"),
                time("recolour_row"), time("export_plain_1000"), time("export_recoloured_1000"));
    return 0;
}
