/*
 * Shared helpers for every key store: removing one key from an entry, and checking the form of a
 * key.
 */
#include "db/KeyStore.h"

#include <QRegularExpression>

void KeyStore::removeKey(const QString& database, const QString& key)
{
    QStringList kept = keys(database);
    // Writes back only if the key was present. Removing the last key passes setKeys an empty list.
    if (kept.removeAll(key) > 0)
        setKeys(database, kept);
}

bool KeyStore::isKey(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    return hex.match(text).hasMatch();
}
