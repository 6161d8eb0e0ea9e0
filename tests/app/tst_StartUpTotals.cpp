// The list and both totals that start-up reads, one statement a site table, against what the
// sqlcipher shell reads from the same file.
#include "TestSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "collect/SetBytes.h"
#include "db/SiteDatabase.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace TestSupport;

class tst_StartUpTotals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void againstTheShell_data();
    void againstTheShell();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_StartUpTotals::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    Dialogs::setStrict(true);
}

void tst_StartUpTotals::cleanup()
{
    Clock::reset();
}

namespace {

// A site table: its number, its Checked ("1", "0", or "-" for none), and how many daily records
// it holds, the newest dated today; "empty" makes the table without even its site record.
struct SiteRow
{
    int number = 0;
    QString checked;
    int days = 0;
};

QList<SiteRow> parse(const QStringList& rows)
{
    QList<SiteRow> sites;
    for (const QString& row : rows) {
        const QStringList fields = row.split(',');
        sites << SiteRow{fields.at(0).toInt(), fields.at(1), fields.value(2).toInt()};
    }
    return sites;
}

// A mebibyte and more a record, so that one record counted wrongly changes the shown total.
double bytesOf(int number, int age)
{
    return number * 1048576.0 + age * 7340.25 + 0.5;
}

void fill(TempDb& t, const QList<SiteRow>& sites, const QDate& today)
{
    Transaction work(t.db());
    for (const SiteRow& s : sites) {
        if (s.checked == QLatin1String("empty")) {
            t.db().createTable(SiteDatabase::siteTableName(s.number),
                               SiteDatabase::siteTableFields(false));
            continue;
        }
        t.addSite(s.number, QStringLiteral("site %1").arg(s.number),
                  QStringLiteral("http://s%1.example/stats").arg(s.number),
                  s.checked == QLatin1String("1"));
        if (s.checked == QLatin1String("-")) {
            t.data().edit();
            t.data().setField(QStringLiteral("Checked"), QVariant());
            t.data().update();
        }
        // The oldest first, as the daily check stores them; the first fills the site record.
        for (int age = s.days - 1; age >= 0; --age)
            t.addDay(s.number, today.addDays(-age), bytesOf(s.number, age));
    }
    work.commit();
}

// What the shell reads: every site table's first record, and the two sums over the tables
// whose first record is checked.
QStringList shellRead(const QString& file, const QList<SiteRow>& sites, const QDate& today)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        return {};
    const QDate first(today.year(), today.month(), 1);
    const QString y = today.addDays(-1).toString(Qt::ISODate);
    const QString from = first.toString(Qt::ISODate);
    const QString to = first.addMonths(1).addDays(-1).toString(Qt::ISODate);
    QString script = QStringLiteral("PRAGMA key='%1';\n").arg(testPassword());
    QStringList terms;
    for (const SiteRow& s : sites) {
        const QString table = SiteDatabase::siteTableName(s.number);
        script += QStringLiteral("SELECT SiteName, URL, ifnull(Checked, '-') FROM %1 ORDER BY "
                                 "rowid LIMIT 1;\n")
                      .arg(table);
        terms << QStringLiteral("SELECT (SELECT total(Bytes) FROM %1 WHERE Date = '%2') AS y, "
                                "(SELECT total(Bytes) FROM %1 WHERE Date BETWEEN '%3' AND '%4') "
                                "AS m WHERE (SELECT Checked FROM %1 ORDER BY rowid LIMIT 1) = 1")
                     .arg(table, y, from, to);
    }
    if (terms.isEmpty())
        terms << QStringLiteral("SELECT 0 AS y, 0 AS m");
    script += QStringLiteral("SELECT printf('%.17g|%.17g', total(y), total(m)) FROM (%1);\n")
                  .arg(terms.join(QStringLiteral(" UNION ALL ")));
    QProcess p;
    p.start(shell, {QStringLiteral("-bail"), file});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("shell failed: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

void tst_StartUpTotals::againstTheShell_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("sites");

    const QDate firstOfMonth(2001, 5, 1);
    const QDate midMonth(2001, 5, 17);
    QTest::newRow("no site") << firstOfMonth << QStringList{};
    QTest::newRow("one site") << firstOfMonth << QStringList{"1,1,40"};
    QTest::newRow("sites without records") << midMonth << QStringList{"1,1,0", "2,1,0", "3,0,0"};
    QTest::newRow("unchecked and unset sites")
        << midMonth << QStringList{"1,1,40", "2,0,40", "3,-,40", "4,1,20"};
    QTest::newRow("a table without its site record and gaps")
        << midMonth << QStringList{"2,1,10", "3,empty", "7,1,30", "12,0,5"};
    QTest::newRow("only the site record dated") << firstOfMonth << QStringList{"1,1,1", "2,1,2"};
    QStringList many;
    for (int n = 1; n <= 300; ++n)
        many << QStringLiteral("%1,%2,%3").arg(n).arg(n % 7 == 0 ? 0 : 1).arg(n % 4 + 1);
    QTest::newRow("300 sites") << midMonth << many;
}

void tst_StartUpTotals::againstTheShell()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, sites);
    Clock::setNow(QDateTime(today, QTime(9, 0)));
    const QList<SiteRow> described = parse(sites);
    TempDb t;
    fill(t, described, today);
    t.db().close();

    const QStringList shell = shellRead(t.path(), described, today);
    TARVO_REQUIRE_TOOL(!shell.isEmpty(), "the sqlcipher shell");
    QVERIFY2(!shell.constFirst().startsWith(QLatin1String("shell failed")),
             qPrintable(shell.constFirst()));

    frmMain w(t.folder());
    QVERIFY(w.startUp());
    const auto* list = control<SiteListView>(w, "ListView1");
    // The shell prints one line for every table with a site record, then the sums.
    QCOMPARE(list->rowCount(), shell.size() - 1);
    for (int position = 1; position <= list->rowCount(); ++position) {
        const QTreeWidgetItem* row = list->row(position);
        const QStringList record = shell.at(position - 1).split('|');
        QCOMPARE(row->text(SiteListView::ColName), record.at(0));
        QCOMPARE(row->text(SiteListView::ColUrl), record.at(1));
        QCOMPARE(SiteListView::isChecked(row), record.at(2) == QLatin1String("1"));
        QCOMPARE(SiteListView::isDimmed(row), record.at(2) == QLatin1String("0"));
    }
    const QStringList sums = shell.constLast().split('|');
    QCOMPARE(sums.size(), 2);
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), SetBytes(sums.at(0).toDouble()));
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), SetBytes(sums.at(1).toDouble()));
    QCOMPARE(control<QLabel>(w, "lblSites")->text(),
             QStringLiteral("(%1 Sites)").arg(list->rowCount()));
    // A click on "Total This Month" sums the same records again, the way it always did.
    const QString atStart = control<QLabel>(w, "lblTotal")->text();
    w.CalcMonthTotal();
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), atStart);
}

QTEST_MAIN(tst_StartUpTotals)
#include "tst_StartUpTotals.moc"
