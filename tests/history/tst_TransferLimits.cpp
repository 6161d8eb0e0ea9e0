/*
 * Tests TransferLimits, which turns limit text into byte counts and formats shares of a limit. It
 * also decides which monthly 80 %, 100 % and "ahead" alerts are due, remembers the shown ones in a
 * QSettings ini file, reports limits it cannot use, and reads a [Limits] group from raw ini text.
 * Each test builds a TransferLimits over a QSettings on user.ini in a temporary folder, and init
 * deletes that file so no test sees another's memory. Calling memory() again on the same file
 * stands for a restart. The helper shown() calls due() and then remember(), as the desktop does
 * after showing alerts; tests that call due() alone check that unshown alerts stay due.
 */
#include "base/SettingsKeys.h"
#include "history/TransferLimits.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class tst_TransferLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void parsesLimits_data();
    void parsesLimits();
    void share();
    void eachThresholdOncePerMonth();
    void pastBothAtOnceAlertsOnce();
    void rememberedAcrossRestarts();
    void newMonthAlertsAgain();
    void unreadableLimitReportedOnceAndIgnored();
    void alertsNotShownStayDue();
    void severalAlertsInOneMessage();
    void limitNamingNoSiteReportedOnce();
    void readGroup_data();
    void readGroup();
    void alertTextHoldsTheNameAsItIs_data();
    void alertTextHoldsTheNameAsItIs();
    void aheadOfTheLimit_data();
    void aheadOfTheLimit();
    void aheadOncePerMonthAcrossRestarts();

private:
    // Each call opens a new QSettings on the same user.ini, so a second call reads back what the
    // first one wrote, as a restarted program would.
    std::unique_ptr<QSettings> memory();
    // Turns alerts into "site threshold" strings so a whole list can be compared at once, e.g.
    // site alpha at threshold 80 becomes "alpha 80".
    static QStringList alerts(const QList<TransferLimits::Alert>& due);
    // The alerts due, remembered as the user's desktop showed them.
    static QList<TransferLimits::Alert> shown(TransferLimits& limits,
                                              const QList<std::pair<QString, double>>& totals,
                                              const QDate& day);

    QTemporaryDir m_dir;
    // A binary gigabyte of 1073741824 bytes; every size in these tests is built from powers of
    // 1024, matching the parser's units.
    static constexpr double GB = 1024.0 * 1024 * 1024;
};

void tst_TransferLimits::initTestCase()
{
    // With the C locale as default, the expected texts have fixed number and date forms such as
    // "10.00 GB", "May 2001" and "5/20/2001" on any machine.
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
}

void tst_TransferLimits::init()
{
    // Deleting the ini file before each test clears the remembered alerts; QTemporaryDir keeps the
    // folder for the whole run.
    QFile::remove(m_dir.filePath(QStringLiteral("user.ini")));
}

std::unique_ptr<QSettings> tst_TransferLimits::memory()
{
    return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("user.ini")),
                                       QSettings::IniFormat);
}

QStringList tst_TransferLimits::alerts(const QList<TransferLimits::Alert>& due)
{
    QStringList list;
    for (const TransferLimits::Alert& alert : due)
        list << QStringLiteral("%1 %2").arg(alert.site).arg(alert.threshold);
    return list;
}

QList<TransferLimits::Alert>
tst_TransferLimits::shown(TransferLimits& limits, const QList<std::pair<QString, double>>& totals,
                          const QDate& day)
{
    // due() alone records nothing; remember() stores the alerts under the month of the day, so the
    // same alerts are not due again that month.
    const QList<TransferLimits::Alert> due = limits.due(totals, day);
    limits.remember(due, day);
    return due;
}

