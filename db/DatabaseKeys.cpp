/*
 * Finds, creates, replaces, exports and imports the key of each site database. A key is 32 random
 * bytes written as 64 hex digits, kept under an entry named by the database's absolute path, in
 * the keyring when it is usable and otherwise in the key file. The engine receives it in the x'…'
 * form. A configured password setting overrides every stored key, and the built-in passphrase is
 * the fallback. A key is checked by opening the file read-only and counting the catalogue. A new
 * key is stored before the database is changed and forgotten again if that change fails.
 */
#include "db/DatabaseKeys.h"

#include "db/AppSettings.h"
#include "db/DatabaseLocation.h"
#include "db/KeyFile.h"
#include "db/Keyring.h"
#include "db/Maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseKeys {
namespace {

// An exported key file is a few lines.
constexpr qint64 LargestKeyFile = 4096;

// A function-local static: built on first use. setKeyringFactory replaces it for every Stores made
// afterwards.
std::function<std::unique_ptr<KeyStore>()>& keyringFactory()
{
    static std::function<std::unique_ptr<KeyStore>()> factory = []() {
        return std::unique_ptr<KeyStore>(new Keyring);
    };
    return factory;
}

QString shown(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

// Every failure in this namespace is reported as InvalidPassword, whatever its cause.
[[noreturn]] void fail(const QString& description)
{
    throw EngineError(EngineErrors::InvalidPassword, description);
}

// Eight 32-bit words from the system generator give 32 bytes, which toHex turns into 64 lowercase
// digits.
QString newKey()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

ConnectString connectWith(const QString& pwd)
{
    return ConnectString{QStringLiteral("tarvo"), pwd};
}

enum class Trial
{
    Opens,
    WrongKey,
    // Missing, busy, damaged: opening says what is wrong, whichever key it is given.
    Undecided
};

// A throwaway read-only handle, so a trial never writes. A wrong key shows when the first
// statement reads the file, at prepare or at step, and both feed rc. Only SQLITE_NOTADB counts as
// a wrong key; a failed open, a busy file or any other error is Undecided.
Trial tryKey(const QString& database, const QString& pwd)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return Trial::Undecided;
    }
    sqlite3_busy_timeout(db, 5000);
    const QByteArray key = pwd.toUtf8();
    int rc = sqlite3_key(db, key.constData(), key.size());
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc == SQLITE_ROW)
        return Trial::Opens;
    return rc == SQLITE_NOTADB ? Trial::WrongKey : Trial::Undecided;
}

// Each Stores makes a fresh keyring through the factory and a fresh key file object; nothing is
// shared between calls.
struct Stores
{
    Stores() : keyring(keyringFactory()()), keyFile(new KeyFile) {}
    std::unique_ptr<KeyStore> keyring;
    std::unique_ptr<KeyStore> keyFile;
};

// Stores a new key where new keys go: the keyring when it is usable and takes it, else the
// key file. The entry then holds the new key and, of the keys it held, only those in keep:
// keys that open nothing are not carried along. Returns the store that took it.
KeyStore& storeNewKey(Stores& stores, const QString& entry, const QString& key,
                      const QStringList& keep = {})
{
    // The new key comes first, then the entry's old keys that are in keep, in stored order and
    // each at most once. Example: the store holds [a, b] and keep is {b}, so the entry becomes
    // [new, b].
    const auto entryFor = [&](KeyStore& store) {
        QStringList keys{key};
        for (const QString& kept : store.keys(entry)) {
            if (keep.contains(kept) && !keys.contains(kept))
                keys << kept;
        }
        return keys;
    };
    if (stores.keyring->usable()) {
        try {
            stores.keyring->setKeys(entry, entryFor(*stores.keyring));
            return *stores.keyring;
        } catch (const KeyStoreError&) {
            // A keyring that refuses: the key file takes the key.
        }
    }
    // Reached when the keyring is unusable or refused. If the key file also refuses, the call
    // fails before the database is touched.
    try {
        stores.keyFile->setKeys(entry, entryFor(*stores.keyFile));
    } catch (const KeyStoreError& e) {
        fail(QStringLiteral("The new key could not be stored, so nothing was changed: %1")
                 .arg(e.description()));
    }
    return *stores.keyFile;
}

// Removes a key no longer needed wherever it is; a store that cannot be changed keeps a key
// that opens nothing, which does no harm.
void forgetKey(Stores& stores, const QString& entry, const QString& key)
{
    // The key file is always tried, the keyring only when usable. Errors are caught per store, so
    // a failure in one does not stop the other.
    for (KeyStore* store : {stores.keyring.get(), stores.keyFile.get()}) {
        try {
            if (store == stores.keyFile.get() || store->usable())
                store->removeKey(entry, key);
        } catch (const KeyStoreError&) {
        }
    }
}

[[noreturn]] void failForSetting(const QString& database)
{
    fail(QStringLiteral("The database %1 is opened with the setting \"%2\" in %3; it has no "
                        "key of its own.")
             .arg(shown(database), QLatin1String(SettingsKeys::DatabasePassword),
                  shown(AppSettings::settingsFileName())));
}

