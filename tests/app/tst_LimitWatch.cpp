/*
 * Drives LimitWatch against the notification daemon and compares the messages it logged with the
 * texts and counts each scenario expects. init builds a fresh TempDb, SiteListView and [Limits]
 * section for every test, with the clock fixed on 21 May 2001; cleanup drops them and resets the
 * clock. The daemon is started once for the whole case and is only stopped and restarted inside
 * alertsNotShownComeAgain. checked runs one check and waits until its alerts are sent, so a
 * comparison made right after it sees them. rememberedAlerts reads the entries the watch writes to
 * its settings file, in the form month|threshold|name.
 */
#include "NginxServer.h"
#include "NotificationDaemon.h"
#include "TestSupport.h"

#include "app/LimitWatch.h"
#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "base/SettingsKeys.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace TestSupport;

namespace {
// A check, and the desktop's answer to the alerts it raised.
void checked(LimitWatch& watch)
{
    watch.check();
    QTRY_VERIFY(!watch.alerts().isSending());
}
} // namespace

// The limits against a notification service of the desktop: python3-dbusmock's
// notification daemon on the private session bus of the test.
class tst_LimitWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void alertsOncePerThresholdAndMonth();
    void toolTipsShowTheShare();
    void unreadableLimitToldOnce();
    void windowChecksAtStartAndAfterEveryRun();
    void alertsDueTogetherInOneNotification();
    void alertsNotShownComeAgain_data();
    void alertsNotShownComeAgain();

private:
    QStringList rememberedAlerts();
    QStringList notifications() const { return m_daemon->notifications(); }
    void writeLimits(const QString& lines);

    // Holds the sandboxed settings folder; the limits, the remembered alerts and the daemon's log
    // all live under it.
    SettingsSandbox m_settings;
    std::unique_ptr<NotificationDaemon> m_daemon;
    std::unique_ptr<TempDb> m_db;
    std::unique_ptr<SiteListView> m_list;
};

void tst_LimitWatch::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    m_daemon = std::make_unique<NotificationDaemon>(m_settings.folder() +
                                                    QStringLiteral("/notifications.log"));
    TARVO_START_NOTIFICATION_DAEMON(*m_daemon);
}

QStringList tst_LimitWatch::rememberedAlerts()
{
    const QSettings memory(m_settings.folder() +
                               QStringLiteral("/home/Tarvo/Tarvo Cobalt Monitor.conf"),
                           QSettings::IniFormat);
    return memory.value(QLatin1String(SettingsKeys::LimitAlerts)).toStringList();
}

void tst_LimitWatch::cleanupTestCase()
{
    m_daemon.reset();
}

void tst_LimitWatch::init()
{
    Clock::setNow(QDateTime(QDate(2001, 5, 21), QTime(10, 0)));
    // Each test compares the whole list of notifications, so the ones from earlier tests are
    // forgotten first.
    m_daemon->forgetSeen();
    // Removing the watch's settings file clears the remembered alerts, which would otherwise
    // silence the same alerts in the next test.
    QFile::remove(m_settings.folder() + QStringLiteral("/home/Tarvo/Tarvo Cobalt Monitor.conf"));
    m_db = std::make_unique<TempDb>();
    m_list = std::make_unique<SiteListView>();
    m_list->addColumns();
    const QStringList names = {"alpha", "beta, \"the second\"", "gamma"};
    for (int n = 1; n <= names.size(); ++n) {
        m_db->addSite(n, names[n - 1], "http://a/", true);
        m_list->addRow(names[n - 1], "http://a/", QStringLiteral("Site%1").arg(n));
    }
    m_db->addDay(1, QDate(2001, 4, 30), 5000); // another month never counts
    // On 1 May alpha has 500 bytes, which is 48 % of 1 KB.
    m_db->addDay(1, QDate(2001, 5, 1), 500);
    // Beta has 2000 bytes, 19 % of 10 KB; gamma has neither traffic nor a limit.
    m_db->addDay(2, QDate(2001, 5, 1), 2000);
    // Beta's name holds a comma, spaces and quotes, so its key is written percent-escaped the way
    // QSettings reads INI keys, and its value is quoted.
    writeLimits(QStringLiteral("alpha=1 KB\nbeta%2C%20%22the%20second%22=\"10 KB\"\n"));
}

