/*
 * Keeps each database's keys in the Secret Service through QtKeychain. There is one item per
 * database path, holding its keys joined by single spaces. usable() probes the session bus without
 * starting or unlocking anything, and records why it said no and whether a keyring runs at all;
 * unusableReason() and absent() report these later. keys() and setKeys() run each job
 * synchronously in a local event loop, so an application instance must exist. Job failures become
 * KeyStoreError, carrying at most 200 characters of the job's message.
 */
#include "db/Keyring.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

// Every item is looked up under this service plus the database path, so a different value would
// not find keys stored earlier.
const QString Service = QStringLiteral("Tarvo Cobalt Monitor");
const QString SecretService = QStringLiteral("org.freedesktop.secrets");
// Entries are a few keys; anything larger is not ours.
constexpr qsizetype LargestEntry = 1024;

QString shown(const QString& database)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(database) + QLatin1Char('"');
}

// Runs a job to its end; QtKeychain reports through the event loop.
void run(QKeychain::Job& job)
{
    // The job lives on the caller's stack and must not delete itself when it finishes.
    job.setAutoDelete(false);
    // With no keyring the job fails instead of writing the key to an unencrypted fallback.
    job.setInsecureFallback(false);
    QEventLoop loop;
    // Connected before start(), so exec() returns once the finished signal arrives.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

[[noreturn]] void fail(const QString& what, const QKeychain::Job& job)
{
    throw KeyStoreError(QStringLiteral("The desktop keyring refused to %1: %2")
                            .arg(what, job.errorString().left(200)));
}

} // namespace

QString Keyring::description() const
{
    return QStringLiteral("the desktop keyring (Secret Service)");
}

bool Keyring::usable()
{
    // Stays true through the three bus checks. Once a Secret Service is found it turns false, so
    // later refusals (locked, no answer) describe a keyring that exists.
    m_absent = true;
    // run() needs a QEventLoop, which needs an application instance.
    if (!QCoreApplication::instance()) {
        m_reason = QStringLiteral("the program has no event loop");
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_reason = QStringLiteral("there is no session bus");
        return false;
    }
    // Asking for the owner never starts a daemon that the bus could start on demand.
    if (!bus.interface()->isServiceRegistered(SecretService)) {
        m_reason = QStringLiteral("no Secret Service runs on the session bus");
        return false;
    }
    m_absent = false;
    // Reads the Locked property of the default alias instead of asking for an unlock, so the user
    // is never prompted.
    QDBusMessage get = QDBusMessage::createMethodCall(
        SecretService, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Blocks for at most 5000 ms.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    const QDBusError::ErrorType error = QDBusError(reply).type();
    if (error == QDBusError::NoReply || error == QDBusError::Timeout) {
        m_reason = QStringLiteral("the keyring did not answer in time");
        return false;
    }
    // An error reply, such as one for a missing default alias, also ends here.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        m_reason = QStringLiteral("the keyring has no default collection");
        return false;
    }
    // Properties.Get wraps the value in a variant.
    const QVariant locked = reply.arguments().at(0).value<QDBusVariant>().variant();
    if (locked.typeId() != QMetaType::Bool) {
        m_reason = QStringLiteral("the keyring gave no answer that could be read");
        return false;
    }
    if (locked.toBool()) {
        m_reason = QStringLiteral("the keyring is locked");
        return false;
    }
    m_reason.clear();
    return true;
}

QStringList Keyring::keys(const QString& database)
{
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(database);
    run(job);
    // A missing entry is no error and gives an empty list.
    if (job.error() == QKeychain::EntryNotFound)
        return {};
    if (job.error() != QKeychain::NoError)
        fail(QStringLiteral("give the key of ") + shown(database), job);
    const QString text = job.textData();
    const QStringList keys = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An entry must be at most 1024 characters long and hold 1 to MostKeys keys, each 64 lowercase
    // hex digits. Two keys take 129 characters. An item holding anything else throws rather than
    // being used. SkipEmptyParts tolerates repeated spaces.
    bool wellFormed = text.size() <= LargestEntry && !keys.isEmpty() && keys.size() <= MostKeys;
    for (const QString& key : keys)
        wellFormed = wellFormed && isKey(key);
    if (!wellFormed)
        throw KeyStoreError(QStringLiteral("The desktop keyring's entry for %1 holds no key of "
                                           "this program.")
                                .arg(shown(database)));
    return keys;
}

void Keyring::setKeys(const QString& database, const QStringList& keys)
{
    // An empty list deletes the item, and an item that is already gone counts as success.
    if (keys.isEmpty()) {
        QKeychain::DeletePasswordJob job(Service);
        job.setKey(database);
        run(job);
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            fail(QStringLiteral("remove the key of ") + shown(database), job);
        return;
    }
    QKeychain::WritePasswordJob job(Service);
    job.setKey(database);
    // Uses the same space-joined form that keys() splits.
    job.setTextData(keys.join(QLatin1Char(' ')));
    run(job);
    if (job.error() != QKeychain::NoError)
        fail(QStringLiteral("store the key of ") + shown(database), job);
}
