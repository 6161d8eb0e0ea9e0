/*
 * Tests ickNetDial, which lists, dials and hangs up dial-up profiles through NetworkManager,
 * against a NetworkManagerMock on a D-Bus session bus. Each test gets a fresh mock holding seven
 * profiles, of which only the named gsm, pppoe, bluetooth and cdma ones count as dial-up. Dial
 * returns at once, and the connection is noticed only when Poll is called, which emits Connected
 * with a handle that setHandle later passes to HangUp. modDUN::ConnectionKind is shared state that
 * reads Modem only between the poll that sees the connection and the hang-up.
 */
#include "NetworkManagerMock.h"
#include "TestSupport.h"

#include "base/Failure.h"
#include "net/ickNetDial.h"
#include "net/modDUN.h"

#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

namespace {
// Polls as the window's timer does, until the component reports a connection or the time is
// up; the handle reported, or 0.
qint32 pollUntilConnected(ickNetDial& dial, int ms)
{
    QSignalSpy connected(&dial, &ickNetDial::Connected);
    // Polls every 50 ms; with ms 5000 that is up to 101 polls. The wait is skipped once Connected
    // has come, so the loop ends right after the poll that saw it.
    for (int waited = 0; waited <= ms && connected.isEmpty(); waited += 50) {
        dial.setAction(ickNetDial::Poll);
        if (connected.isEmpty())
            QTest::qWait(50);
    }
    // Connected carries the handle as its first argument.
    return connected.isEmpty() ? 0 : connected.constFirst().at(0).toInt();
}

QStringList statusTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& args : spy)
        texts << args.at(0).toString() + QStringLiteral(": ") + args.at(1).toString();
    return texts;
}

QStringList entriesListed(ickNetDial& dial)
{
    QSignalSpy entries(&dial, &ickNetDial::Entry);
    // The spy is read without waiting, since ListEntries emits every Entry before it returns.
    dial.setAction(ickNetDial::ListEntries);
    QStringList names;
    for (const QList<QVariant>& args : entries)
        names << args.at(0).toString();
    return names;
}

// Returns the Failure text, or an empty string when the action did not throw, so tests compare
// with QString() to expect success.
QString failureOf(ickNetDial& dial, int action)
{
    try {
        dial.setAction(action);
    } catch (const Failure& e) {
        return e.description();
    }
    return QString();
}
} // namespace

class tst_ickNetDial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsTheDialUpProfilesByName();
    void profileInAnotherFormIsLeftOut();
    void slowProfilesEndTheListingAtItsDeadline();
    void dialWaitsForTheConnectionAndHangsUp();
    void unknownEntryFailsClearly_data();
    void unknownEntryFailsClearly();
    void failingActivation();
    void activationThatNeverFinishes();
    void withoutNetworkManager();
    void hangUpHandles();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
    std::unique_ptr<NetworkManagerMock> m_nm;
};

void tst_ickNetDial::initTestCase()
{
    // The mock needs a session bus, so the suite stops when none is there; one settings sandbox
    // serves every test.
    QVERIFY2(NetworkManagerMock::prepareBus(), "run under dbus-run-session");
    m_sandbox = std::make_unique<SettingsSandbox>();
}

void tst_ickNetDial::init()
{
    // A fresh mock for each test, so activation modes and active connections never carry over.
    m_nm = std::make_unique<NetworkManagerMock>();
    TARVO_START_NM_MOCK(*m_nm);
    m_nm->addProfile(QStringLiteral("Wired"), QStringLiteral("802-3-ethernet"));
    m_nm->addProfile(QStringLiteral("Mobile"), QStringLiteral("gsm"));
    m_nm->addProfile(QStringLiteral("DSL dial"), QStringLiteral("pppoe"));
    m_nm->addProfile(QStringLiteral("Phone"), QStringLiteral("bluetooth"));
    m_nm->addProfile(QStringLiteral("Phone network"), QStringLiteral("bluetooth-panu"));
    // An unnamed cdma profile, which the listing leaves out although its type is dial-up.
    m_nm->addProfile(QString(), QStringLiteral("cdma"));
    m_nm->addProfile(QStringLiteral("Old modem"), QStringLiteral("cdma"));
}

