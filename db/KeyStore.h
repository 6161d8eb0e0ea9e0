#pragma once

#include "base/Failure.h"

#include <QString>
#include <QStringList>

// A store cannot be read or written: locked, gone, refused, or a file of the wrong form.
class KeyStoreError : public Failure
{
public:
    using Failure::Failure;
};

// Where the keys of site databases are kept: one entry per database file, named by its absolute
// path, holding one key, or two while a new key is being given to the file.
//
// A key is 64 lowercase hexadecimal digits (256 bits). No implementation ever writes a key
// anywhere but into its own store.
class KeyStore
{
public:
    virtual ~KeyStore() = default;

    // Where the keys are, for telling the user: "the desktop keyring", "the key file /x/y".
    virtual QString description() const = 0;
    // False when the store cannot be used now (no keyring, a locked one).
    virtual bool usable() = 0;
    // Why usable() said no, for telling the user.
    virtual QString unusableReason() const { return QString(); }
    // After usable() said no: true when there is no such store here at all (no keyring runs),
    // so that it cannot hold a key either.
    virtual bool absent() const { return false; }
    // The keys kept for the database, newest first; empty when it has no entry.
    virtual QStringList keys(const QString& database) = 0;
    // Replaces the entry of the database; an empty list removes it.
    virtual void setKeys(const QString& database, const QStringList& keys) = 0;

    // Takes key out of the database's entry, if it is there.
    void removeKey(const QString& database, const QString& key);

    // 64 lowercase hexadecimal digits.
    static bool isKey(const QString& text);
    // An entry holds at most this many keys.
    static constexpr int MostKeys = 4;
};
