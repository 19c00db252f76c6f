#include "exporter/formatwriter.h"

using namespace Qt::StringLiterals;

namespace exporter {

QStringList FormatWriter::pageFileNames(const QString &) const
{
    return {};
}

QList<QByteArray> FormatWriter::pageFiles(const PageOut &) const
{
    return {};
}

QString FormatWriter::characterFileName(const QString &, const QString &) const
{
    return {};
}

QByteArray FormatWriter::characterFile(const CharacterOut &) const
{
    return {};
}

bool FormatWriter::drawsCharacters() const
{
    return false;
}

bool FormatWriter::walkOnly() const
{
    return false;
}

std::optional<QList<sprite::layout::Direction>> FormatWriter::fixedDirections() const
{
    return std::nullopt;
}

QString FormatWriter::characterFileName(const QString &Prefix, qsizetype Line, bool Single) const
{
    return characterFileName(Prefix, lineSuffix(Line, Single));
}

QString lineSuffix(qsizetype Line, bool Single)
{
    return Single ? QString() : u'-' + QString::number(Line);
}

} // namespace exporter