// The database's own key, found and checked to open it; fails for the setting and the
// built-in key.
Found ownKey(const QString& database)
{
    // The setting is refused before any trial. A key that does not plainly open goes through a
    // full open, so the engine's own error for the file is the one thrown. Only a key that opens
    // is then refused for being built in.
    const Found found = find(database);
    if (found.source == Source::Setting)
        failForSetting(database);
    if (tryKey(database, found.connect.pwd) != Trial::Opens) {
        Database db;
        db.open(database, found.connect);
    }
    if (found.source == Source::BuiltIn)
        fail(QStringLiteral("The database %1 uses the program's built-in key. Give it a key of its "
                            "own first (tarvo --rekey).")
                 .arg(shown(database)));
    return found;
}

} // namespace

// Example: the key 00ff… becomes x'00ff…'.
QString engineKey(const QString& key)
{
    return QStringLiteral("x'") + key + QLatin1Char('\'');
}

void setKeyringFactory(std::function<std::unique_ptr<KeyStore>()> factory)
{
    keyringFactory() = std::move(factory);
}

// Relative paths and ".." parts are resolved, so a/../site.db and site.db in the same directory
// share one entry; symbolic links are not followed.
QString entryName(const QString& database)
{
    return QDir::cleanPath(QFileInfo(database).absoluteFilePath());
}

// A configured setting wins without any trial. Otherwise keyring keys are tried, then key-file
// keys, each in stored order, and the first one not plainly wrong is returned.
Found find(const QString& database)
{
    if (const std::optional<QString> setting = AppSettings::configuredDatabasePassword())
        return Found{connectWith(*setting), Source::Setting, QString()};

    const QString entry = entryName(database);
    Stores stores;
    QList<Found> candidates;
    QString unreadable;
    for (auto [store, source] : {std::pair{stores.keyring.get(), Source::Keyring},
                                 std::pair{stores.keyFile.get(), Source::KeyFile}}) {
        try {
            if (!store->usable()) {
                // An absent store is skipped quietly. One that exists but cannot be used is
                // remembered as a place where the key might be.
                if (!store->absent())
                    unreadable =
                        store->description() + QStringLiteral(": ") + store->unusableReason();
                continue;
            }
            for (const QString& key : store->keys(entry))
                candidates.append(Found{connectWith(engineKey(key)), source, key});
        } catch (const KeyStoreError& e) {
            // A key file that cannot be read stops the search; a keyring that throws only marks
            // the search as incomplete.
            if (source == Source::KeyFile)
                fail(e.description());
            unreadable = e.description();
        }
    }
    const Found builtIn{connectWith(QLatin1String(AppSettings::DefaultDatabasePassword)),
                        Source::BuiltIn, QString()};

    for (const Found& candidate : candidates) {
        // A file that is missing or damaged is left to opening with the first likely key.
        if (tryKey(database, candidate.connect.pwd) != Trial::WrongKey)
            return candidate;
    }
    // The built-in key is a passphrase, slow to derive on purpose: a file with no stored key
    // is simply opened with it, as before keys of their own.
    if (candidates.isEmpty() && unreadable.isEmpty())
        return builtIn;
    // Reached when every stored key was wrong, or when a store could not be read.
    if (tryKey(database, builtIn.connect.pwd) != Trial::WrongKey)
        return builtIn;
    // Never the built-in key for a file whose own key may be in a store that could not be read.
    if (!unreadable.isEmpty())
        fail(QStringLiteral("No stored key opens the database %1, and its key may be kept where "
                            "it could not be looked up: %2")
                 .arg(shown(database), unreadable));
    // Every candidate and the built-in key were wrong, and every store was read. The first stored
    // key is returned, so that opening reports the wrong key.
    return candidates.first();
}

// False for a setting or a stored key, and false when the file is missing or busy, since such a
// trial is Undecided.
bool usesBuiltInKey(const QString& database)
{
    const Found found = find(database);
    return found.source == Source::BuiltIn && tryKey(database, found.connect.pwd) == Trial::Opens;
}

// With the setting configured, the database is created with it, and no key is generated or stored.
QString createNew(const QString& database)
{
    if (const std::optional<QString> setting = AppSettings::configuredDatabasePassword()) {
        DatabaseLocation::createNew(database, *setting);
        return QStringLiteral("the setting \"%1\" in %2")
            .arg(QLatin1String(SettingsKeys::DatabasePassword),
                 shown(AppSettings::settingsFileName()));
    }
    // An existing file is never touched, and its keys stay as they are.
    if (QFileInfo(database).isSymLink() || QFileInfo::exists(database))
        throw EngineError(EngineErrors::FileStep,
                          QStringLiteral("Cannot create '%1': the file exists").arg(database));
    const QString entry = entryName(database);
    const QString key = newKey();
    Stores stores;
    // Stored before the file is made, so a created database always has its key recorded somewhere.
    KeyStore& store = storeNewKey(stores, entry, key);
    try {
        DatabaseLocation::createNew(database, engineKey(key));
    } catch (...) {
        forgetKey(stores, entry, key);
        throw;
    }
    return store.description();
}