void tst_LimitWatch::cleanup()
{
    m_list.reset();
    m_db.reset();
    Clock::reset();
}

void tst_LimitWatch::writeLimits(const QString& lines)
{
    m_settings.writeIni(QStringLiteral("[Limits]\n") + lines);
}

void tst_LimitWatch::alertsOncePerThresholdAndMonth()
{
    const QString nearly =
        QStringLiteral("\"Monthly transfer limit nearly reached\" \"\"alpha\" has transferred %1 "
                       "in %2: %3 of 1.00 KB.\"");
    const QString reached =
        QStringLiteral("\"Monthly transfer limit reached\" \"\"alpha\" has transferred %1 in "
                       "%2: %3 of 1.00 KB.\"");
    const QString aheadOfBoth =
        QStringLiteral("\"Monthly transfer limit ahead\" \"alpha will pass its monthly limit "
                       "around 5/21/2001 at this pace\nbeta, \"the second\" will pass its "
                       "monthly limit around 5/21/2001 at this pace\"");
    QStringList expected;
    {
        LimitWatch watch(m_db->db(), m_list.get(), nullptr, nullptr);
        checked(watch);
        // One day of 500 bytes heads for 15.1 KB: past the limit, told before it is reached.
        expected << aheadOfBoth;
        QCOMPARE(notifications(), expected);
        m_db->addDay(1, QDate(2001, 5, 2), 320); // 820 bytes: 80 %
        checked(watch);
        expected << nearly.arg("820 Bytes", "May 2001", "80 %");
        QCOMPARE(notifications(), expected);
        // 920 bytes is 89 %, still past 80 only, and that threshold was already told, so nothing
        // new is sent.
        m_db->addDay(1, QDate(2001, 5, 3), 100);
        checked(watch);
        QCOMPARE(notifications(), expected);
        m_db->addDay(1, QDate(2001, 5, 4), 104); // 1024 bytes: 100 %
        checked(watch);
        // The amount is printed as 1.00 KB once it reaches 1024 bytes; smaller amounts stay in
        // bytes.
        expected << reached.arg("1.00 KB", "May 2001", "100 %");
        QCOMPARE(notifications(), expected);
    }
    // A restart in the same month tells nothing again.
    LimitWatch restarted(m_db->db(), m_list.get(), nullptr, nullptr);
    // What was told is kept in the settings file, not in the watch object, so a new watch knows it
    // too.
    checked(restarted);
    QCOMPARE(notifications(), expected);
    // A new month starts again from nothing.
    Clock::setNow(QDateTime(QDate(2001, 6, 1), QTime(0, 5)));
    // On 1 June the new month has no traffic yet, and May's 1024 bytes no longer count.
    checked(restarted);
    QCOMPARE(notifications(), expected);
    m_db->addDay(1, QDate(2001, 6, 1), 900);
    checked(restarted);
    // 900 of 1024 bytes is 87.9 %, shown as 87 because the share is rounded down.
    expected << nearly.arg("900 Bytes", "June 2001", "87 %");
    QCOMPARE(notifications(), expected);
}