void tst_ickNetDial::cleanup()
{
    // Resetting an already empty pointer does nothing, so a test that dropped the mock itself ends
    // the same way.
    m_nm.reset();
}

void tst_ickNetDial::listsTheDialUpProfilesByName()
{
    ickNetDial dial;
    const QStringList names = entriesListed(dial);
    // Only dial-up types, in the order they were added; Wired, the bluetooth-panu profile and the
    // unnamed one are left out.
    QCOMPARE(names, QStringList({"Mobile", "DSL dial", "Phone", "Old modem"}));
}

void tst_ickNetDial::profileInAnotherFormIsLeftOut()
{
    // a{sv} is a single flat dictionary where the well-formed profile has a{sa{sv}}, one
    // dictionary per settings group; the flat one is neither listed nor dialable, while the
    // well-formed one added late is listed last.
    m_nm->addOddProfile(QStringLiteral("Odd"), QStringLiteral("a{sv}"));
    m_nm->addOddProfile(QStringLiteral("Late but sound"), QStringLiteral("a{sa{sv}}"));
    ickNetDial dial;
    const QStringList names = entriesListed(dial);
    QCOMPARE(names, QStringList({"Mobile", "DSL dial", "Phone", "Old modem", "Late but sound"}));
    dial.setEntry(QStringLiteral("Odd"));
    QVERIFY(failureOf(dial, ickNetDial::Dial).startsWith(QStringLiteral("No dial-up connection")));
}

void tst_ickNetDial::slowProfilesEndTheListingAtItsDeadline()
{
    // Each answers within the limit of one call; together they take far longer than the
    // listing may.
    for (int n = 0; n < 8; ++n)
        m_nm->addOddProfile(QStringLiteral("Slow %1").arg(n), QStringLiteral("a{sa{sv}}"), 0.8);
    // Not even the four quick profiles are listed, so a listing cut off by its deadline reports
    // nothing, and Dial then fails for the same reason.
    ickNetDial dial;
    // Without the deadline the listing waits 6.4 seconds and lists every profile.
    QCOMPARE(entriesListed(dial), QStringList());
    dial.setEntry(QStringLiteral("Mobile"));
    QVERIFY(failureOf(dial, ickNetDial::Dial).contains(QStringLiteral("does not answer")));
}

void tst_ickNetDial::dialWaitsForTheConnectionAndHangsUp()
{
    // Activation succeeds 400 ms after it is asked for.
    m_nm->setActivation(QStringLiteral("succeed"), 400);
    ickNetDial dial;
    QSignalSpy status(&dial, &ickNetDial::DialStatus);
    dial.setEntry(QStringLiteral("DSL dial"));
    dial.setAction(ickNetDial::Dial);
    // Dial returns at once with only the connecting status; ConnectionKind stays empty until a
    // poll sees the connection.
    QCOMPARE(statusTexts(status), QStringList({"DSL dial: Connecting ..."}));
    QCOMPARE(modDUN::ConnectionKind(), QString());

    const qint32 handle = pollUntilConnected(dial, 5000);
    QVERIFY(handle != 0);
    QCOMPARE(statusTexts(status), QStringList({"DSL dial: Connecting ...", "DSL dial: Connected"}));
    QCOMPARE(modDUN::ConnectionKind(), QStringLiteral("Modem"));
    QCOMPARE(m_nm->activeConnections().size(), 1);

    dial.setHandle(handle);
    dial.setAction(ickNetDial::HangUp);
    QVERIFY(m_nm->activeConnections().isEmpty());
    QCOMPARE(modDUN::ConnectionKind(), QString());
    // The handle is spent.
    QVERIFY(failureOf(dial, ickNetDial::HangUp).contains(QString::number(handle)));
}