void tst_TransferLimits::parsesLimits_data()
{
    QTest::addColumn<QString>("text");
    // A zero here means parseLimit must return no value at all, not a value of 0.
    QTest::addColumn<double>("bytes"); // 0: cannot be read
    QTest::newRow("GB") << "10 GB" << 10 * GB;
    QTest::newRow("no blank, lower case") << "512mb" << 512.0 * 1024 * 1024;
    // Blanks around the text are dropped, and 1.5 TB is 1.5 * 1024 GB.
    QTest::newRow("decimal point") << " 1.5 TB " << 1.5 * 1024 * GB;
    // A comma is taken as the decimal mark when two digits follow it: 2.25 * 1024 is 2304 bytes.
    QTest::newRow("decimal comma") << "2,25 KB" << 2.25 * 1024;
    QTest::newRow("bytes") << "900 B" << 900.0;
    // "Bytes" is accepted as spelled in the share text, e.g. "900 Bytes" below.
    QTest::newRow("Bytes as SetBytes writes it") << "900 Bytes" << 900.0;
    QTest::newRow("no unit") << "10" << 0.0;
    QTest::newRow("unknown unit") << "10 PB" << 0.0;
    QTest::newRow("bits") << "10 Gb x" << 0.0;
    QTest::newRow("negative") << "-1 GB" << 0.0;
    QTest::newRow("nought") << "0 GB" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // A comma followed by three digits is refused rather than read as a decimal mark, so neither
    // "1,000,000" nor "1,000" yields a value.
    QTest::newRow("grouping") << "1,000,000 B" << 0.0;
    QTest::newRow("thousands mark") << "1,000 GB" << 0.0;
    // Sixty digits followed by a unit are refused.
    QTest::newRow("too long") << QString(60, QLatin1Char('1')) + " B" << 0.0;
    QTest::newRow("exponent") << "1e3 GB" << 0.0;
}

void tst_TransferLimits::parsesLimits()
{
    QFETCH(QString, text);
    QFETCH(double, bytes);
    const std::optional<double> limit = TransferLimits::parseLimit(text);
    // Rows whose bytes are 0 require an empty optional; all other rows require exactly the listed
    // byte count.
    QCOMPARE(limit.has_value(), bytes > 0);
    if (limit)
        QCOMPARE(*limit, bytes);
}

void tst_TransferLimits::share()
{
    // 8.5 GB of 10 GB gives 85 %, and the limit is printed with two decimals.
    QCOMPARE(TransferLimits::share(8.5 * GB, 10 * GB), "Monthly limit: 85 % of 10.00 GB");
    // Cut, not rounded: 99.9 % has not reached the limit.
    QCOMPARE(TransferLimits::share(9.99 * GB, 10 * GB), "Monthly limit: 99 % of 10.00 GB");
    // A limit under 1 KB is printed as a whole count of "Bytes", and a total of 0 gives 0 %.
    QCOMPARE(TransferLimits::share(0, 900), "Monthly limit: 0 % of 900 Bytes");
}

void tst_TransferLimits::eachThresholdOncePerMonth()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    // Only alpha and beta have limits, so gamma's 99 GB below can never alert.
    limits.setLimits({{"alpha", "10 GB"}, {"beta", "1 GB"}});
    const QDate may(2001, 5, 21);
    // 7.9 GB is 79 % of 10 GB, below the 80 % threshold.
    QVERIFY(shown(limits, {{"alpha", 7.9 * GB}, {"beta", 0}, {"gamma", 99 * GB}}, may).isEmpty());
    // 8 GB is exactly 80 %, which is enough to make the 80 alert due.
    const QList<TransferLimits::Alert> first = shown(limits, {{"alpha", 8 * GB}, {"beta", 0}}, may);
    QCOMPARE(alerts(first), QStringList{"alpha 80"});
    QCOMPARE(first[0].title, "Monthly transfer limit nearly reached");
    QCOMPARE(first[0].text, "\"alpha\" has transferred 8.00 GB in May 2001: 80 % of 10.00 GB.");
    // A later day in May at 90 %: the 80 alert is remembered for the month, and 100 % is not
    // reached yet.
    QVERIFY(shown(limits, {{"alpha", 9 * GB}}, may.addDays(1)).isEmpty());
    // 10.5 GB of 10 GB is 105 %, so the 100 alert is due and its text shows 105 %.
    const QList<TransferLimits::Alert> second = shown(limits, {{"alpha", 10.5 * GB}}, may);
    QCOMPARE(alerts(second), QStringList{"alpha 100"});
    QCOMPARE(second[0].title, "Monthly transfer limit reached");
    QCOMPARE(second[0].text, "\"alpha\" has transferred 10.50 GB in May 2001: 105 % of 10.00 GB.");
    // Both thresholds are remembered for May, so even 200 % raises nothing more.
    QVERIFY(shown(limits, {{"alpha", 20 * GB}}, may).isEmpty());
}

