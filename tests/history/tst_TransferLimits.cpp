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
    void alertTextHoldsTheNameAsItIs_data();
    void alertTextHoldsTheNameAsItIs();

private:
    std::unique_ptr<QSettings> memory();
    static QStringList alerts(const QList<TransferLimits::Alert>& due);

    QTemporaryDir m_dir;
    static constexpr double GB = 1024.0 * 1024 * 1024;
};

void tst_TransferLimits::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
}

void tst_TransferLimits::init()
{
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

void tst_TransferLimits::parsesLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("bytes"); // 0: cannot be read
    QTest::newRow("GB") << "10 GB" << 10 * GB;
    QTest::newRow("no blank, lower case") << "512mb" << 512.0 * 1024 * 1024;
    QTest::newRow("decimal point") << " 1.5 TB " << 1.5 * 1024 * GB;
    QTest::newRow("decimal comma") << "2,25 KB" << 2.25 * 1024;
    QTest::newRow("bytes") << "900 B" << 900.0;
    QTest::newRow("Bytes as SetBytes writes it") << "900 Bytes" << 900.0;
    QTest::newRow("no unit") << "10" << 0.0;
    QTest::newRow("unknown unit") << "10 PB" << 0.0;
    QTest::newRow("bits") << "10 Gb x" << 0.0;
    QTest::newRow("negative") << "-1 GB" << 0.0;
    QTest::newRow("nought") << "0 GB" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("grouping") << "1,000,000 B" << 0.0;
    QTest::newRow("thousands mark") << "1,000 GB" << 0.0;
    QTest::newRow("too long") << QString(60, QLatin1Char('1')) + " B" << 0.0;
    QTest::newRow("exponent") << "1e3 GB" << 0.0;
}

void tst_TransferLimits::parsesLimits()
{
    QFETCH(QString, text);
    QFETCH(double, bytes);
    const std::optional<double> limit = TransferLimits::parseLimit(text);
    QCOMPARE(limit.has_value(), bytes > 0);
    if (limit)
        QCOMPARE(*limit, bytes);
}

void tst_TransferLimits::share()
{
    QCOMPARE(TransferLimits::share(8.5 * GB, 10 * GB), "Monthly limit: 85 % of 10.00 GB");
    // Cut, not rounded: 99.9 % has not reached the limit.
    QCOMPARE(TransferLimits::share(9.99 * GB, 10 * GB), "Monthly limit: 99 % of 10.00 GB");
    QCOMPARE(TransferLimits::share(0, 900), "Monthly limit: 0 % of 900 Bytes");
}

void tst_TransferLimits::eachThresholdOncePerMonth()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "10 GB"}, {"beta", "1 GB"}});
    const QDate may(2001, 5, 21);
    QVERIFY(limits.due({{"alpha", 7.9 * GB}, {"beta", 0}, {"gamma", 99 * GB}}, may).isEmpty());
    const QList<TransferLimits::Alert> first = limits.due({{"alpha", 8 * GB}, {"beta", 0}}, may);
    QCOMPARE(alerts(first), QStringList{"alpha 80"});
    QCOMPARE(first[0].title, "Monthly transfer limit nearly reached");
    QCOMPARE(first[0].text, "\"alpha\" has transferred 8.00 GB in May 2001: 80 % of 10.00 GB.");
    QVERIFY(limits.due({{"alpha", 9 * GB}}, may.addDays(1)).isEmpty());
    const QList<TransferLimits::Alert> second = limits.due({{"alpha", 10.5 * GB}}, may);
    QCOMPARE(alerts(second), QStringList{"alpha 100"});
    QCOMPARE(second[0].title, "Monthly transfer limit reached");
    QCOMPARE(second[0].text, "\"alpha\" has transferred 10.50 GB in May 2001: 105 % of 10.00 GB.");
    QVERIFY(limits.due({{"alpha", 20 * GB}}, may).isEmpty());
}

void tst_TransferLimits::pastBothAtOnceAlertsOnce()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}, {"beta", "1 GB"}});
    const QDate may(2001, 5, 21);
    QCOMPARE(alerts(limits.due({{"alpha", 3 * GB}, {"beta", 0.85 * GB}}, may)),
             (QStringList{"alpha 100", "beta 80"}));
    QVERIFY(limits.due({{"alpha", 3 * GB}, {"beta", 0.9 * GB}}, may).isEmpty());
}

void tst_TransferLimits::rememberedAcrossRestarts()
{
    const QDate may(2001, 5, 21);
    {
        auto settings = memory();
        TransferLimits limits(*settings);
        limits.setLimits({{"alpha", "1 GB"}});
        QCOMPARE(alerts(limits.due({{"alpha", 0.8 * GB}}, may)), QStringList{"alpha 80"});
    }
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}});
    QVERIFY(limits.due({{"alpha", 0.9 * GB}}, may).isEmpty());
    QCOMPARE(alerts(limits.due({{"alpha", 1.0 * GB}}, may)), QStringList{"alpha 100"});
}

void tst_TransferLimits::newMonthAlertsAgain()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    limits.setLimits({{"alpha", "1 GB"}});
    QCOMPARE(alerts(limits.due({{"alpha", 2 * GB}}, QDate(2001, 5, 31))), QStringList{"alpha 100"});
    QCOMPARE(alerts(limits.due({{"alpha", 0.8 * GB}}, QDate(2001, 6, 1))), QStringList{"alpha 80"});
    // Only this month's alerts are kept.
    QCOMPARE(settings->value(QLatin1String(SettingsKeys::LimitAlerts)).toStringList(),
             QStringList{"2001-06|80|alpha"});
    QCOMPARE(alerts(limits.due({{"alpha", 2 * GB}}, QDate(2001, 6, 2))), QStringList{"alpha 100"});
}

void tst_TransferLimits::unreadableLimitReportedOnceAndIgnored()
{
    auto settings = memory();
    TransferLimits limits(*settings);
    const QString longValue = QStringLiteral("ten gigabytes, give or take a few hundred");
    limits.setLimits({{"alpha", longValue}, {"beta", "1 GB"}});
    QCOMPARE(limits.takeUnreadableReports(),
             QStringList{"The monthly transfer limit of \"alpha\" cannot be read: "
                         "\"ten gigabytes, give or t\u2026\". It is ignored; write it like "
                         "\"10 GB\"."});
    QVERIFY(!limits.limit("alpha"));
    QCOMPARE(alerts(limits.due({{"alpha", 1e15}, {"beta", GB}}, QDate(2001, 5, 2))),
             QStringList{"beta 100"});
    limits.setLimits({{"alpha", longValue}, {"beta", "1 GB"}});
    QVERIFY(limits.takeUnreadableReports().isEmpty());
    limits.setLimits({{"alpha", "12 XB"}});
    QCOMPARE(limits.takeUnreadableReports().size(), 1);
}

void tst_TransferLimits::alertTextHoldsTheNameAsItIs_data()
{
    QTest::addColumn<QString>("site");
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
    const QList<TransferLimits::Alert> due = limits.due({{site, 2048}}, QDate(2001, 5, 21));
    QCOMPARE(due.size(), 1);
    QCOMPARE(due[0].text,
             "\"" + site + "\" has transferred 2.00 KB in May 2001: 200 % of 1.00 KB.");
    limits.setLimits({{site, "a lot"}});
    QVERIFY(limits.takeUnreadableReports().value(0).startsWith("The monthly transfer limit of \"" +
                                                               site + "\" cannot be read"));
}

QTEST_GUILESS_MAIN(tst_TransferLimits)
#include "tst_TransferLimits.moc"
