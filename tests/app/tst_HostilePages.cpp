// Hostile statistics pages served by a real web server to one check run, one site each: what
// the site's row shows and what its table keeps. Run on an English and a German desktop: the
// page's number reads alike on both, and only the shown decimal mark differs.
#include "NginxServer.h"
#include "TestSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "collect/SetBytes.h"
#include "db/SiteDatabase.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <optional>

using namespace TestSupport;

namespace {
// One hostile page and what the check run must make of it: `name` is both the test row and the
// site's name, `row` is the Transferred column's text, and `stored`/`day` are the one record its
// table must hold.
struct Case
{
    // Given to addSite as the site name and compared with the SiteName field, so it must stay
    // Latin-1.
    const char* name;
    // Raw bytes served as they stand at /p<index>; they may hold NUL bytes or no HTML at all.
    QByteArray page;
    // Written with "." as the decimal mark.
    QString row;
    // The bytes stored under 5 July 2001, or nothing stored.
    std::optional<double> stored;
    // Matches the period that withBytes writes; only the "year below 1000" case sets it, to 5 July
    // 999.
    QDate day = QDate(2001, 7, 5);
};

// Puts period and bytes into the cells without escaping, so a case can place any bytes, even 16
// MiB of them, where the parser reads the values.
QByteArray statsPage(const QByteArray& period, const QByteArray& bytes)
{
    return "<html><body><table><tr>\n<td>Period Covered</td>\n<td>" + period +
           "</td>\n</tr><tr>\n<td>Bytes Transferred</td>\n<td>" + bytes +
           "</td>\n</tr></table></body></html>\n";
}

// Fixes the period to the single day of 5 July 2001, so these cases differ only in the byte count.
QByteArray withBytes(const QByteArray& bytes)
{
    return statsPage("2001/07/05 00:00 - 2001/07/05 23:59", bytes);
}

// Inside the default body limit of 16 MiB.
constexpr int LongLine = (16 << 20) - 4096;

// The refused date is shown only up to an ellipsis (U+2026). In both long cases the expected
// prefix is 40 characters long: "2001/07/05" plus 30 sevens, or 40 slashes.
QString refusedDate(const QString& prefix)
{
    return QStringLiteral("Error: The period date is not year/month/day: \"") + prefix +
           QChar(0x2026) + QLatin1Char('"');
}

// Built once. Index i is served at /p<i>, becomes site i+1 and is row i+1 of the list, so the
// order of the entries ties the three slots together.
const QList<Case>& cases()
{
    // The literal's terminating NUL is counted by sizeof and dropped by the -1 where it is used.
    // The inner NULs survive because that QByteArray is built with an explicit length.
    static const char nulPage[] = "\0<td>Period Covered</td>\n<td>2001/07/05 00:00</td>\n\0\0\n"
                                  "<td>Bytes Transferred</td>\n<td>2048</td>\n\0";
    // Worked values: 2^53 / 2^40 = 8192.00 TB; 15234876 / 2^20 = 14.529… gives 14.53 MB; 1536 /
    // 1024 = 1.50 KB, and 1536.5 also shows as 1.50 KB. 2^53 + 1 has no exact double, so it is
    // refused, as are signs, exponents and German marks.
    static const QList<Case> all{
        {"long date", statsPage("2001/07/05" + QByteArray(LongLine, '7') + " 00:00", "5"),
         refusedDate("2001/07/05" + QString(30, '7')), std::nullopt},
        {"slashes", statsPage(QByteArray(LongLine, '/') + " 00:00", "5"),
         refusedDate(QString(40, '/')), std::nullopt},
        {"minus", withBytes("-5"), "Error: Type mismatch", std::nullopt},
        {"plus", withBytes("+5"), "Error: Type mismatch", std::nullopt},
        {"exponent", withBytes("1e308"), "Error: Type mismatch", std::nullopt},
        {"capital exponent", withBytes("1E308"), "Error: Type mismatch", std::nullopt},
        {"negative exponent", withBytes("1e-300"), "Error: Type mismatch", std::nullopt},
        {"above 2^53", withBytes("9,007,199,254,740,993"), "Error: Type mismatch", std::nullopt},
        {"2^53", withBytes("9,007,199,254,740,992"), "8192.00 TB", 9007199254740992.0},
        {"English grouping", withBytes("15,234,876"), "14.53 MB", 15234876.0},
        {"English one group", withBytes("1,536"), "1.50 KB", 1536.0},
        {"German grouping", withBytes("15.234.876"), "Error: Type mismatch", std::nullopt},
        {"German decimal comma", withBytes("1536,5"), "Error: Type mismatch", std::nullopt},
        {"decimal point", withBytes("1536.5"), "1.50 KB", 1536.5},
        {"NUL in the byte count",
         withBytes(QByteArray("1\0"
                              "5",
                              3)),
         "Error: Type mismatch", std::nullopt},
        {"NUL bytes around the cells", QByteArray(nulPage, sizeof(nulPage) - 1), "2.00 KB", 2048.0},
        {"only CRs", QByteArray(4096, '\r'), "----", std::nullopt},
        {"year below 1000", statsPage("0999/07/05 00:00", "7"), "7 Bytes", 7.0, QDate(999, 7, 5)},
    };
    return all;
}

// Swaps every '.' for the system decimal mark, so "14.53 MB" is expected as "14,53 MB" on a German
// desktop. The error texts contain no '.' and pass through unchanged.
QString local(QString text)
{
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}
} // namespace