void tst_TransferLimits::pastBothAtOnceAlertsOnce()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}, {"beta", "1 GB"}});
    const QDate may(2001, 5, 21);
    // alpha at 300 % gets only its 100 alert, not an 80 alert as well; beta at 85 % gets the 80
    // alert.
    QCOMPARE(alerts(shown(limits, {{"alpha", 3 * GB}, {"beta", 0.85 * GB}}, may)),
             (QStringList{"alpha 100", "beta 80"}));
    // beta at 90 % gives nothing new, and alpha's 100 alert is already remembered.
    QVERIFY(shown(limits, {{"alpha", 3 * GB}, {"beta", 0.9 * GB}}, may).isEmpty());
}

void tst_TransferLimits::rememberedAcrossRestarts()
{
    const QDate may(2001, 5, 21);
    {
        auto settings = memory();
        TransferLimits limits(*settings);
        limits.setLimits({{"alpha", "1 GB"}});
        QCOMPARE(alerts(shown(limits, {{"alpha", 0.8 * GB}}, may)), QStringList{"alpha 80"});
    }
    // The first QSettings was destroyed at the end of the block above, so its stored alert is in
    // the file this one reads.
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}});
    // The 80 alert read back from the file holds back 90 %, yet reaching exactly 1 GB (100 %)
    // still alerts.
    QVERIFY(shown(limits, {{"alpha", 0.9 * GB}}, may).isEmpty());
    QCOMPARE(alerts(shown(limits, {{"alpha", 1.0 * GB}}, may)), QStringList{"alpha 100"});
}

void tst_TransferLimits::newMonthAlertsAgain()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}});
    QCOMPARE(alerts(shown(limits, {{"alpha", 2 * GB}}, QDate(2001, 5, 31))),
             QStringList{"alpha 100"});
    // June is a new month, so 0.8 GB (80 %) alerts again although May's 100 alert was remembered.
    QCOMPARE(alerts(shown(limits, {{"alpha", 0.8 * GB}}, QDate(2001, 6, 1))),
             QStringList{"alpha 80"});
    // Only this month's alerts are kept.
    QCOMPARE(settings->value(QLatin1String(SettingsKeys::LimitAlerts)).toStringList(),
             QStringList{"2001-06|80|alpha"});
    // Only June's 80 alert is stored, so 2 GB (200 %) in June still raises the 100 alert.
    QCOMPARE(alerts(shown(limits, {{"alpha", 2 * GB}}, QDate(2001, 6, 2))),
             QStringList{"alpha 100"});
}

void tst_TransferLimits::unreadableLimitReportedOnceAndIgnored()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    const QString longValue = QStringLiteral("ten gigabytes, give or take a few hundred");
    limits.setLimits({{"alpha", longValue}, {"beta", "1 GB"}});
    // Each limit that cannot be read is reported by name. The value is cut to its first 24
    // characters plus an ellipsis, and the report shows how to write the value.
    QCOMPARE(limits.takeUnreadableReports({"alpha", "beta"}),
             QStringList{"The monthly transfer limit of \"alpha\" cannot be read: "
                         "\"ten gigabytes, give or t\u2026\". It is ignored; write it like "
                         "\"10 GB\"."});
    // An unreadable limit counts as none, so alpha's 1e15 bytes below raise no alert.
    QVERIFY(!limits.limit("alpha"));
    QCOMPARE(alerts(shown(limits, {{"alpha", 1e15}, {"beta", GB}}, QDate(2001, 5, 2))),
             QStringList{"beta 100"});
    limits.setLimits({{"alpha", longValue}, {"beta", "1 GB"}});
    // Setting the same unreadable value again is not reported a second time.
    QVERIFY(limits.takeUnreadableReports({"alpha", "beta"}).isEmpty());
    limits.setLimits({{"alpha", "12 XB"}});
    // A different unreadable value for the same site is reported again.
    QCOMPARE(limits.takeUnreadableReports({"alpha", "beta"}).size(), 1);
}

