// The export's CSV writer, on a site whose name and address come from the input: what it
// writes must read back, with a strict RFC 4180 reader, as exactly two records of four fields
// that give the name and address as stored (after an apostrophe where a spreadsheet would see
// a formula) and the byte count as a plain number.
// Input: the site name on the first line, the address after it, both UTF-8.
#include "FuzzSupport.h"

#include "db/DataControl.h"
#include "db/EngineError.h"
#include "history/TransferExport.h"

#include <QBuffer>
#include <optional>

namespace {
Fuzz::SiteFixture& fixture()
{
    static Fuzz::SiteFixture f;
    return f;
}

const QString& Table = Fuzz::SiteFixture::table();

using Records = QList<QList<QByteArray>>;

// RFC 4180 read strictly: every record ends with CR LF, quotes only around whole fields.
std::optional<Records> readCsv(const QByteArray& text)
{
    Records records;
    QList<QByteArray> fields;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QByteArray field;
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
        } else {
            while (i < n && text[i] != ',' && text[i] != '\r') {
                if (text[i] == '"' || text[i] == '\n')
                    return std::nullopt;
                field += text[i++];
            }
        }
        fields << field;
        if (i < n && text[i] == ',') {
            ++i;
            continue;
        }
        if (i + 1 >= n || text[i] != '\r' || text[i + 1] != '\n')
            return std::nullopt;
        i += 2;
        records << fields;
        fields.clear();
    }
    return records;
}

QByteArray shownAsText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return !bytes.isEmpty() && QByteArray("=+-@\t\r").contains(bytes.front()) ? "'" + bytes : bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    // The site record holds the site's first day.
    DataControl& d = *fixture().data;
    d.selectTable(Table);
    d.edit();
    d.setField(QStringLiteral("Date"), QStringLiteral("7/5/2001"));
    d.setField(QStringLiteral("Bytes"), 1536.4);
    d.update();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lf = input.indexOf(QLatin1Char('\n'));
    const QString name = lf < 0 ? input : input.left(lf);
    const QString address = lf < 0 ? QString() : input.mid(lf + 1);

    Fuzz::SiteFixture& f = fixture();
    DataControl& d = *f.data;
    // Every input starts from the same table.
    Transaction undo(f.db);
    try {
        d.selectTable(Table);
        d.edit();
        d.setField(QStringLiteral("SiteName"), name);
        d.setField(QStringLiteral("URL"), address);
        d.update();
    } catch (const EngineError&) {
        // A name the table refuses (empty, too long) never reaches the export.
        return 0;
    }
    TransferExport::Options options;
    options.from = QDate(2001, 7, 1);
    options.to = QDate(2001, 7, 31);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TransferExport::write(f.db, options, out);

    const std::optional<Records> records = readCsv(out.data());
    FUZZ_CHECK(records.has_value(), QString::fromUtf8(out.data()));
    FUZZ_CHECK(records->size() == 2, input);
    FUZZ_CHECK(records->at(0) == (QList<QByteArray>{"site", "address", "date", "bytes"}), input);
    const QList<QByteArray>& row = records->at(1);
    FUZZ_CHECK(row.size() == 4, input);
    FUZZ_CHECK(row[0] == shownAsText(name), name);
    FUZZ_CHECK(row[1] == shownAsText(address), address);
    FUZZ_CHECK(row[2] == "2001-07-05", input);
    FUZZ_CHECK(row[3] == "1536", input);
    return 0;
}