// The old key is kept in the new entry until the rekey succeeds, so a failure at any point leaves
// a key that opens the file. old.key is empty for the built-in key, and then no old key is
// forgotten.
QString rekey(const QString& database)
{
    const Found old = find(database);
    if (old.source == Source::Setting)
        failForSetting(database);
    const QString entry = entryName(database);
    const QString key = newKey();
    Stores stores;
    KeyStore& store = storeNewKey(stores, entry, key, {old.key});
    try {
        Maintenance::rekey(database, old.connect.pwd, engineKey(key));
    } catch (...) {
        forgetKey(stores, entry, key);
        throw;
    }
    if (!old.key.isEmpty())
        forgetKey(stores, entry, old.key);
    return store.description();
}

QString location(const QString& database)
{
    const Found found = find(database);
    const QString name = shown(entryName(database));
    // A missing or busy file gives Undecided here, so it is reported as opening with no stored
    // key.
    if (tryKey(database, found.connect.pwd) != Trial::Opens) {
        if (found.source == Source::Setting)
            return QStringLiteral("The database %1 is to open with the setting \"%2\" in %3, but "
                                  "it does not open with it.")
                .arg(name, QLatin1String(SettingsKeys::DatabasePassword),
                     shown(AppSettings::settingsFileName()));
        return QStringLiteral("No stored key opens the database %1.").arg(name);
    }
    switch (found.source) {
    case Source::Setting:
        return QStringLiteral("The database %1 opens with the setting \"%2\" in %3.")
            .arg(name, QLatin1String(SettingsKeys::DatabasePassword),
                 shown(AppSettings::settingsFileName()));
    case Source::Keyring:
        return QStringLiteral("The key of the database %1 is kept in %2, in the entry named after "
                              "the database.")
            .arg(name, Stores().keyring->description());
    case Source::KeyFile:
        return QStringLiteral("The key of the database %1 is kept in %2.")
            .arg(name, KeyFile().description());
    case Source::BuiltIn:
        break;
    }
    return QStringLiteral("The database %1 uses the program's built-in key, which anyone can know. "
                          "Give it a key of its own with tarvo --rekey.")
        .arg(name);
}

// Only a database's own key can be exported, one found in the keyring or the key file. O_EXCL and
// O_NOFOLLOW refuse an existing file or a symbolic link as the last path part, and mode 0600 lets
// only the owner read it.
void exportKey(const QString& database, const QString& file)
{
    const Found found = ownKey(database);
    const QByteArray name = QFile::encodeName(file);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        fail(QStringLiteral("Cannot make the file %1: %2")
                 .arg(shown(file), QString::fromLocal8Bit(std::strerror(errno))));
    // A line break in the path would end the comment that names it.
    QString named = entryName(database);
    for (QChar& c : named) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    // Two comment lines and then the key line: the layout importKey reads back.
    const QByteArray text = "# The key of a Tarvo site database. Whoever has this file and the "
                            "database can read it.\n# database: " +
                            named.toUtf8() + "\n" + found.key.toLatin1() + "\n";
    // A short write or a failed fsync counts as failure. errno is saved before close can change
    // it, and the partly written file is removed.
    const bool written =
        ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(name.constData());
        fail(QStringLiteral("Cannot write the file %1: %2")
                 .arg(shown(file), QString::fromLocal8Bit(std::strerror(error))));
    }
}

// At most 4096 bytes are read. Blank lines and lines starting with # are skipped; the rest are
// trimmed and lowercased, and exactly one must remain and pass KeyStore::isKey.
QString importKey(const QString& database, const QString& file)
{
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the key file %1.").arg(shown(file)));
    if (in.size() > LargestKeyFile)
        fail(QStringLiteral("%1 is no key file: it is larger than 4 KiB.").arg(shown(file)));
    QStringList keys;
    for (const QByteArray& raw : in.read(LargestKeyFile).split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Lowercased to match the form that newKey produces.
        keys << line.toLower();
    }
    if (keys.size() != 1 || !KeyStore::isKey(keys.first()))
        fail(QStringLiteral("%1 is no key file: it must hold one key of 64 hexadecimal digits.")
                 .arg(shown(file)));
    const QString key = keys.first();
    // The database must exist and open with the key before anything is stored. With no keep list,
    // storeNewKey leaves this key as the entry's only key in the store that takes it.
    if (!QFileInfo(database).isFile())
        fail(QStringLiteral("Could not find file '%1'.").arg(database));
    if (tryKey(database, engineKey(key)) != Trial::Opens)
        fail(QStringLiteral("The key in %1 does not open the database %2; nothing was stored.")
                 .arg(shown(file), shown(database)));
    Stores stores;
    return storeNewKey(stores, entryName(database), key).description();
}

} // namespace DatabaseKeys
