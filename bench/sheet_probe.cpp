// The own sheets of the largest size, for the start-up with --sheets, and the baseline it is held
// against: the time to decode one of them alone.
//   sheet_probe --write FOLDER
//       writes the four sheets at the largest height allowed (384 x 32768), the built-in art
//       repeated down to it, as PNG files, and prints their pixels in megabytes
//   sheet_probe --decode FILE
//       decodes FILE once with Qt's PNG reader, as a fresh process does, and prints decode-ms
//   sheet_probe --check FILE | --folder FOLDER
//       reads FILE as a sheet (the check and the decoding) or FOLDER as a folder of sheets, once,
//       and prints check-ms or folder-ms

#include "bench/probe.h"

#include "sprite/check/sheetcheck.h"
#include "sprite/sheets.h"

#include <QDir>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>
#include <future>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // No window system: the reader and the writer need only the core application.
    QCoreApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() == 3 && Arguments[1] == u"--write"_s) {
        if (!QDir().mkpath(Arguments[2]))
            return 1;
        std::vector<std::future<bool>> Written;
        for (int Sheet = 0; Sheet < 4; ++Sheet) {
            const QImage Art = sprite::embeddedSheet(Sheet).convertToFormat(QImage::Format_RGB32);
            Written.push_back(std::async(std::launch::async, [Art, Path = QDir(Arguments[2]).filePath(sprite::check::sheetFileName(Sheet))] {
                QImage Tall(sprite::check::SheetWidth, sprite::check::MaxSheetHeight, QImage::Format_RGB32);
                for (int Y = 0; Y < Tall.height(); ++Y)
                    std::copy_n(reinterpret_cast<const QRgb *>(Art.constScanLine(Y % Art.height())), sprite::check::SheetWidth,
                                reinterpret_cast<QRgb *>(Tall.scanLine(Y)));
                return QImageWriter(Path, "png").write(Tall);
            }));
        }
        bool All = true;
        for (std::future<bool> &Each : Written)
            All = Each.get() && All;
        std::printf("sheets-pixels-mb=%.1f\n", 4.0 * sprite::check::SheetWidth * sprite::check::MaxSheetHeight * 4 / (1024.0 * 1024.0));
        return All ? 0 : 1;
    }
    if (Arguments.size() == 3 && Arguments[1] == u"--decode"_s) {
        const qint64 Start = probe::monotonicNs();
        QImageReader Reader(Arguments[2], "png");
        Reader.setAutoTransform(false);
        const QImage Decoded = Reader.read();
        const qint64 End = probe::monotonicNs();
        if (Decoded.isNull())
            return 1;
        std::printf("decode-ms=%.3f\n", double(End - Start) / 1e6);
        return 0;
    }
    if (Arguments.size() == 3 && Arguments[1] == u"--check"_s) {
        const qint64 Start = probe::monotonicNs();
        const sprite::check::SheetRead Read = sprite::check::readSheetFile(Arguments[2]);
        const qint64 End = probe::monotonicNs();
        if (Read.Problem)
            return 1;
        std::printf("check-ms=%.3f\n", double(End - Start) / 1e6);
        return 0;
    }
    if (Arguments.size() == 3 && Arguments[1] == u"--folder"_s) {
        const qint64 Start = probe::monotonicNs();
        const sprite::check::SheetFolderRead Read = sprite::check::readSheetFolder(Arguments[2]);
        const qint64 End = probe::monotonicNs();
        if (Read.Problem)
            return 1;
        std::printf("folder-ms=%.3f\n", double(End - Start) / 1e6);
        return 0;
    }
    std::fprintf(stderr, "usage: sheet_probe --write FOLDER | --decode FILE | --check FILE | --folder FOLDER\n");
    return 2;
}
