// Times "tarvo --import-sites" of 10,000 sites (or the count given) into an empty database against
// the sqlcipher shell creating the same tables and site records in one transaction, in the same
// run, and the import's peak memory.
#include "BenchSupport.h"

#include "db/AppSettings.h"
#include "db/SiteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using Bench::die;
using Bench::median;
using Bench::out;

const int Runs = Bench::size(3, 1);
// The sites of the list; a first argument sets another count.
int Sites = Bench::size(10000, 20);

// The customer list: each site with its own admin page and login, every tenth not ticked.
QByteArray customerList()
{
    QByteArray csv = "name,url,admin_url,login,password,checked\r\n";
    for (int n = 1; n <= Sites; ++n) {
        const QByteArray number = QByteArray::number(n);
        csv += "customer " + number + ".example,raq" + number +
               ".example/siteadmin/stats.html,https://raq" + number + ".example/siteadmin/,admin" +
               number + ",secret-" + number + "," + (n % 10 == 0 ? "0" : "1") + "\r\n";
    }
    return csv;
}

// The statements that made Site1 in our database, with the table's name as %1.
QStringList schemaOfSite1(const QString& folder, const QString& database)
{
    const Bench::ShellRun run = Bench::runShell(
        folder, database,
        Bench::keyStatement() + QStringLiteral(".mode list\nSELECT sql || ';' FROM sqlite_master "
                                               "WHERE tbl_name = 'Site1' ORDER BY rowid;\n"));
    QStringList statements;
    for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'))) {
        // A line "ok" answers the key statement.
        if (line.startsWith(QLatin1String("CREATE")))
            statements << QString(line).replace(
                QRegularExpression(QStringLiteral("\\bSite1(?!\\d)")), QStringLiteral("%1"));
    }
    if (statements.size() != 2)
        die(QStringLiteral("Site1 is not one table with its index: %1")
                .arg(statements.join(QLatin1Char(' '))));
    return statements;
}

// The same tables and site records, every statement typed into the shell, one transaction.
QString shellScript(const QStringList& schema)
{
    QString script = Bench::keyStatement() + QStringLiteral("BEGIN IMMEDIATE;\n");
    for (int n = 1; n <= Sites; ++n) {
        const QString table = SiteDatabase::siteTableName(n);
        for (const QString& statement : schema)
            script += statement.arg(table) + QLatin1Char('\n');
        script +=
            QStringLiteral("INSERT INTO \"%1\" (SiteName, URL, Checked, Indiv, Login, Pass) VALUES "
                           "('customer %2.example', 'http://raq%2.example/siteadmin/stats.html', "
                           "%3, 'https://raq%2.example/siteadmin/', 'admin%2', 'secret-%2');\n")
                .arg(table)
                .arg(n)
                .arg(n % 10 == 0 ? 0 : 1);
    }
    return script + QStringLiteral("COMMIT;\n");
}

int siteTables(const QString& folder, const QString& database)
{
    const Bench::ShellRun run = Bench::runShell(
        folder, database,
        Bench::keyStatement() +
            QStringLiteral("SELECT 'tables ' || count(*) FROM sqlite_master WHERE type = 'table' "
                           "AND name GLOB 'Site[0-9]*';\n"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("tables (\\d+)")).match(QString::fromUtf8(run.output));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && (Sites = QString::fromLocal8Bit(argv[1]).toInt()) < 1)
        die(QStringLiteral("usage: import-sites [SITES=10000]"));
    QTemporaryDir settings;
    Bench::useSettingsSandbox(settings, QStringLiteral("User"));
    const QString folder = QStringLiteral(TARVO_BUILD_DIR "/bench-data/import-sites%1").arg(Sites);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The program looks for the database beside itself.
    const QString program = folder + QStringLiteral("/tarvo");
    if (!QFile::copy(QStringLiteral(TARVO_BUILD_DIR "/tarvo"), program))
        die(QStringLiteral("cannot copy the program to %1").arg(program));
    const QString list = folder + QStringLiteral("/customers.csv");
    QFile csv(list);
    if (!csv.open(QIODevice::WriteOnly) || csv.write(customerList()) < 0)
        die(QStringLiteral("cannot write %1").arg(list));
    csv.close();
    const QString database = folder + QStringLiteral("/Tarvo.mdb");
    const QString shellDatabase = folder + QStringLiteral("/shell.mdb");
    const auto fresh = [](const QString& file) {
        QFile::remove(file);
        SiteDatabase::createNewDatabase(file, AppSettings::databasePassword());
    };

    QList<double> oursSeconds;
    QList<double> shellSeconds;
    long peakKb = 0;
    QString script;
    // One untimed round puts the program and the shell in the page cache and reads the schema.
    for (int round = 0; round <= Runs; ++round) {
        fresh(database);
        const Bench::Timed t = Bench::runProgram({program, QStringLiteral("--import-sites"), list},
                                                 folder + QStringLiteral("/report.txt"));
        if (script.isEmpty())
            script = shellScript(schemaOfSite1(folder, database));
        fresh(shellDatabase);
        const Bench::ShellRun s = Bench::runShell(folder, shellDatabase, script);
        const int ours = siteTables(folder, database);
        const int shells = siteTables(folder, shellDatabase);
        if (ours != Sites || shells != Sites)
            die(QStringLiteral("the import made %1 site tables, the shell %2, of %3")
                    .arg(ours)
                    .arg(shells)
                    .arg(Sites));
        if (round == 0)
            continue;
        out() << "run " << round << ": import " << t.seconds << " s (" << t.maxRssKb / 1024
              << " MiB peak), shell " << s.seconds << " s\n";
        out().flush();
        oursSeconds << t.seconds;
        shellSeconds << s.seconds;
        peakKb = std::max(peakKb, t.maxRssKb);
    }
    const double ratio = median(oursSeconds) / median(shellSeconds);
    out() << "sites: " << Sites << "; median: import " << median(oursSeconds)
          << " s (goal under 10), shell " << median(shellSeconds) << " s, ratio " << ratio
          << " (goal at most 2); peak memory " << Bench::megabytes(peakKb)
          << " MB (goal under 200)\n";
    QDir(folder).removeRecursively();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Bench::guarded("import-sites", [&]() { return run(argc, argv); });
}
