#pragma once

#include <QProcess>
#include <QString>
#include <QVariant>

// NetworkManager's D-Bus API served by python3-dbusmock with the template
// tests/net/networkmanager_mock.py, on the private bus of dbus-run-session, which the test
// process then takes as its system bus.
class NetworkManagerMock
{
public:
    // Points the system bus at the session bus of dbus-run-session. Call first thing, before
    // anything uses the system bus; false when there is no session bus.
    static bool prepareBus();
    static bool busPrepared();

    NetworkManagerMock() = default;
    ~NetworkManagerMock();
    NetworkManagerMock(const NetworkManagerMock&) = delete;
    NetworkManagerMock& operator=(const NetworkManagerMock&) = delete;

    // Starts the mock and waits until it owns its name on the bus.
    bool start();
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }
    QString errorString() const { return m_error; }

    // A profile; type "bluetooth" is a Bluetooth dial-up profile, "bluetooth-panu" a
    // Bluetooth network one. Returns its object path.
    QString addProfile(const QString& id, const QString& type);
    // A gsm profile whose settings come after `seconds`, in the D-Bus form given: "a{sv}" is
    // a wrong one, "a{sa{sv}}" the right one. Returns its object path.
    QString addOddProfile(const QString& id, const QString& form, double seconds = 0);
    // The manager's State alone (NM_STATE_*), leaving the primary connection as it is.
    void setState(uint state);
    // On line through a connection of that type (NetworkManager's type names); "" off line.
    void setOnline(const QString& type);
    // How the next activations go: "succeed", "fail" or "never", after delayMs.
    void setActivation(const QString& mode, uint delayMs);
    // Stops answering for that long; returns at once.
    void freeze(double seconds);

    QStringList activeConnections() const;
    uint state() const;
    QString primaryConnectionType() const;

private:
    QVariant mockCall(const QString& method, const QVariantList& args, bool wait = true);
    QVariant managerProperty(const QString& name) const;

    QProcess m_process;
    QString m_error;
};

// Fails the test when the mock cannot run: ./test.sh installs python3-dbusmock and runs the
// test under dbus-run-session.
#define TARVO_START_NM_MOCK(mock) QVERIFY2((mock).start(), qPrintable((mock).errorString()))
