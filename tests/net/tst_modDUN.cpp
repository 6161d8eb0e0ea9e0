/*
 * Tests how modDUN decides between "LAN", "Modem" and no connection (""), using a NetworkManager
 * mock on a private bus and a sandboxed routing table. In managerDecides, the default route always
 * contradicts the expected kind, so a pass shows that the manager's answer was used. In
 * routingTableWithoutManager, the mock is stopped and the route's interface decides the kind. In
 * silentManagerCountsAsNone, the mock is frozen, and the routing table must decide quickly.
 * initTestCase must run first, because the bus has to be redirected before anything opens the
 * system bus.
 */
#include "NetworkManagerMock.h"
#include "TestSupport.h"

#include "net/modDUN.h"

#include <QElapsedTimer>
#include <QTest>

using namespace TestSupport;

class tst_modDUN : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void managerDecides_data();
    void managerDecides();
    void routingTableWithoutManager_data();
    void routingTableWithoutManager();
    void silentManagerCountsAsNone();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
    NetworkManagerMock m_nm;
};

void tst_modDUN::initTestCase()
{
    // Aborts the whole run without a session bus, since every later test needs the mock's bus.
    QVERIFY2(NetworkManagerMock::prepareBus(), "run under dbus-run-session");
    m_sandbox = std::make_unique<SettingsSandbox>();
}

void tst_modDUN::managerDecides_data()
{
    QTest::addColumn<QString>("primaryType");
    // The manager's State when not the one of the connection (70, or 20 off line).
    QTest::addColumn<uint>("state");
    QTest::addColumn<QString>("kind");
    QTest::newRow("off line") << "" << 0u << "";
    QTest::newRow("ethernet") << "802-3-ethernet" << 0u << "LAN";
    QTest::newRow("Wi-Fi") << "802-11-wireless" << 0u << "LAN";
    QTest::newRow("gsm") << "gsm" << 0u << "Modem";
    QTest::newRow("pppoe") << "pppoe" << 0u << "Modem";
    QTest::newRow("cdma") << "cdma" << 0u << "Modem";
    // A network without the internet still reaches the appliances on it.
    QTest::newRow("ethernet, site connectivity") << "802-3-ethernet" << 60u << "LAN";
    QTest::newRow("ethernet, local only") << "802-3-ethernet" << 50u << "";
}

void tst_modDUN::managerDecides()
{
    QFETCH(QString, primaryType);
    QFETCH(uint, state);
    QFETCH(QString, kind);
    // The mock is kept running from row to row. It is started only on the first row, or after
    // something stopped it.
    if (!m_nm.running())
        TARVO_START_NM_MOCK(m_nm);
    // The routing table says otherwise: the manager's answer wins.
    m_sandbox->setDefaultRoute(kind == QLatin1String("LAN") ? QStringLiteral("ppp0")
                                                            : QStringLiteral("eth0"));
    // setOnline sets both the primary type and a matching State. A nonzero state then overrides
    // only the State. For example, row "ethernet, local only" (50) expects "" even though the
    // primary type is ethernet.
    m_nm.setOnline(primaryType);
    if (state != 0)
        m_nm.setState(state);
    QCOMPARE(modDUN::ConnectionKind(), kind);
    // The two boolean queries must agree with ConnectionKind in every row.
    QCOMPARE(modDUN::ModemConnection(), kind == QLatin1String("Modem"));
    QCOMPARE(modDUN::LanConnection(), kind == QLatin1String("LAN"));
}

void tst_modDUN::routingTableWithoutManager_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("kind");
    QTest::newRow("no default route") << ""
                                      << "";
    QTest::newRow("ethernet") << "eth0"
                              << "LAN";
    QTest::newRow("Wi-Fi") << "wlp2s0"
                           << "LAN";
    QTest::newRow("ppp") << "ppp0"
                         << "Modem";
}

void tst_modDUN::routingTableWithoutManager()
{
    QFETCH(QString, interface);
    QFETCH(QString, kind);
    // stop returns at once when the mock already ended, so each row may call it.
    m_nm.stop();
    m_sandbox->setDefaultRoute(interface);
    QCOMPARE(modDUN::ConnectionKind(), kind);

    // An unreadable route file counts as no connection, not as an error. The path is then restored
    // so later tests read the sandbox's route file again.
    modDUN::setRouteFile(m_sandbox->folder() + QStringLiteral("/missing"));
    QCOMPARE(modDUN::ConnectionKind(), QString());
    modDUN::setRouteFile(m_sandbox->folder() + QStringLiteral("/route"));
}

void tst_modDUN::silentManagerCountsAsNone()
{
    TARVO_START_NM_MOCK(m_nm);
    m_nm.setOnline(QStringLiteral("802-3-ethernet"));
    m_sandbox->setDefaultRoute(QStringLiteral("ppp0"));
    // freeze sends without waiting, so the mock is silent for 3 s from here. The manager alone
    // would say LAN, but ppp0 in the routing table gives "Modem". That shows the silent manager
    // was given up on and treated as absent, in under 1.8 s.
    m_nm.freeze(3);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(modDUN::ConnectionKind(), QStringLiteral("Modem"));
    QVERIFY2(timer.elapsed() < 1800, qPrintable(QString::number(timer.elapsed())));
    // Leaves no mock running and restores an eth0 route for whatever runs next.
    m_nm.stop();
    m_sandbox->setDefaultRoute(QStringLiteral("eth0"));
}

QTEST_GUILESS_MAIN(tst_modDUN)
#include "tst_modDUN.moc"