class tst_HostilePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages_data();
    void pages();
    void runTotal();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
    std::unique_ptr<NginxServer> m_web;
    std::unique_ptr<TempDb> m_db;
    std::unique_ptr<frmMain> m_window;
};

// The clock is set to 02:20 on the day after every page's period. Pages are registered before the
// server starts, the sites are stored with the same login as the pages, and a single click on
// cmdCheck makes the one run that pages() and runTotal() then read without waiting.
void tst_HostilePages::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("Admin");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
    Clock::setNow(QDateTime(QDate(2001, 7, 6), QTime(2, 20)));

    m_web = std::make_unique<NginxServer>();
    // Every page is guarded by the login admin/secret, the same pair that is stored in the System
    // table below.
    for (int i = 0; i < cases().size(); ++i)
        m_web->addPage(QStringLiteral("/p%1").arg(i), cases().at(i).page, "admin", "secret");
    TARVO_START_NGINX(*m_web);
    m_db = std::make_unique<TempDb>();
    m_db->setSystem("Login", "admin");
    m_db->setSystem("Password", "secret");
    for (int i = 0; i < cases().size(); ++i)
        m_db->addSite(i + 1, QString::fromLatin1(cases().at(i).name),
                      m_web->url(QStringLiteral("/p%1").arg(i)), true);
    m_window = std::make_unique<frmMain>(m_db->folder());
    QVERIFY(m_window->startUp());
    control<QToolButton>(*m_window, "cmdCheck")->click();
}

// The window goes before Clock::reset, so it never runs with the real time.
void tst_HostilePages::cleanupTestCase()
{
    m_window.reset();
    Clock::reset();
}

// One data row per case, named after it, carrying only the index into cases().
void tst_HostilePages::pages_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

void tst_HostilePages::pages()
{
    QFETCH(int, index);
    const Case& c = cases().at(index);
    // Site id index+1 is also its row in the list.
    QTreeWidgetItem* row = control<SiteListView>(*m_window, "ListView1")->row(index + 1);
    QCOMPARE(row->text(SiteListView::ColTransferred), local(c.row));

    // A refused page still leaves one record that names the site but holds no Date or Bytes.
    // moveNext must reach eof, so there is never a second record.
    DataControl data(m_db->db());
    data.selectTable(SiteDatabase::siteTableName(index + 1));
    QCOMPARE(data.field("SiteName").toString(), QString::fromLatin1(c.name));
    if (!c.stored) {
        QVERIFY(!data.field("Date").isValid());
        QVERIFY(!data.field("Bytes").isValid());
    } else {
        QCOMPARE(data.field("Date").toDate(), c.day);
        QCOMPARE(data.field("Bytes").toDouble(), *c.stored);
    }
    data.moveNext();
    QVERIFY(data.eof());
}

// Only the accepted pages count in the run's total.
void tst_HostilePages::runTotal()
{
    // Refused cases add 0 through value_or. The expected label goes through SetBytes as well, so
    // both locales compare alike.
    double total = 0;
    for (const Case& c : cases())
        total += c.stored.value_or(0);
    QCOMPARE(control<QLabel>(*m_window, "lblToday")->text(), SetBytes(total));
}

QTEST_MAIN(tst_HostilePages)
#include "tst_HostilePages.moc"
