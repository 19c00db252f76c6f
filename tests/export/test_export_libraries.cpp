// giflib and libimagequant are opened only when a GIF is made: exports of every other format
// leave both out of the process, and the first GIF brings both in. This program links neither
// library itself (unlike test_export_atlas, which decodes GIFs with giflib), so what is loaded
// is what the exporter asked for. The cases run in order in one process: the exports without
// GIFs first.

#include "tests/export/formatcheck.h"

#include "exporter/exporter.h"
#include "exporter/formats.h"
#include "exporter/render.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <link.h>

using namespace Qt::StringLiterals;
using namespace exporter;

Q_DECLARE_METATYPE(QList<exporter::Format>)

namespace {

const QStringList Sonames{QStringLiteral(TALIWOR_GIFLIB_SONAME), QStringLiteral(TALIWOR_IMAGEQUANT_SONAME)};

// The file names (without folders) of the objects the process has loaded now.
QStringList loadedObjects()
{
    QStringList Names;
    dl_iterate_phdr(
        [](dl_phdr_info *Info, size_t, void *Out) {
            if (Info->dlpi_name && *Info->dlpi_name)
                static_cast<QStringList *>(Out)->append(QFileInfo(QString::fromLocal8Bit(Info->dlpi_name)).fileName());
            return 0;
        },
        &Names);
    return Names;
}

// Of Sonames, those loaded now.
QStringList loadedSonames()
{
    const QStringList Loaded = loadedObjects();
    QStringList Found;
    for (const QString &Soname : Sonames)
        if (Loaded.contains(Soname))
            Found << Soname;
    return Found;
}

} // namespace

class TestExportLibraries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutGifNeither_data();
    void withoutGifNeither();
    void gifLoadsBoth();
};

void TestExportLibraries::withoutGifNeither_data()
{
    QTest::addColumn<QList<Format>>("formats");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("atlas") << QList<Format>{formatNamed(u"atlas")} << QStringList{u"army.json"_s, u"army.png"_s};
    QTest::newRow("every other format")
        << QList<Format>{formatNamed(u"godot4"), formatNamed(u"tiled"), formatNamed(u"rpgmaker")}
        << QStringList{u"$army-0.png"_s, u"$army-1.png"_s, u"army-0.tres"_s, u"army-1.tres"_s, u"army.png"_s, u"army.tsx"_s};
}

void TestExportLibraries::withoutGifNeither()
{
    QFETCH(QList<Format>, formats);
    QFETCH(QStringList, written);
    // Not a check of the exporter, but of the test: the dynamic loader really lists libraries.
    QVERIFY(loadedObjects().contains(u"libc.so.6"_s));
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    CharacterRenderer Renderer(1);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"army"_s);
    Options.Formats = formats;
    exportCompositions(differingList(2), Renderer, Options);
    QCOMPARE(loadedSonames(), QStringList());
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), written);
    QCOMPARE(QImage(Folder.filePath(u"army.png"_s)).size(), QSize(2 * 12 * 32, 48));
}

void TestExportLibraries::gifLoadsBoth()
{
    QCOMPARE(loadedSonames(), QStringList());
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    CharacterRenderer Renderer(1);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"army"_s);
    Options.Gif = true;
    exportCompositions(differingList(2), Renderer, Options);
    QCOMPARE(loadedSonames(), Sonames);
    QImageReader Gif(Folder.filePath(u"army-1.gif"_s));
    QCOMPARE(Gif.imageCount(), 4 * GifCyclesPerDirection * 3);
    QCOMPARE(Gif.read().size(), QSize(32, 48));
}

QTEST_GUILESS_MAIN(TestExportLibraries)
#include "test_export_libraries.moc"