void tst_ickNetDial::unknownEntryFailsClearly_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("description");
    QTest::newRow("Blank") << "Blank"
                           << "No dial-up connection named \"Blank\" is set up on this computer.";
    QTest::newRow("a LAN profile") << "Wired"
                                   << "No dial-up connection named \"Wired\" is set up on this "
                                      "computer.";
    QTest::newRow("case matters") << "mobile"
                                  << "No dial-up connection named \"mobile\" is set up on this "
                                     "computer.";
    // A 300-character name is shown as its first 60 characters followed by ...
    QTest::newRow("a long name is cut short")
        << QString(300, QLatin1Char('x'))
        << "No dial-up connection named \"" + QString(60, QLatin1Char('x')) +
               "...\" is set up on this computer.";
}

void tst_ickNetDial::unknownEntryFailsClearly()
{
    QFETCH(QString, entry);
    QFETCH(QString, description);
    ickNetDial dial;
    QSignalSpy connected(&dial, &ickNetDial::Connected);
    dial.setEntry(entry);
    QCOMPARE(failureOf(dial, ickNetDial::Dial), description);
    // A refused Dial activates nothing and leaves nothing for Poll to report.
    QVERIFY(m_nm->activeConnections().isEmpty());
    dial.setAction(ickNetDial::Poll);
    QVERIFY(connected.isEmpty());
}

void tst_ickNetDial::failingActivation()
{
    // Activation fails 200 ms after it is asked for.
    m_nm->setActivation(QStringLiteral("fail"), 200);
    ickNetDial dial;
    QSignalSpy status(&dial, &ickNetDial::DialStatus);
    dial.setEntry(QStringLiteral("Mobile"));
    dial.setAction(ickNetDial::Dial);
    QCOMPARE(pollUntilConnected(dial, 1500), 0);
    const QStringList texts = statusTexts(status);
    // Connecting, then the failure; only the start of the failure text is fixed.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.at(1).startsWith(QStringLiteral("Mobile: Dial failed")),
             qPrintable(texts.at(1)));

    // The entry brought up by other means still ends the wait.
    m_nm->setActivation(QStringLiteral("succeed"), 0);
    ickNetDial other;
    other.setEntry(QStringLiteral("Mobile"));
    other.setAction(ickNetDial::Dial);
    QVERIFY(pollUntilConnected(other, 2000) != 0);
    // The first component, though its own dial failed, still sees the entry come up when it is
    // polled.
    QVERIFY(pollUntilConnected(dial, 2000) != 0);
    QCOMPARE(statusTexts(status).constLast(), QStringLiteral("Mobile: Connected"));
}

void tst_ickNetDial::activationThatNeverFinishes()
{
    m_nm->setActivation(QStringLiteral("never"), 0);
    ickNetDial dial;
    QSignalSpy status(&dial, &ickNetDial::DialStatus);
    dial.setEntry(QStringLiteral("Phone"));
    dial.setAction(ickNetDial::Dial);
    QCOMPARE(pollUntilConnected(dial, 1000), 0);
    QCOMPARE(statusTexts(status), QStringList({"Phone: Connecting ..."}));
    // The activation stays pending and listed as active; nothing gives up within the second of
    // polling.
    QCOMPARE(m_nm->activeConnections().size(), 1);
}

void tst_ickNetDial::withoutNetworkManager()
{
    // With no mock on the bus, listing yields no entries and throws nothing, while Dial fails
    // naming the missing service and the entry.
    m_nm.reset();
    ickNetDial dial;
    QSignalSpy entries(&dial, &ickNetDial::Entry);
    dial.setAction(ickNetDial::ListEntries);
    QVERIFY(entries.isEmpty());
    dial.setEntry(QStringLiteral("Mobile"));
    QCOMPARE(failureOf(dial, ickNetDial::Dial),
             QStringLiteral("NetworkManager does not answer, so \"Mobile\" cannot be dialled."));
}

void tst_ickNetDial::hangUpHandles()
{
    ickNetDial dial;
    // Handle 0, which pollUntilConnected returns for no connection, hangs up nothing and does not
    // fail; an unknown handle fails with its number in the text.
    dial.setHandle(0);
    QCOMPARE(failureOf(dial, ickNetDial::HangUp), QString());
    dial.setHandle(7);
    QCOMPARE(failureOf(dial, ickNetDial::HangUp),
             QStringLiteral("No dialled connection has the handle 7."));
}

QTEST_GUILESS_MAIN(tst_ickNetDial)
#include "tst_ickNetDial.moc"
