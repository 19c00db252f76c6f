#pragma once

// The character list's lines, held as cheaply as the list file's bytes: read or drawn lines are
// packed into one UTF-8 text block with a table of where each line ends, so that a list of
// 300,000 lines costs about its file's 4 MiB instead of a string object for each line. Lines
// given as a QStringList are kept as that list, shared with it. Either form is implicitly shared:
// a copy (an undo step, the saved lines) costs nothing until one side changes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace charlist {

class LineTable
{
public:
    LineTable() = default;
    // The lines as given, kept as that list (shared, not copied).
    LineTable(const QStringList &Lines) : Strings(Lines) {} // NOLINT: implicit by design

    // A packed table: lines appended one by one.
    static LineTable packed();

    qsizetype size() const { return Packed ? Ends.size() : Strings.size(); }
    bool isEmpty() const { return size() == 0; }
    // The line at Row (0 to size() - 1); an empty string outside.
    QString at(qsizetype Row) const;

    // Puts Line in at Row (0 to size()).
    void insert(qsizetype Row, const QString &Line);
    // Puts Line at the end; for a packed table, straight from its bytes (UTF-8).
    void append(const QString &Line) { insert(size(), Line); }
    void appendUtf8(QByteArrayView Line);
    // Takes out Count lines from Row (0 to size() - Count).
    void remove(qsizetype Row, qsizetype Count = 1);
    // Replaces the line at Row (0 to size() - 1) by Line.
    void replace(qsizetype Row, const QString &Line);
    // Makes room in a packed table for Lines lines of Bytes bytes in all, so that filling it
    // copies nothing on the way; squeeze gives back what was not used.
    void reserve(qsizetype Lines, qsizetype Bytes);
    void squeeze();

    // The lines as a list of strings: the very list given, or one made now from the block.
    QStringList toStringList() const;
    // The list file's bytes: each line encoded in the system's 8-bit code page, followed by
    // CR LF. A packed table of ASCII lines, the only ones that reading or drawing a list makes,
    // is copied byte for byte, without a string for each line.
    QByteArray fileBytes() const;

    // True when Other is this very table, or a copy of it that neither side has changed since.
    bool isSharedWith(const LineTable &Other) const;

    // True when both hold the same lines, whatever their form; without comparing a line when
    // both share their lines.
    friend bool operator==(const LineTable &A, const LineTable &B);

private:
    // Where the line at Row starts and ends in Text.
    qsizetype startOf(qsizetype Row) const { return Row == 0 ? 0 : qsizetype(Ends[Row - 1]); }
    qsizetype endOf(qsizetype Row) const { return qsizetype(Ends[Row]); }

    bool Packed = false;
    QStringList Strings;
    // The packed form: every line's UTF-8 bytes, one after the other, and the end of each in
    // Text. ASSUMPTION: a list's text stays below 4 GiB (a file read is at most 4 MiB, and the
    // window adds lines one by one up to its control's limit).
    QByteArray Text;
    QList<quint32> Ends;
    // False once a line with a byte above 0x7f is packed: fileBytes then encodes line by line.
    bool Ascii = true;
};

} // namespace charlist
