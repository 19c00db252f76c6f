// sheetgen --out DIR [--roles]: writes the four walk sheets and every other animation's four
// sheets ("<walk sheet>_<suffix>.png") as PNG files into DIR and, with --roles, each one's role
// map (NAME.roles: every pixel's colour role and tone) beside it.

#include "tools/sheetgen/sheetart.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(u"--out"_s);
    if (at < 0 || at + 1 >= args.size()) {
        std::fputs("usage: sheetgen --out DIR [--roles]\n", stderr);
        return 2;
    }
    QString error;
    if (!sheetgen::writeSheets(args.at(at + 1), args.contains(u"--roles"_s), &error)) {
        std::fprintf(stderr, "sheetgen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
