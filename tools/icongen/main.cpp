// icongen --out DIR: writes the application icon in every installed size as
// DIR/<N>x<N>/apps/org.example.Taliwor.png, the hicolor theme's layout.

#include "tools/icongen/icon.h"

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
        std::fputs("usage: icongen --out DIR\n", stderr);
        return 2;
    }
    QString error;
    if (!icongen::writeIcons(args.at(at + 1), u"org.example.Taliwor"_s, &error)) {
        std::fprintf(stderr, "icongen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
