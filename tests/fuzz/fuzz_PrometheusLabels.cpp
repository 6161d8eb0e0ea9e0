// The site name as a Prometheus label, in the metrics file and in the OpenMetrics export: with
// a name from the input, every line of both must be a comment or one sample of our own metric,
// and the label read back with the text format's escapes must give the name as stored.
// Input: the site name, UTF-8.
#include "FuzzSupport.h"

#include "app/MetricsFile.h"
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

// The label value of a sample line `metric{site="…"} rest`, unescaped; none when the line has
// another form or an escape the format does not know.
std::optional<QByteArray> siteLabel(const QByteArray& line, QByteArray& rest)
{
    const qsizetype open = line.indexOf("{site=\"");
    if (open <= 0)
        return std::nullopt;
    QByteArray value;
    for (qsizetype i = open + 7; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (line.mid(i, 3) != "\"} ")
                return std::nullopt;
            rest = line.mid(i + 3);
            return value;
        }
        if (c == '\\') {
            if (++i >= line.size())
                return std::nullopt;
            const char e = line[i];
            if (e == 'n')
                value += '\n';
            else if (e == '\\' || e == '"')
                value += e;
            else
                return std::nullopt;
            continue;
        }
        value += c;
    }
    return std::nullopt;
}

// Each line a comment or a sample of a tarvo_ metric whose site label is `name`.
void checkLines(const QByteArray& text, const QString& name)
{
    FUZZ_CHECK(text.endsWith('\n'), name);
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    int samples = 0;
    for (const QByteArray& line : lines) {
        FUZZ_CHECK(line.startsWith("# ") || line.startsWith("tarvo_"), name);
        if (!line.startsWith("tarvo_site_"))
            continue;
        QByteArray rest;
        const std::optional<QByteArray> label = siteLabel(line, rest);
        FUZZ_CHECK(label.has_value(), name);
        FUZZ_CHECK(QString::fromUtf8(*label) == name, name);
        // The value, and the export's timestamp after one blank: numbers only.
        const QList<QByteArray> numbers = rest.split(' ');
        FUZZ_CHECK(numbers.size() <= 2, name);
        for (const QByteArray& number : numbers) {
            bool ok = false;
            number.toDouble(&ok);
            FUZZ_CHECK(ok, name);
        }
        ++samples;
    }
    FUZZ_CHECK(samples > 0, name);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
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
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Fuzz::SiteFixture& f = fixture();
    DataControl& d = *f.data;
    // Every input starts from the same table.
    Transaction undo(f.db);
    try {
        d.selectTable(Table);
        d.edit();
        d.setField(QStringLiteral("SiteName"), name);
        d.update();
    } catch (const EngineError&) {
        // A name the table refuses (empty, too long) never reaches a file.
        return 0;
    }
    // The stored name, as the table gives it back.
    d.selectTable(Table);
    const QString stored = d.field(QStringLiteral("SiteName")).toString();

    MetricsFile::Run run;
    run.sites = {{Table, true}};
    run.ended = QDateTime(QDate(2001, 7, 6), QTime(2, 20), Qt::UTC);
    checkLines(MetricsFile::text(f.db, run, QDate(2001, 7, 6), {}), stored);

    TransferExport::Options options;
    options.from = QDate(2001, 7, 1);
    options.to = QDate(2001, 7, 31);
    options.format = TransferExport::Format::OpenMetrics;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TransferExport::write(f.db, options, out);
    FUZZ_CHECK(out.data().endsWith("\n# EOF\n"), stored);
    checkLines(out.data(), stored);
    return 0;
}
