// The criterion parser and the day record's store, on a site table in a temporary database.
// Input: the day text on the first line, the byte text after it.
#include "FuzzSupport.h"

#include "collect/DayRecord.h"
#include "collect/SetBytes.h"
#include "db/DataControl.h"
#include "db/SiteDatabase.h"

namespace {
Fuzz::SiteFixture& fixture()
{
    static Fuzz::SiteFixture f;
    return f;
}

const QString& Table = Fuzz::SiteFixture::table();
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    // A day stored before, which a store of the same day must leave alone.
    DayRecord::store(*fixture().data, Table, QStringLiteral("7/5/2001"), 1536);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = Fuzz::latin1(data, size);
    const qsizetype lf = input.indexOf(QLatin1Char('\n'));
    const QString day = lf < 0 ? input : input.left(lf);
    bool ok = false;
    double bytes = readByteText(lf < 0 ? QString() : input.mid(lf + 1), &ok);
    if (!ok)
        bytes = 1;

    Fuzz::SiteFixture& f = fixture();
    DataControl& d = *f.data;
    // Every input starts from the same table.
    Transaction undo(f.db);
    try {
        d.selectTable(Table);
        d.findFirst(day);
    } catch (const EngineError&) {
    }
    const QString criteria = QStringLiteral("Date = #") + day + QLatin1Char('#');
    try {
        const bool storedBefore = DayRecord::store(d, Table, day, bytes);
        d.findFirst(criteria);
        FUZZ_CHECK(!d.noMatch(), day);
        const double kept = d.field(QStringLiteral("Bytes")).toDouble();
        FUZZ_CHECK(storedBefore ? kept == 1536 : kept == bytes, input);
        FUZZ_CHECK(DataControl::parseDayText(DataControl::dayText(d.field("Date").toDate())) ==
                       d.field("Date").toDate(),
                   day);
    } catch (const EngineError& e) {
        FUZZ_CHECK(e.description().size() <= 200, e.description());
    }
    return 0;
}
