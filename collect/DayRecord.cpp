#include "collect/DayRecord.h"

#include "db/DataControl.h"

namespace DayRecord {

bool store(DataControl& data, const QString& table, const QString& dayText, double bytes)
{
    data.selectTable(table);
    data.findFirst(QStringLiteral("Date = #") + dayText + QLatin1Char('#'));
    if (!data.noMatch())
        return true;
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
    return false;
}

} // namespace DayRecord
