// Decodes tile sheets and writes each one's texture (ARGB32 premultiplied, pure black fully
// transparent, every other colour opaque: the drawing layer's rule) as raw pixels, plus a C++
// source that embeds them in order, aligned, as read-only data of the program.
//   sheetbake OUTPUT_CPP SHEET.png...
// Each SHEET.png becomes SHEET.argb beside OUTPUT_CPP; its role map SHEET.roles (written by
// sheetgen --roles beside it), when there is one, is checked and embedded as it is, and its
// header and row colours once more as SHEET.rolehead. The sheets
// are given in image-list order (sprite::layout::sheetIndex): layer order, animation by
// animation. The source defines EmbeddedSheets (sprite/sheetpixels.h). Exits with 1 and a
// message naming the file when a sheet does not
// decode, has no whole 32 x 32 tiles, or an output cannot be written.

#include "omega/omegaimagelist.h"
#include "sprite/roles/sheetroles.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int Tile = 32; // pixels, each side

int fail(const QString &Message)
{
    std::fprintf(stderr, "sheetbake: %s\n", qPrintable(Message));
    return 1;
}

// Quotes Text for a string of the assembler inside a C++ string literal.
QByteArray quoted(const QByteArray &Text)
{
    QByteArray Out;
    for (const char Each : Text) {
        if (Each == '\\' || Each == '"')
            Out += "\\\\\\";
        Out += Each;
    }
    return Out;
}

// Returns the assembler that embeds the file at Path (quoted) as the read-only symbol Symbol.
QByteArray embedded(const QByteArray &Symbol, const QByteArray &Path,
                    const QByteArray &Section = ".rodata.taliwor_sheets")
{
    // 64-byte alignment: QImage needs 4, the drawing's vector loads like whole lines.
    return "asm(\".section " + Section + ",\\\"a\\\"\\n\"\n"
           "    \".balign 64\\n\"\n"
           "    \".globl " + Symbol + "\\n\"\n"
           "    \".hidden " + Symbol + "\\n\"\n"
           "    \".type " + Symbol + ", @object\\n\"\n"
           "    \"" + Symbol + ":\\n\"\n"
           "    \".incbin \\\"" + Path + "\\\"\\n\"\n"
           "    \".size " + Symbol + ", . - " + Symbol + "\\n\"\n"
           "    \".previous\\n\");\n"
           "extern \"C\" const unsigned char " + Symbol + "[];\n\n";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: sheetbake OUTPUT_CPP SHEET.png...\n");
        return 2;
    }
    const QString Output = QString::fromLocal8Bit(argv[1]);
    const QString Folder = QFileInfo(Output).absolutePath();
    QByteArray Source = "// Made by tools/sheetbake from the sheet PNGs; do not edit.\n"
                        "#include \"sprite/sheetpixels.h\"\n\n";
    QByteArray Table;
    for (int Index = 2; Index < argc; ++Index) {
        const QString Png = QString::fromLocal8Bit(argv[Index]);
        const QImage Picture(Png);
        if (Picture.isNull())
            return fail(u"%1: not a picture that can be decoded"_s.arg(Png));
        if (Picture.width() % Tile != 0 || Picture.height() % Tile != 0)
            return fail(u"%1: %2 x %3 is not made of whole 32 x 32 tiles"_s.arg(Png)
                            .arg(Picture.width())
                            .arg(Picture.height()));
        const QImage Texture = omega::makeTexture(Picture, qRgb(0, 0, 0), true);
        if (Texture.isNull() || Texture.bytesPerLine() != qsizetype(Texture.width()) * 4)
            return fail(u"%1: out of memory"_s.arg(Png));
        const QString Raw = Folder + u'/' + QFileInfo(Png).completeBaseName() + u".argb"_s;
        QSaveFile File(Raw);
        if (!File.open(QIODevice::WriteOnly)
            || File.write(reinterpret_cast<const char *>(Texture.constBits()), Texture.sizeInBytes())
                   != Texture.sizeInBytes()
            || !File.commit())
            return fail(u"%1: cannot be written"_s.arg(Raw));

        const QByteArray Symbol = "taliwor_sheet_" + QByteArray::number(Index - 2);
        const QByteArray Path = quoted(QFileInfo(Raw).absoluteFilePath().toLocal8Bit());
        const QString Roles = QFileInfo(Png).absolutePath() + u'/' + QFileInfo(Png).completeBaseName()
                              + u".roles"_s;
        QByteArray RolesEntry = "nullptr, 0, nullptr, 0";
        if (QFileInfo::exists(Roles)) {
            QFile Map(Roles);
            if (!Map.open(QIODevice::ReadOnly))
                return fail(u"%1: cannot be read"_s.arg(Roles));
            const QByteArray Bytes = Map.readAll();
            QString Problem;
            const auto Parsed = sprite::roles::SheetRoles::fromMapFile(
                sprite::layout::Layer((Index - 2) % sprite::layout::LayerCount), Bytes, &Problem);
            if (!Parsed)
                return fail(u"%1: %2"_s.arg(Roles, Problem));
            if (Parsed->width() != Picture.width() || Parsed->height() != Picture.height())
                return fail(u"%1: not the size of %2"_s.arg(Roles, Png));
            const QByteArray RolesSymbol = "taliwor_roles_" + QByteArray::number(Index - 2);
            Source += embedded(RolesSymbol, quoted(QFileInfo(Roles).absoluteFilePath().toLocal8Bit()));
            // The map's header and row colours once more, in a section of their own where those
            // of all the sheets lie together: what the program reads of the maps at start.
            const QString Head = Folder + u'/' + QFileInfo(Png).completeBaseName() + u".rolehead"_s;
            const QByteArray HeadBytes = Bytes.left(sprite::roles::SheetRoles::headSize(Bytes));
            QSaveFile HeadFile(Head);
            if (!HeadFile.open(QIODevice::WriteOnly) || HeadFile.write(HeadBytes) != HeadBytes.size()
                || !HeadFile.commit())
                return fail(u"%1: cannot be written"_s.arg(Head));
            const QByteArray HeadSymbol = "taliwor_rolehead_" + QByteArray::number(Index - 2);
            Source += embedded(HeadSymbol, quoted(QFileInfo(Head).absoluteFilePath().toLocal8Bit()),
                               ".rodata.taliwor_roleheads");
            RolesEntry = RolesSymbol + ", " + QByteArray::number(Bytes.size()) + ", " + HeadSymbol + ", "
                         + QByteArray::number(HeadBytes.size());
        }
        Source += embedded(Symbol, Path);
        Table += "    {" + Symbol + ", " + QByteArray::number(Texture.width()) + ", "
                 + QByteArray::number(Texture.height()) + ", " + RolesEntry + "},\n";
    }
    Source += "const std::array<sprite::TEmbeddedSheet, sprite::layout::SheetCount> sprite::EmbeddedSheets{{\n" + Table + "}};\n";
    QSaveFile File(Output);
    if (!File.open(QIODevice::WriteOnly) || File.write(Source) != Source.size() || !File.commit())
        return fail(u"%1: cannot be written"_s.arg(Output));
    return 0;
}
