/*
 * Describes the site database's schema on top of the Database and DataControl layers. Table names
 * map to site numbers, and the field lists give the columns of new site and System tables. The
 * numbering helpers scan the table names to find the site numbers in use and a free one.
 * addMissingLoginFields works through the DataControl cursor and leaves it selected on the given
 * table; createNewDatabase instead works on raw SQLite, making the file, keying the connection and
 * writing System with its one record in one transaction, and it deletes the file when a step
 * throws.
 */
#include "db/SiteDatabase.h"

#include "db/DataControl.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace SiteDatabase {

int siteNumber(const QString& table)
{
    if (!Database::isSiteTableName(table))
        return 0;
    // Drops the four-character "Site" prefix; a rest that is not a number gives 0, and so does
    // "Site0".
    return table.mid(4).toInt();
}

bool hasSiteLogins(const QString& installType)
{
    return installType != QLatin1String("Admin");
}

QList<FieldDef> siteLoginFields()
{
    return {{QStringLiteral("Login"), FieldType::Text, 150, false},
            {QStringLiteral("Pass"), FieldType::Text, 150, false}};
}

bool hasLoginFields(DataControl& data)
{
    return data.hasField(QStringLiteral("Login")) && data.hasField(QStringLiteral("Pass"));
}

void addMissingLoginFields(DataControl& data, const QString& table)
{
    data.selectTable(table);
    // Selecting the table first lets the field checks read this table's fields.
    if (hasLoginFields(data))
        return;
    QList<FieldDef> missing;
    // Only the absent fields are added: a table with Login but no Pass gets Pass alone.
    for (const FieldDef& f : siteLoginFields()) {
        if (!data.hasField(f.name))
            missing << f;
    }
    data.database().addColumns(table, missing);
    // The cursor learns the new fields.
    data.selectTable(table);
}

QList<FieldDef> siteTableFields(bool withLogin)
{
    QList<FieldDef> fields{
        {QStringLiteral("SiteName"), FieldType::Text, 150, false},
        {QStringLiteral("URL"), FieldType::Text, 150, false},
        {QStringLiteral("Date"), FieldType::Date, 0, true},
        {QStringLiteral("Bytes"), FieldType::Double, 0, true},
    };
    // The login pair sits between Bytes and Checked, so the column order differs between the two
    // kinds of site table.
    if (withLogin)
        fields << siteLoginFields();
    fields << FieldDef{QStringLiteral("Checked"), FieldType::YesNo, 0, true};
    fields << FieldDef{QStringLiteral("Indiv"), FieldType::Text, 150, true};
    return fields;
}

QList<FieldDef> systemTableFields()
{
    QList<FieldDef> fields;
    for (const char* name :
         {"Schedule", "Gridlines", "ISPChecked", "ISP", "Discon", "Minimized", "Login", "Password"})
        fields << FieldDef{QString::fromLatin1(name), FieldType::Text, 0, true};
    return fields;
}

bool TableExists(Database& db, const QString& name)
{
    if (name.isEmpty())
        return true;
    try {
        db.findTable(name);
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

QList<int> siteNumbers(Database& db)
{
    QList<int> numbers;
    for (const QString& t : db.tableNames()) {
        // siteNumber gives 0 for a table that is not a site table, which this condition skips.
        if (const int n = siteNumber(t))
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

int siteCount(Database& db)
{
    return siteNumbers(db).size();
}

int firstFreeSiteNumber(Database& db)
{
    const int count = siteCount(db);
    // Example: tables Site1 and Site3 give a count of 2; Site1 exists and Site2 does not, so 2 is
    // returned. When 1 to count all exist, count + 1 is returned.
    for (int n = 1; n <= count; ++n) {
        if (!TableExists(db, siteTableName(n)))
            return n;
    }
    return count + 1;
}

void createNewDatabase(const QString& path, const QString& password)
{
    const QByteArray file = QFile::encodeName(path);
    // O_EXCL makes the call fail when the path exists already, so an existing file is never
    // overwritten. Mode 0600 gives read and write access to the owner alone. The empty file is
    // closed at once and handed to SQLite.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EngineError(EngineErrors::FileStep,
                          QStringLiteral("Cannot create '%1': %2")
                              .arg(path, QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);

    try {
        sqlite3* raw = nullptr;
        // Without SQLITE_OPEN_CREATE the open relies on the file made just above; SQLite treats an
        // empty file as a new database.
        if (sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(raw));
            sqlite3_close(raw);
            throw EngineError(SQLITE_CANTOPEN, msg);
        }
        const QByteArray key = password.toUtf8();
        // The key is set before any statement runs, so everything written after it is written
        // under the key.
        sqlite3_key(raw, key.constData(), key.size());
        QStringList columns;
        for (const FieldDef& f : systemTableFields())
            columns << quoteIdentifier(f.name) + QStringLiteral(" TEXT");
        // Eight values, one for each of the eight System fields in systemTableFields' order; BEGIN
        // and COMMIT make the table and its record one transaction.
        const QByteArray sql = QStringLiteral("BEGIN; CREATE TABLE \"System\" (%1); "
                                              "INSERT INTO \"System\" VALUES ('Blank', 'True', "
                                              "'LAN', 'Blank', 'no', 'no', 'Blank', 'Blank'); "
                                              "COMMIT;")
                                   .arg(columns.join(", "))
                                   .toUtf8();
        char* err = nullptr;
        const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &err);
        // The message is copied before sqlite3_free releases it. The connection is closed before
        // rc is checked, so it is closed on failure too.
        const QString msg = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        sqlite3_close(raw);
        if (rc != SQLITE_OK)
            throw EngineError(rc, msg);
    } catch (const EngineError&) {
        // Any EngineError after the file was made, from the open or from the script, removes the
        // file, so a failed call leaves no half-made database behind.
        QFile::remove(path);
        throw;
    }
}

} // namespace SiteDatabase