void tst_LimitWatch::toolTipsShowTheShare()
{
    LimitWatch watch(m_db->db(), m_list.get(), nullptr, nullptr);
    checked(watch);
    // Every column of a row carries the same tip.
    for (int column = 0; column < m_list->columnCount(); ++column) {
        QCOMPARE(m_list->row(1)->toolTip(column), "Monthly limit: 48 % of 1.00 KB");
        QCOMPARE(m_list->row(2)->toolTip(column), "Monthly limit: 19 % of 10.00 KB");
        QCOMPARE(m_list->row(3)->toolTip(column), QString());
    }
    // A limit taken away takes its share with it.
    writeLimits(QStringLiteral("gamma=1 MB\n"));
    // The same watch rereads the limits on its next check, with no need to recreate it.
    checked(watch);
    QCOMPARE(m_list->row(1)->toolTip(0), QString());
    // Gamma has no traffic, so it stands at 0 % and has nothing ahead to tell.
    QCOMPARE(m_list->row(3)->toolTip(0), "Monthly limit: 0 % of 1.00 MB");
    // No share of a limit is told, only where the months are heading.
    QCOMPARE(notifications().size(), 1);
    QVERIFY2(notifications().at(0).startsWith("\"Monthly transfer limit ahead\" \"alpha will pass"),
             qPrintable(notifications().at(0)));
}

void tst_LimitWatch::unreadableLimitToldOnce()
{
    // "a lot" is not a size, so gamma's limit is dropped with one message; the second check must
    // not repeat it.
    writeLimits(QStringLiteral("alpha=1 KB\ngamma=a lot\n"));
    LimitWatch watch(m_db->db(), m_list.get(), nullptr, nullptr);
    checked(watch);
    checked(watch);
    QCOMPARE(notifications(),
             (QStringList{"\"Monthly transfer limit ignored\" \"The monthly transfer limit of "
                          "\"gamma\" cannot be read: \"a lot\". It is ignored; write it like "
                          "\"10 GB\".\"",
                          "\"Monthly transfer limit ahead\" \"alpha will pass its monthly limit "
                          "around 5/21/2001 at this pace\""}));
    // An unreadable limit leaves no tip, while alpha's valid one still shows.
    QCOMPARE(m_list->row(3)->toolTip(0), QString());
    QCOMPARE(m_list->row(1)->toolTip(0), "Monthly limit: 48 % of 1.00 KB");
}

