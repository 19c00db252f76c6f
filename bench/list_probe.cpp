// What the exporter's list costs a line: the list file of the export benchmark's lines (as
// bench_export --peak writes it) read by the list reader, as taliwor-export reads it, with the
// resident memory before, the peak while reading and what the compositions read then hold.
//   list_probe LINES|max
//       prints "list-read-peak-bytes-per-line=<peak above the start / lines>
//       list-held-bytes-per-line=<resident above the start / lines> lines=<N> list-bytes=<file>"

#include "bench/benchlist.h"
#include "bench/probe.h"

#include "charlist/listreader.h"
#include "sprite/layout/spritelayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: list_probe LINES|max\n");
        return 2;
    }
    QCoreApplication App(argc, argv);
    QTemporaryDir Folder;
    const bool Largest = std::strcmp(argv[1], "max") == 0;
    const int Count = Largest ? std::numeric_limits<int>::max() : std::atoi(argv[1]);
    qint64 FileBytes = 0;
    int Lines = 0;
    {
        QByteArray Text;
        for (const sprite::layout::Composition &Each : benchList(Largest ? int(charlist::MaxListFileBytes / 10) : Count)) {
            const QByteArray Line = Each.toCharacterLine().toUtf8() + "\r\n";
            if (Text.size() + Line.size() > charlist::MaxListFileBytes || Lines == Count)
                break;
            Text += Line;
            ++Lines;
        }
        QFile File(Folder.filePath(u"army.txt"_s));
        if (Lines == 0 || !File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
            return 1;
        FileBytes = Text.size();
    }
    // The rows of the built-in sheets, which the exporter draws from without --sheets.
    sprite::layout::SheetRowCounts Rows{};
    for (size_t Layer = 0; Layer < Rows.size(); ++Layer)
        Rows[Layer] = sprite::layout::BuiltInSheets[Layer].Rows;
    const qint64 Start = probe::statusKb("VmRSS");
    probe::resetPeak();
    const QList<sprite::layout::Composition> Read = charlist::readListFile(Folder.filePath(u"army.txt"_s), Rows);
    const qint64 Held = probe::statusKb("VmRSS");
    const qint64 Peak = probe::statusKb("VmHWM");
    if (Read.size() != Lines)
        return 1;
    std::printf("list-read-peak-bytes-per-line=%.1f list-held-bytes-per-line=%.1f lines=%d list-bytes=%lld\n",
                double(Peak - Start) * 1024 / Lines, double(Held - Start) * 1024 / Lines, Lines,
                static_cast<long long>(FileBytes));
    return 0;
}
