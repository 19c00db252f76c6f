#include "charlist/linetable.h"

#include <algorithm>
#include <cstring>

namespace charlist {

namespace {

bool isAscii(QByteArrayView Bytes)
{
    return std::all_of(Bytes.begin(), Bytes.end(), [](char Byte) { return uchar(Byte) < 0x80; });
}

} // namespace

LineTable LineTable::packed()
{
    LineTable Table;
    Table.Packed = true;
    return Table;
}

QString LineTable::at(qsizetype Row) const
{
    if (Row < 0 || Row >= size())
        return {};
    if (!Packed)
        return Strings.at(Row);
    return QString::fromUtf8(Text.constData() + startOf(Row), endOf(Row) - startOf(Row));
}

void LineTable::insert(qsizetype Row, const QString &Line)
{
    Row = std::clamp<qsizetype>(Row, 0, size());
    if (!Packed) {
        Strings.insert(Row, Line);
        return;
    }
    const QByteArray Bytes = Line.toUtf8();
    if (Row == Ends.size()) {
        appendUtf8(Bytes);
        return;
    }
    const qsizetype Start = startOf(Row);
    Text.insert(Start, Bytes);
    Ends.insert(Row, quint32(Start));
    const auto Grown = quint32(Bytes.size());
    for (auto It = Ends.begin() + Row; It != Ends.end(); ++It)
        *It += Grown;
    Ascii = Ascii && isAscii(Bytes);
}

void LineTable::appendUtf8(QByteArrayView Line)
{
    if (!Packed) {
        Strings.append(QString::fromUtf8(Line));
        return;
    }
    Text.append(Line);
    Ends.append(quint32(Text.size()));
    Ascii = Ascii && isAscii(Line);
}

void LineTable::remove(qsizetype Row, qsizetype Count)
{
    if (Row < 0 || Count <= 0 || Row + Count > size())
        return;
    if (!Packed) {
        Strings.remove(Row, Count);
        return;
    }
    const qsizetype Start = startOf(Row);
    const auto Gone = quint32(endOf(Row + Count - 1) - Start);
    Text.remove(Start, Gone);
    Ends.remove(Row, Count);
    for (auto It = Ends.begin() + Row; It != Ends.end(); ++It)
        *It -= Gone;
}

void LineTable::replace(qsizetype Row, const QString &Line)
{
    if (Row < 0 || Row >= size())
        return;
    if (!Packed) {
        Strings.replace(Row, Line);
        return;
    }
    remove(Row);
    insert(Row, Line);
}

void LineTable::reserve(qsizetype Lines, qsizetype Bytes)
{
    if (!Packed)
        return;
    Text.reserve(Bytes);
    Ends.reserve(Lines);
}

void LineTable::squeeze()
{
    Text.squeeze();
    Ends.squeeze();
}

QStringList LineTable::toStringList() const
{
    if (!Packed)
        return Strings;
    QStringList Lines;
    Lines.reserve(size());
    for (qsizetype Row = 0; Row < size(); ++Row)
        Lines.append(at(Row));
    return Lines;
}

QByteArray LineTable::fileBytes() const
{
    QByteArray Bytes;
    if (Packed && Ascii) {
        // ASCII is the same bytes in every 8-bit code page the system may use.
        Bytes.reserve(Text.size() + 2 * Ends.size());
        for (qsizetype Row = 0; Row < Ends.size(); ++Row) {
            Bytes.append(Text.constData() + startOf(Row), endOf(Row) - startOf(Row));
            Bytes.append("\r\n", 2);
        }
        return Bytes;
    }
    for (qsizetype Row = 0; Row < size(); ++Row) {
        Bytes += at(Row).toLocal8Bit();
        Bytes += "\r\n";
    }
    return Bytes;
}

bool LineTable::isSharedWith(const LineTable &Other) const
{
    if (Packed != Other.Packed || size() != Other.size())
        return false;
    if (!Packed)
        return Strings.constData() == Other.Strings.constData();
    return Text.constData() == Other.Text.constData() && Text.size() == Other.Text.size()
        && Ends.constData() == Other.Ends.constData();
}

bool operator==(const LineTable &A, const LineTable &B)
{
    if (A.size() != B.size())
        return false;
    // Two empty tables are equal, and an emptied block is never handed to a comparison of its
    // bytes with a table that never had one (QList would pass memcmp a null pointer).
    if (A.size() == 0)
        return true;
    if (A.Packed && B.Packed) {
        // Shared lines are equal without a look at them.
        return A.isSharedWith(B) || (A.Ends == B.Ends && A.Text == B.Text);
    }
    if (!A.Packed && !B.Packed)
        return A.Strings == B.Strings;
    for (qsizetype Row = 0; Row < A.size(); ++Row)
        if (A.at(Row) != B.at(Row))
            return false;
    return true;
}

} // namespace charlist
