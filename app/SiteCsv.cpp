/*
 * Reads and writes the site list's CSV. Reader::next takes chunks from the device through fill
 * into m_buffer, skips a leading UTF-8 byte order mark once, then walks the bytes with a small
 * state machine that cuts fields at commas and records at a line feed outside quotes. It keeps
 * each record's raw bytes for the UTF-8 check and for the record's one-line text. The writing side
 * quotes fields that need it and puts an apostrophe before formula-like text, and readField takes
 * off exactly that apostrophe, so a field read back equals the text written.
 */
#include "app/SiteCsv.h"

#include "base/Failure.h"
#include "base/OutsideText.h"

#include <QIODevice>
#include <QStringDecoder>

namespace SiteCsv {
namespace {

// fill is called from next only once every buffered byte is consumed, so the buffer holds about
// one chunk at a time.
constexpr qint64 ChunkBytes = 64 * 1024;

bool isFormulaStart(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Whether the text, after its leading apostrophes, begins like a formula.
bool needsMark(const QString& text)
{
    // Example: "''=1" passes two apostrophes, finds '=' and needs a mark; "'''" or an empty text
    // runs to its end and needs none.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('\''))
        ++i;
    return i < text.size() && isFormulaStart(text.at(i));
}

// Every control character, tabs and line breaks included, becomes a space, so a record spanning
// several lines quotes as one line.
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

Reader::Reader(QIODevice& in) : m_in(in) {}

void Reader::fail(int line, const QString& why) const
{
    throw Failure(QStringLiteral("line %1 %2").arg(line).arg(why));
}

// Drops the consumed bytes, then appends up to one chunk; once the device gives nothing, m_atEnd
// makes every later call return false without reading.
bool Reader::fill()
{
    if (m_atEnd)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype had = m_buffer.size();
    // The buffer grows first so the device reads straight into it; the later resize trims it to
    // the bytes that arrived.
    m_buffer.resize(had + ChunkBytes);
    qint64 got = m_in.read(m_buffer.data() + had, ChunkBytes);
    // A pipe or a terminal may have nothing yet without being at its end.
    while (got == 0 && !m_in.atEnd() && m_in.waitForReadyRead(-1))
        got = m_in.read(m_buffer.data() + had, ChunkBytes);
    // A read error throws instead of passing for the end, so a cut-off input is never taken as
    // complete.
    if (got < 0)
        throw Failure(QStringLiteral("cannot be read: %1").arg(m_in.errorString()));
    m_buffer.resize(had + got);
    if (got == 0)
        m_atEnd = true;
    return got > 0;
}

bool Reader::next(Record& record)
{
    // FieldStart: nothing of the field read yet; Plain: unquoted text; Quoted: inside quotes;
    // QuoteInQuoted: a quote seen inside quotes, either doubled or closing; AfterFault: the rest
    // of the line is passed over.
    enum class State
    {
        FieldStart,
        Plain,
        Quoted,
        QuoteInQuoted,
        AfterFault,
    };
    // Done once; waiting for three bytes lets a byte order mark split over small reads still be
    // seen.
    if (!m_started) {
        m_started = true;
        while (m_buffer.size() < 3 && fill()) {
        }
        if (m_buffer.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }
    for (;;) {
        record = Record();
        record.line = m_line;
        State state = State::FieldStart;
        QByteArray raw;
        QByteArray field;
        QList<QByteArray> fields;
        bool ended = false;
        bool any = false;
        while (!ended) {
            if (m_pos >= m_buffer.size() && !fill())
                break;
            const char c = m_buffer.at(m_pos++);
            any = true;
            // A NUL names the line it stands on; the other failures name the line where the record
            // began.
            if (c == '\0')
                fail(m_line, QStringLiteral("holds a NUL byte: this is no CSV text"));
            // Tested before appending, so a record may hold at most MaxRecordBytes bytes, quotes
            // and line end counted.
            if (raw.size() >= MaxRecordBytes)
                fail(record.line,
                     QStringLiteral("begins a record longer than %1 bytes").arg(MaxRecordBytes));
            raw += c;
            // Line feeds inside quoted fields count too, so the next record's line stays right
            // after a multi-line field.
            if (c == '\n')
                ++m_line;
            switch (state) {
            case State::FieldStart:
            case State::Plain:
                // A quote opens a quoted field only as the field's first byte; anywhere else it
                // stays text and marks the record faulty.
                if (c == '"' && state == State::FieldStart) {
                    state = State::Quoted;
                } else if (c == ',') {
                    fields << field;
                    field.clear();
                    state = State::FieldStart;
                } else if (c == '\n') {
                    // Only a CR right before the LF is dropped, so both CR LF and LF endings work.
                    if (field.endsWith('\r'))
                        field.chop(1);
                    ended = true;
                } else {
                    // Only the first fault is kept; the state stays Plain so the record still ends
                    // at its line feed.
                    if (c == '"' && record.fault.isEmpty())
                        record.fault = QStringLiteral("a quote inside a field that does not "
                                                      "begin with one");
                    field += c;
                    state = State::Plain;
                }
                break;
            case State::Quoted:
                if (c == '"')
                    state = State::QuoteInQuoted;
                else
                    field += c;
                break;
            case State::QuoteInQuoted:
                // Two quotes inside a quoted field stand for one.
                if (c == '"') {
                    field += '"';
                    state = State::Quoted;
                } else if (c == ',') {
                    fields << field;
                    field.clear();
                    state = State::FieldStart;
                } else if (c == '\n') {
                    ended = true;
                } else if (c == '\r') {
                    // The CR of a CR LF line end.
                } else {
                    // After a closing quote only a comma, a CR or a line feed may follow.
                    record.fault = QStringLiteral("text after the closing quote of a field");
                    state = State::AfterFault;
                }
                break;
            case State::AfterFault:
                // Up to the end of the line; quotes no longer count.
                if (c == '\n')
                    ended = true;
                break;
            }
        }
        // Not one byte was left: the input ended between records.
        if (!any)
            return false;
        // When the input ends elsewhere without a line feed, the last line still counts as a
        // record.
        if (state == State::Quoted)
            fail(record.line, QStringLiteral("opens a quoted field that is never closed"));
        fields << field;
        // Decoding the whole raw record checks every field at once, so the fields can be converted
        // below without a further check.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(raw);
        if (utf8.hasError())
            fail(record.line, QStringLiteral("is not UTF-8 text"));
        // An empty line is no record.
        if (fields.size() == 1 && fields.first().isEmpty() && raw.trimmed().isEmpty())
            continue;
        for (const QByteArray& f : fields)
            record.fields << QString::fromUtf8(f);
        record.text = OutsideText::prefix(oneLine(text.trimmed()));
        return true;
    }
}

// Example: "a,b" becomes "\"a,b\"", "=1+1" becomes "\"'=1+1\"" with the apostrophe inside the
// quotes, and "abc" stays bare.
QByteArray writeField(const QString& text)
{
    const bool mark = needsMark(text);
    QByteArray bytes = text.toUtf8();
    if (!mark && !bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') &&
        !bytes.contains('\n'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return (mark ? "\"'" : "\"") + bytes + '"';
}

QString readField(const QString& field)
{
    // One apostrophe goes only when what follows still needs a mark; "'abc" stays as it is, since
    // writeField never adds an apostrophe there.
    if (field.startsWith(QLatin1Char('\'')) && needsMark(field.mid(1)))
        return field.mid(1);
    return field;
}

QByteArray writeRecord(const QStringList& fields)
{
    // Written bare, a single empty field would be an empty line, which is no record.
    if (fields.size() == 1 && fields.first().isEmpty())
        return QByteArrayLiteral("\"\"\r\n");
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i)
        out += (i == 0 ? QByteArray() : QByteArrayLiteral(",")) + writeField(fields.at(i));
    return out + "\r\n";
}

} // namespace SiteCsv
