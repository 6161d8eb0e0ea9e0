// The site list's CSV reader and the import's checks, on any bytes: no crash, bounded records
// and quotes, every field that the writer writes read back exactly, and only rows that the
// add-site rules accept, each name and address once, planned as sites.
// Input: the file as it is.
#include "FuzzSupport.h"

#include "app/NewSite.h"
#include "app/SiteCsv.h"
#include "app/SiteImport.h"
#include "base/Failure.h"
#include "base/OutsideText.h"

#include <QBuffer>
#include <QSet>

namespace {
Fuzz::SiteFixture& fixture()
{
    static Fuzz::SiteFixture f;
    return f;
}

QStringList values(const SiteCsv::Record& record)
{
    QStringList out;
    for (const QString& field : record.fields)
        out << SiteCsv::readField(field);
    return out;
}

// What the writer makes of the fields reads back as one well-formed record of the same values.
void writtenReadsBack(const QStringList& fields)
{
    QByteArray written = SiteCsv::writeRecord(fields);
    if (written.size() > SiteCsv::MaxRecordBytes)
        return;
    QBuffer in(&written);
    in.open(QIODevice::ReadOnly);
    SiteCsv::Reader reader(in);
    SiteCsv::Record again;
    const QString shown = QString::fromUtf8(written.left(80));
    try {
        FUZZ_CHECK(reader.next(again), shown);
    } catch (const Failure& e) {
        Fuzz::fail("the written record reads without failure", e.description());
    }
    FUZZ_CHECK(again.fault.isEmpty(), shown);
    FUZZ_CHECK(values(again) == fields, shown);
    FUZZ_CHECK(!reader.next(again), shown);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        SiteCsv::Reader reader(in);
        SiteCsv::Record record;
        try {
            while (reader.next(record)) {
                FUZZ_CHECK(record.line >= 1, record.text);
                FUZZ_CHECK(record.text.size() <= OutsideText::QuotedLength + 1, record.text);
                qsizetype total = 0;
                for (const QString& field : record.fields)
                    total += field.toUtf8().size();
                FUZZ_CHECK(total <= SiteCsv::MaxRecordBytes, record.text);
                if (record.fault.isEmpty())
                    writtenReadsBack(values(record));
            }
        } catch (const Failure&) {
            // A file that is no CSV text is refused whole.
        }
    }

    Fuzz::SiteFixture& f = fixture();
    for (const bool withLogin : {false, true}) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        SiteImport::Plan plan;
        try {
            plan = SiteImport::read(in, f.db, *f.data, withLogin);
        } catch (const Failure&) {
            continue;
        }
        QSet<QString> names{QStringLiteral("site")};
        QSet<QString> urls{QStringLiteral("http://127.0.0.1/")};
        for (const SiteImport::Row& row : plan.rows) {
            FUZZ_CHECK(NewSite::check(row.site, withLogin) == NewSite::Problem::None,
                       row.site.name);
            FUZZ_CHECK(!names.contains(row.site.name), row.site.name);
            FUZZ_CHECK(!urls.contains(row.site.url), row.site.url);
            FUZZ_CHECK(row.table != Fuzz::SiteFixture::table(), row.table);
            names << row.site.name;
            urls << row.site.url;
        }
        for (const SiteImport::Skipped& skipped : plan.skipped)
            FUZZ_CHECK(!skipped.reason.isEmpty() && skipped.text.size() <= 41, skipped.text);
    }
    return 0;
}
