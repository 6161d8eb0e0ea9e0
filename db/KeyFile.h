#pragma once

#include "db/KeyStore.h"

#include <QList>
#include <utility>

// The keys kept in a file of the user's own: "database-keys" in the program's folder of the
// user's configuration ($XDG_CONFIG_HOME/Tarvo), the folder 0700 and the file 0600. A file that
// others may read or write, or one of another owner, is refused, never used or repaired.
//
// The file is JSON: {"databases": [{"database": "/abs/path/Tarvo.mdb", "keys": ["hex", ...]}]}.
// It is replaced whole on every change (written beside it, made durable, renamed over it).
class KeyFile : public KeyStore
{
public:
    // The file of the current user.
    KeyFile();
    explicit KeyFile(const QString& fileName);

    static QString defaultFileName();
    QString fileName() const { return m_fileName; }

    QString description() const override;
    bool usable() override { return true; }
    QStringList keys(const QString& database) override;
    void setKeys(const QString& database, const QStringList& keys) override;

    // A file holds at most this many entries, and is at most this large.
    static constexpr int MostEntries = 10000;
    static constexpr qint64 LargestFile = 4 << 20;

private:
    // Every entry; empty when there is no file yet. Throws KeyStoreError for a file of the
    // wrong permissions or form.
    QList<std::pair<QString, QStringList>> read() const;
    void write(const QList<std::pair<QString, QStringList>>& entries) const;

    QString m_fileName;
};
