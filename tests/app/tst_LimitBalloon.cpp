// The limit alerts on a desktop without a notification service: the tray icon's balloon in a
// real notification area (trayer on the test's X server).
#include "TestSupport.h"

#include "app/LimitWatch.h"
#include "app/SiteListView.h"
#include "base/Clock.h"
#include "base/SettingsKeys.h"
#include "tray/clsSysTray.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeWidgetItem>

using namespace TestSupport;

namespace {
// The texts of the balloons shown: Qt draws each as a top-level widget of its own.
QList<QStringList> balloons()
{
    // Returns one list per visible balloon, holding its non-empty label texts in the order
    // findChildren gives them; for the single balloon checked below, that is the title and then
    // the message.
    QList<QStringList> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Matched by Qt's class name, since the balloon has no public type to cast to. Hidden
        // leftovers are skipped, so only balloons on screen count.
        if (!w->isVisible() || qstrcmp(w->metaObject()->className(), "QBalloonTip") != 0)
            continue;
        QStringList texts;
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        shown << texts;
    }
    return shown;
}
} // namespace

class tst_LimitBalloon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void alertsDueTogetherInOneBalloon();

private:
    SettingsSandbox m_settings;
    QProcess m_trayer;
};

void tst_LimitBalloon::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    TARVO_REQUIRE_TOOL(!QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty(),
                       "trayer");
    // A small docked panel in the top-left corner, 120 by 32 pixels, gives the tray icon a
    // notification area to sit in.
    m_trayer.start(QStringLiteral("trayer"),
                   {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "120",
                    "--heighttype", "pixel", "--height", "32", "--SetDockType", "true",
                    "--transparent", "false"});
    QVERIFY(m_trayer.waitForStarted());
    // The panel needs time to claim the tray, so up to 10 s are allowed before the test gives up.
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

void tst_LimitBalloon::cleanupTestCase()
{
    m_trayer.terminate();
    // Waits, so the panel has exited by the time the case ends.
    m_trayer.waitForFinished();
}

void tst_LimitBalloon::alertsDueTogetherInOneBalloon()
{
    // The clock is fixed in May 2001, so the days added on 1 May count toward the current month.
    Clock::setNow(QDateTime(QDate(2001, 5, 21), QTime(10, 0)));
    TempDb db;
    SiteListView list;
    list.addColumns();
    const QStringList names = {"alpha", "a/b", "50%1 <b>off</b>"};
    for (int n = 1; n <= names.size(); ++n) {
        db.addSite(n, names[n - 1], "http://a/", true);
        list.addRow(names[n - 1], "http://a/", QStringLiteral("Site%1").arg(n));
        // Site n gets 1000 + n bytes on 1 May: 1001, 1002 and 1003. Each is 97 % of a 1 KB (1024
        // byte) limit, which is past the 80 % threshold but below 100 %.
        db.addDay(n, QDate(2001, 5, 1), 1000 + n);
    }
    m_settings.writeIni(QStringLiteral("[Limits]\nalpha=1 KB\na/b=1 KB\n50%1 <b>off</b>=1 KB\n"));
    clsSysTray tray;
    tray.IconInSysTray();
    // The watch is handed the shown icon and, with no notification service on this desktop, shows
    // its alerts as that icon's balloon.
    LimitWatch watch(db.db(), &list, &tray, nullptr);
    watch.check();
    // Sending is over once the watch has handed the alerts on; the balloon may still appear later,
    // so the next comparison retries.
    QTRY_VERIFY(!watch.alerts().isSending());
    // One balloon names them all, the names as they are written.
    QTRY_COMPARE(balloons().size(), 1);
    QCOMPARE(balloons().constFirst(),
             (QStringList{"Monthly transfer limit nearly reached",
                          "\"alpha\" has transferred 1001 Bytes in May 2001: 97 % of 1.00 KB.\n"
                          "\"a/b\" has transferred 1002 Bytes in May 2001: 97 % of 1.00 KB.\n"
                          "\"50%1 <b>off</b>\" has transferred 1003 Bytes in May 2001: 97 % of "
                          "1.00 KB."}));
    // The watch remembers each alert it told as month, threshold and name in this settings file,
    // so each site is recorded once, at 80.
    const QSettings memory(m_settings.folder() +
                               QStringLiteral("/home/Tarvo/Tarvo Cobalt Monitor.conf"),
                           QSettings::IniFormat);
    QCOMPARE(memory.value(QLatin1String(SettingsKeys::LimitAlerts)).toStringList(),
             (QStringList{"2001-05|80|alpha", "2001-05|80|a/b", "2001-05|80|50%1 <b>off</b>"}));
    Clock::reset();
}

QTEST_MAIN(tst_LimitBalloon)
#include "tst_LimitBalloon.moc"
