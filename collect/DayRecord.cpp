#include "collect/DayRecord.h"

#include "db/DataControl.h"
#include "db/Database.h"

namespace DayRecord {

bool store(DataControl& data, const QString& table, const QString& dayText, double bytes)
{
    // Another copy of the program may store the same day at the same time: the look-up and
    // the write hold the file's write lock together.
    Transaction work(data.database(), Transaction::Immediate);
    data.selectTable(table);
    data.findFirst(QStringLiteral("Date = #") + dayText + QLatin1Char('#'));
    if (!data.noMatch()) {
        work.commit();
        return true;
    }
    // With no match the cursor still stands on the table's first record, the site record.
    const bool siteRecordWithoutDay = !data.eof() &&
                                      !data.field(QStringLiteral("Date")).isValid() &&
                                      !data.field(QStringLiteral("SiteName")).toString().isEmpty();
    if (siteRecordWithoutDay)
        data.edit();
    else
        data.addNew();
    data.setField(QStringLiteral("Date"), dayText);
    data.setField(QStringLiteral("Bytes"), bytes);
    data.update();
    work.commit();
    return false;
}

} // namespace DayRecord