void tst_TransferLimits::alertsNotShownStayDue()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}, {"beta", "1 GB"}});
    const QDate may(2001, 5, 21);
    const QList<std::pair<QString, double>> totals = {{"alpha", 2 * GB}, {"beta", 0.9 * GB}};
    // due() without remember() leaves both alerts due on every call.
    QCOMPARE(alerts(limits.due(totals, may)), (QStringList{"alpha 100", "beta 80"}));
    // Nobody saw them: still due, also after a restart.
    QCOMPARE(alerts(limits.due(totals, may)), (QStringList{"alpha 100", "beta 80"}));
    // Nothing was remembered, so a restarted instance reading the same file still finds both
    // alerts due.
    auto again = memory();
    TransferLimits restarted(*again);
    restarted.setLimits({{"alpha", "1 GB"}, {"beta", "1 GB"}});
    QCOMPARE(alerts(restarted.due(totals, may)), (QStringList{"alpha 100", "beta 80"}));
    // Only alpha's alert is due with these totals, so only alpha's 100 alert is remembered.
    limits.remember(limits.due({{"alpha", 2 * GB}}, may), may);
    QCOMPARE(alerts(limits.due(totals, may)), QStringList{"beta 80"});
    // The 80 % alert went with the 100 % one.
    QVERIFY(limits.due({{"alpha", 0.8 * GB}}, may).isEmpty());
}

void tst_TransferLimits::severalAlertsInOneMessage()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 KB"}, {"beta", "1 KB"}, {"gamma", "1 KB"}});
    const QDate may(2001, 5, 21);
    // combined() joins alerts into one message: the text lines follow the due order and are
    // separated by newlines. 900/1024 is 87.9 %, shown as 87 %; 820/1024 is 80.1 %, shown as 80 %;
    // 2048 bytes is 200 %.
    const TransferLimits::Alert one =
        TransferLimits::combined(limits.due({{"alpha", 900}, {"beta", 2048}, {"gamma", 820}}, may));
    // At least one alert at 100 % gives the "reached" title.
    QCOMPARE(one.title, "Monthly transfer limit reached");
    QCOMPARE(one.text, "\"alpha\" has transferred 900 Bytes in May 2001: 87 % of 1.00 KB.\n"
                       "\"beta\" has transferred 2.00 KB in May 2001: 200 % of 1.00 KB.\n"
                       "\"gamma\" has transferred 820 Bytes in May 2001: 80 % of 1.00 KB.");
    // With only an 80 % alert, the title becomes "nearly reached".
    QCOMPARE(TransferLimits::combined(limits.due({{"alpha", 900}}, may)).title,
             "Monthly transfer limit nearly reached");
    // An empty list combines to an empty text.
    QCOMPARE(TransferLimits::combined({}).text, QString());
}

void tst_TransferLimits::limitNamingNoSiteReportedOnce()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}, {"old site", "2 GB"}});
    // "old site" has a readable limit but is not among the site names passed in, so it is reported
    // as naming no site.
    QCOMPARE(limits.takeUnreadableReports({"alpha", "beta"}),
             QStringList{"The monthly transfer limit of \"old site\" names no site in the list. "
                         "It is ignored; the name must be written as the list shows it."});
    QVERIFY(limits.takeUnreadableReports({"alpha", "beta"}).isEmpty());
    // Once the list contains "old site", its limit has a site, and there is nothing to report.
    QVERIFY(limits.takeUnreadableReports({"alpha", "old site"}).isEmpty());
}

