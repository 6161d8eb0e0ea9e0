#pragma once

#include "db/Database.h"
#include "db/KeyStore.h"

#include <QString>
#include <functional>
#include <memory>

// The key of each site database. A database made without the setting "Database Password" gets
// a random 256-bit key of its own, kept in the desktop keyring when one is unlocked, else in
// the user's key file, never beside the database. Opening looks in this order: the setting,
// the keyring, the key file, and last the built-in key that older files were made with.
//
// Nothing here writes a key anywhere but into a key store or a file the user named for it.
namespace DatabaseKeys {

enum class Source
{
    Setting,
    Keyring,
    KeyFile,
    BuiltIn
};

struct Found
{
    ConnectString connect;
    Source source = Source::BuiltIn;
    // The key as stored (64 hexadecimal digits), empty for the setting and the built-in key.
    QString key;
};

// The name a database has in the key stores: its absolute, cleaned path.
QString entryName(const QString& database);

// What opens the database. Every stored key is tried; when none opens the file (a wrong key, a
// missing or damaged file), the first one is returned so that opening it gives the usual
// error. Throws EngineError when the key may be in a store that could not be read, or when a
// store is refused (a key file others may read), naming why.
Found find(const QString& database);
inline ConnectString connectString(const QString& database)
{
    return find(database).connect;
}

// True when the database opens with the program's built-in key and has no other.
bool usesBuiltInKey(const QString& database);

// Makes a new, empty site database (DatabaseLocation::createNew) with a key of its own, stored
// before the file is made; with the setting, with that. Returns where the key is kept.
QString createNew(const QString& database);

// Gives an existing database a new key of its own: the new key is stored first, the file is
// written anew beside the old one and takes its place, and only then is the old key removed.
// Returns where the new key is kept. Throws EngineError; the file is then as it was.
QString rekey(const QString& database);

// Where the key of the database is kept, as a sentence for the user (never the key).
QString location(const QString& database);

// Writes the database's own key into a new file of mode 0600; an existing file is never
// replaced. Throws EngineError.
void exportKey(const QString& database, const QString& file);
// Stores the key read from file for the database, after checking that it opens it. Returns
// where it is kept. Throws EngineError; nothing is stored then.
QString importKey(const QString& database, const QString& file);

// The keyring to use; the desktop's own unless replaced (tests, a program without one).
void setKeyringFactory(std::function<std::unique_ptr<KeyStore>()> factory);

// For a store's key: the key material the engine takes (a raw 256-bit key).
QString engineKey(const QString& key);

} // namespace DatabaseKeys