void tst_LimitWatch::windowChecksAtStartAndAfterEveryRun()
{
    NginxServer web;
    // The status page reports 400 bytes for 20 May and is only served to the login admin with the
    // password secret.
    web.addPage("/a",
                "<html><table><tr>\n<td>Period Covered</td>\n<td>2001/05/20 00:00</td>\n"
                "</tr><tr>\n<td>Bytes Transferred</td>\n<td>400</td>\n</tr></table></html>\n",
                "admin", "secret");
    TARVO_START_NGINX(web);
    // The site's page asks for the login and password that are stored in the database's system
    // values below.
    m_settings.writeIni(
        QStringLiteral("[General]\nInstallation%20Type=Admin\n[Limits]\nsite=1 KB\n"));
    TempDb t;
    t.setSystem("Login", "admin");
    t.setSystem("Password", "secret");
    t.addSite(1, "site", web.url("/a"), true);
    t.addDay(1, QDate(2001, 5, 1), 600);
    // Any dialog the window asks is recorded by Dialogs, and the final check requires that list to
    // be empty.
    Dialogs::setStrict(true);
    clsSysTray::setAvailableForTests(1);
    frmMain w(t.folder());
    // startUp checks at once: 600 of 1024 bytes is 58 %.
    QVERIFY(w.startUp());
    QCOMPARE(control<SiteListView>(w, "ListView1")->row(1)->toolTip(0),
             "Monthly limit: 58 % of 1.00 KB");
    const QString ahead = "\"Monthly transfer limit ahead\" \"site will pass its monthly limit "
                          "around 5/21/2001 at this pace\"";
    QTRY_COMPARE(notifications(), QStringList{ahead});
    // The run started by the click fetches the page and checks again before the click returns, as
    // the plain comparison after it requires: 600 + 400 = 1000 bytes, which is 97 %.
    control<QToolButton>(w, "cmdCheck")->click();
    QCOMPARE(control<SiteListView>(w, "ListView1")->row(1)->toolTip(0),
             "Monthly limit: 97 % of 1.00 KB");
    // Notifications arrive over D-Bus later, so this comparison retries.
    QTRY_COMPARE(notifications(),
                 (QStringList{ahead, "\"Monthly transfer limit nearly reached\" \"\"site\" has "
                                     "transferred 1000 Bytes in May 2001: 97 % of 1.00 KB.\""}));
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_LimitWatch::alertsDueTogetherInOneNotification()
{
    // Only the list's name changes; the database still calls site 3 gamma, and both the message
    // and the memory use the list's text.
    m_list->row(3)->setText(SiteListView::ColName, QStringLiteral("50%1 <b>off</b>"));
    // 900 bytes of 1 KB is 87 %.
    m_db->addDay(3, QDate(2001, 5, 2), 900);
    // Alpha's 500 bytes of 500 B is 100 %; beta's 2000 of 2048 bytes is 97 %.
    writeLimits(QStringLiteral("alpha=500 B\nbeta%2C%20%22the%20second%22=2 KB\n"
                               "50%1 <b>off</b>=1 KB\n"));
    LimitWatch watch(m_db->db(), m_list.get(), nullptr, nullptr);
    // The message body escapes the markup in a name, while a %1 inside the name stays as written
    // instead of being filled in.
    checked(watch);
    // One message names them all: one replacing another would hide the others.
    QCOMPARE(notifications(),
             QStringList{"\"Monthly transfer limit reached\" \"\"alpha\" has transferred 500 "
                         "Bytes in May 2001: 100 % of 500 Bytes.\n\"beta, \"the second\"\" has "
                         "transferred 1.95 KB in May 2001: 97 % of 2.00 KB.\n\"50%1 "
                         "&lt;b&gt;off&lt;/b&gt;\" has transferred 900 Bytes in May 2001: 87 % "
                         "of 1.00 KB.\""});
    // Alpha at 100 % records both thresholds, though it is named only once, in the reached
    // message.
    QCOMPARE(rememberedAlerts(),
             (QStringList{"2001-05|80|alpha", "2001-05|100|alpha",
                          "2001-05|80|beta, \"the second\"", "2001-05|80|50%1 <b>off</b>"}));
    // A second check finds every alert remembered and sends nothing.
    checked(watch);
    QCOMPARE(notifications().size(), 1);
}

void tst_LimitWatch::alertsNotShownComeAgain_data()
{
    QTest::addColumn<bool>("refusing");
    QTest::newRow("no notification service") << false;
    QTest::newRow("service refuses") << true;
}

void tst_LimitWatch::alertsNotShownComeAgain()
{
    QFETCH(bool, refusing);
    writeLimits(QStringLiteral("alpha=500 B\n"));
    LimitWatch watch(m_db->db(), m_list.get(), nullptr, nullptr);
    // With the daemon stopped there is no service at all; with refusing set, a daemon runs again
    // but is started in its refusing mode.
    m_daemon->stop();
    if (refusing)
        TARVO_START_NOTIFICATION_DAEMON(*m_daemon, true);
    checked(watch);
    checked(watch);
    // An alert that was not shown is not remembered, so both checks leave the memory empty.
    QCOMPARE(rememberedAlerts(), QStringList());
    m_daemon->stop();
    TARVO_START_NOTIFICATION_DAEMON(*m_daemon);
    // Once a working daemon is back, the same alert goes out once. At 100 % only the reached
    // message is sent, but both thresholds are recorded.
    checked(watch);
    QCOMPARE(notifications(),
             QStringList{"\"Monthly transfer limit reached\" \"\"alpha\" has transferred 500 "
                         "Bytes in May 2001: 100 % of 500 Bytes.\""});
    QCOMPARE(rememberedAlerts(), (QStringList{"2001-05|80|alpha", "2001-05|100|alpha"}));
}

QTEST_MAIN(tst_LimitWatch)
#include "tst_LimitWatch.moc"