void tst_TransferLimits::readGroup_data()
{
    QTest::addColumn<QString>("file");
    // Each entry is written as name=value in file order, so the comparison checks both decoding
    // and order.
    QTest::addColumn<QStringList>("entries"); // name=value
    // Keys that Qt's own writer escaped (%2C, %20, %22) are decoded, and the quotes around a value
    // are removed.
    QTest::newRow("as Qt writes it")
        << "[General]\nx=1\n[Limits]\nalpha=10 GB\nbeta%2C%20%22the%20second%22=\"10 KB\"\n"
        << QStringList{"alpha=10 GB", "beta, \"the second\"=10 KB"};
    QTest::newRow("slash, backslash, semicolon, percent")
        << "[Limits]\na/b=1 GB\nc\\d=2 GB\ne;f=3 GB\n50%=4 GB\n"
        << QStringList{"a/b=1 GB", "c\\d=2 GB", "e;f=3 GB", "50%=4 GB"};
    // A line that opens with '[' but is not a group header is read as an ordinary entry.
    QTest::newRow("leading bracket spoils nothing") << "[Limits]\n[weird=1 GB\nalpha=2 GB\n"
                                                    << QStringList{"[weird=1 GB", "alpha=2 GB"};
    // Escaped brackets, semicolons and equals signs in names are decoded, e.g. "a%3Db" becomes
    // "a=b".
    QTest::newRow("written with escapes") << "[Limits]\n%5Bx%5D=1 GB\n%3Bsemi=2 GB\na%3Db=3 GB\n"
                                          << QStringList{"[x]=1 GB", ";semi=2 GB", "a=b=3 GB"};
    // The test skips comment lines starting with ';' or '#' and empty lines, and trims blanks
    // around names and values. It ignores the [Other] group and handles CR LF. A second [Limits]
    // section adds to the first.
    QTest::newRow("comments, blanks, other groups, CR LF")
        << "; note\r\n[Limits]\r\n# x=1\r\n  alpha = 1 GB \r\n\r\n[Other]\r\nbeta=1 GB\r\n"
           "[Limits]\r\ngamma=1,5 GB\r\n"
        << QStringList{"alpha=1 GB", "gamma=1,5 GB"};
    // A '%' that does not start a valid escape stays as written; escapes that form UTF-8 bytes
    // decode to a single character, here the euro sign.
    QTest::newRow("percent signs") << "[Limits]\n50%1 <b>off</b>=1 GB\na%41%e2%82%ac%=2 GB\n"
                                   << QStringList{"50%1 <b>off</b>=1 GB", "aA\u20ac%=2 GB"};
    // Entries before any group header are not in [Limits], so nothing is returned.
    QTest::newRow("no group") << "alpha=1 GB\n" << QStringList{};
}

void tst_TransferLimits::readGroup()
{
    QFETCH(QString, file);
    QFETCH(QStringList, entries);
    QStringList read;
    // readGroup returns name and value pairs in the order of the file.
    for (const auto& [name, value] : TransferLimits::readGroup(file))
        read << name + QLatin1Char('=') + value;
    QCOMPARE(read, entries);
}

void tst_TransferLimits::alertTextHoldsTheNameAsItIs_data()
{
    QTest::addColumn<QString>("site");
    // Each name holds '%' markers or markup that a template could mistake for placeholders, and
    // the alert and report texts must hold these names unchanged.
    QTest::newRow("place marker") << "a%1b";
    QTest::newRow("place marker and markup") << "50%1 <b>off</b>";
    QTest::newRow("markers out of order") << "%5 %3 %2";
    QTest::newRow("slash and semicolon") << "a/b;c";
}

void tst_TransferLimits::alertTextHoldsTheNameAsItIs()
{
    QFETCH(QString, site);
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{site, "1 KB"}});
    const QList<TransferLimits::Alert> due = shown(limits, {{site, 2048}}, QDate(2001, 5, 21));
    QCOMPARE(due.size(), 1);
    // 2048 bytes of a 1 KB limit is 200 %.
    QCOMPARE(due[0].text,
             "\"" + site + "\" has transferred 2.00 KB in May 2001: 200 % of 1.00 KB.");
    limits.setLimits({{site, "a lot"}});
    // The report for an unreadable limit also quotes the name as written.
    QVERIFY(limits.takeUnreadableReports({site}).value(0).startsWith(
        "The monthly transfer limit of \"" + site + "\" cannot be read"));
}

