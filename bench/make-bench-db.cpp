// Makes a site database the size of a long-used installation: SITES sites with their site
// records and one day record per site and day for DAYS days ending yesterday, written day by day
// across all sites as the daily check writes them.
#include "base/Clock.h"
#include "db/AppSettings.h"
#include "db/Database.h"
#include "db/SiteDatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int DaysPerTransaction = 30;

struct StatementDeleter
{
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

void check(Database& db, int rc, int expected)
{
    if (rc != expected)
        db.failFromEngine(rc);
}

void bindText(sqlite3_stmt* st, int i, const QString& text)
{
    const QByteArray t = text.toUtf8();
    sqlite3_bind_text(st, i, t.constData(), t.size(), SQLITE_TRANSIENT);
}

class BenchDatabase
{
public:
    BenchDatabase(const QString& path, int sites) : m_sites(sites)
    {
        SiteDatabase::createNewDatabase(path, AppSettings::databasePassword());
        m_db.open(path, AppSettings::connectString());
        // Only the finished file counts; a crash while making it leaves an unusable file.
        m_db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // Each day touches the last pages of every site table and index: keep them all cached.
        m_db.exec(QStringLiteral("PRAGMA cache_size = -131072"));
        for (int n = 1; n <= sites; ++n) {
            const QString table = SiteDatabase::siteTableName(n);
            m_db.createTable(table, SiteDatabase::siteTableFields(false));
            m_insert.emplace_back(
                prepare(QStringLiteral("INSERT INTO %1 (\"SiteName\", \"URL\", "
                                       "\"Date\", \"Bytes\", \"Checked\", "
                                       "\"Indiv\") VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
                            .arg(quoteIdentifier(table))));
        }
    }

    void write(const QDate& first, int days)
    {
        QRandomGenerator random(20010501);
        for (int day = 0; day < days; day += DaysPerTransaction) {
            m_db.exec(QStringLiteral("BEGIN"));
            for (int d = day; d < std::min(days, day + DaysPerTransaction); ++d) {
                const QString date = first.addDays(d).toString(Qt::ISODate);
                for (int n = 1; n <= m_sites; ++n)
                    addDay(n, d == 0, date, double(random.bounded(1, 400'000'000)));
            }
            m_db.exec(QStringLiteral("COMMIT"));
        }
    }

private:
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        check(m_db, sqlite3_prepare_v2(m_db.handle(), text.constData(), text.size(), &st, nullptr),
              SQLITE_OK);
        return st;
    }

    // The first day goes into the site record, as the first check of a site does.
    void addDay(int n, bool siteRecord, const QString& date, double bytes)
    {
        sqlite3_stmt* st = m_insert.at(n - 1).get();
        if (siteRecord) {
            bindText(st, 1, QStringLiteral("site%1.example.com").arg(n));
            bindText(st, 2,
                     QStringLiteral("http://raq.example.com/siteadmin/stats?site=site%1").arg(n));
            sqlite3_bind_int(st, 5, 1);
            bindText(st, 6, QString(QLatin1String("")));
        }
        bindText(st, 3, date);
        sqlite3_bind_double(st, 4, bytes);
        check(m_db, sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }

    Database m_db;
    int m_sites;
    std::vector<StatementPtr> m_insert;
};

int usage(QTextStream& err)
{
    err << "Usage: make-bench-db FILE [SITES=1000] [DAYS=1095]\n"
           "  Makes a new site database in FILE (which must not exist) with SITES sites and\n"
           "  one record per site and day for DAYS days ending yesterday.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 3 || args.at(0).startsWith(QLatin1Char('-')))
        return usage(err);
    bool sitesOk = true;
    bool daysOk = true;
    const int sites = args.size() > 1 ? args.at(1).toInt(&sitesOk) : 1000;
    const int days = args.size() > 2 ? args.at(2).toInt(&daysOk) : 1095;
    if (!sitesOk || !daysOk || sites < 1 || days < 1)
        return usage(err);

    try {
        BenchDatabase db(args.at(0), sites);
        db.write(Clock::today().addDays(-days), days);
    } catch (const EngineError& e) {
        err << "make-bench-db: " << e.number() << " " << e.description() << "\n";
        return 1;
    }
    return 0;
}
