#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// The CSV of a site list (RFC 4180, UTF-8): records read one at a time with bounded memory, and
// fields written so that a spreadsheet shows them as text and a reader gets them back exactly.
namespace SiteCsv {

// The longest record read, in bytes: a site's fields together stay far below it.
constexpr qsizetype MaxRecordBytes = 64 * 1024;

struct Record
{
    // The line of the file on which the record begins, from 1.
    int line = 0;
    QStringList fields;
    // The record's text, for quoting in a message.
    QString text;
    // Why the record is not well-formed CSV (a stray quote); its fields are then unreliable.
    QString fault;
};

// Reads records from a device, CR LF or LF line ends, a UTF-8 byte order mark at the start
// skipped, empty lines passed over. What no record can be read from past (a NUL byte, text that
// is not UTF-8, a record longer than MaxRecordBytes, a quoted field that never ends, a device
// that fails) throws Failure naming the line.
class Reader
{
public:
    explicit Reader(QIODevice& in);
    // The next record, or false at the end of the input.
    bool next(Record& record);

private:
    bool fill();
    [[noreturn]] void fail(int line, const QString& why) const;

    QIODevice& m_in;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_started = false;
    int m_line = 1;
};

// A field as written: quoted when it holds a comma, a quote or a line break; text a
// spreadsheet would take for a formula (=, +, -, @, a tab or a carriage return after any
// apostrophes) gets one apostrophe more in front, which readField takes away again.
QByteArray writeField(const QString& text);
QString readField(const QString& field);
// One record with its CR LF.
QByteArray writeRecord(const QStringList& fields);

} // namespace SiteCsv