void tst_TransferLimits::aheadOfTheLimit_data()
{
    // total is the bytes transferred this month; days is the number of days stored for it, and the
    // pace is total / days.
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");
    // May 2001 has 31 days; the limit is 1 GB; it is the 10th.
    QTest::newRow("heads past, reaches it on the 20th")
        << 0.5 * GB << 10 << "alpha will pass its monthly limit around 5/20/2001 at this pace";
    QTest::newRow("a gap: the pace of the days stored")
        << 0.5 * GB << 8 << "alpha will pass its monthly limit around 5/16/2001 at this pace";
    QTest::newRow("the pace passed a past day: around today")
        << 0.75 * GB << 6 << "alpha will pass its monthly limit around 5/10/2001 at this pace";
    QTest::newRow("at 80 % the other alert speaks") << 0.8 * GB << 10 << "";
    // GB/31 a day over May's 31 days ends exactly at 1 GB; that does not pass the limit, so no
    // alert.
    QTest::newRow("heads for the limit exactly") << 10 * GB / 31 << 10 << "";
    // 0.02 GB a day would take 50 days to reach 1 GB, longer than the month.
    QTest::newRow("heads under the limit") << 0.2 * GB << 10 << "";
    QTest::newRow("no record this month") << 0.0 << 0 << "";
}

void tst_TransferLimits::aheadOfTheLimit()
{
    QFETCH(double, total);
    QFETCH(int, days);
    QFETCH(QString, expected);
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}});
    const QList<TransferLimits::Alert> due =
        limits.dueAhead({{"alpha", total, days}, {"no limit", 100 * GB, 1}}, QDate(2001, 5, 10));
    QCOMPARE(due.size(), expected.isEmpty() ? 0 : 1);
    if (due.isEmpty())
        return;
    QCOMPARE(due.at(0).text, expected);
    QCOMPARE(due.at(0).title, "Monthly transfer limit ahead");
    // The ahead alert carries AheadOfLimit as its threshold, which keeps it apart from the 80 and
    // 100 alerts when remembered.
    QCOMPARE(due.at(0).threshold, TransferLimits::AheadOfLimit);
}

void tst_TransferLimits::aheadOncePerMonthAcrossRestarts()
{
    const QDate may(2001, 5, 10);
    const QList<TransferLimits::Pace> pace{{"alpha", 0.5 * GB, 10}};
    {
        auto settings = memory();
        TransferLimits limits(*settings);
        limits.setLimits({{"alpha", "1 GB"}});
        const QList<TransferLimits::Alert> due = limits.dueAhead(pace, may);
        QCOMPARE(due.size(), 1);
        // Not shown yet: still due.
        QCOMPARE(limits.dueAhead(pace, may).size(), 1);
        limits.remember(due, may);
        // Once remembered, the ahead alert is not due again on a later day of May.
        QVERIFY(limits.dueAhead(pace, may.addDays(1)).isEmpty());
    }
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}});
    // After a restart, a faster pace (0.7 GB over 12 days) still gives no second ahead alert in
    // May.
    QVERIFY(limits.dueAhead({{"alpha", 0.7 * GB, 12}}, may.addDays(2)).isEmpty());
    // The thresholds of the month still alert, and a new month warns ahead again.
    QCOMPARE(alerts(limits.due({{"alpha", 0.8 * GB}}, may.addDays(3))), QStringList{"alpha 80"});
    QCOMPARE(limits.dueAhead(pace, QDate(2001, 6, 10)).size(), 1);
    // Neither the 80 alert nor June's ahead alert above was remembered, so the file still holds
    // only May's ahead entry, with "ahead" in place of a threshold.
    QCOMPARE(settings->value(QLatin1String(SettingsKeys::LimitAlerts)).toStringList(),
             QStringList{"2001-05|ahead|alpha"});
}

QTEST_GUILESS_MAIN(tst_TransferLimits)
#include "tst_TransferLimits.moc"
