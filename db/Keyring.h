#pragma once

#include "db/KeyStore.h"

// The desktop's keyring through the Secret Service API, by way of QtKeychain. Used only when a
// Secret Service already runs on the session bus and its default collection is unlocked: the
// program never starts a keyring daemon or makes one ask for its password, so that a check run
// from a timer or a login without a desktop goes straight on to the key file.
//
// Each entry is an item of the service "Tarvo Cobalt Monitor" whose key is the database path.
class Keyring : public KeyStore
{
public:
    QString description() const override;
    bool usable() override;
    QString unusableReason() const override { return m_reason; }
    bool absent() const override { return m_absent; }
    QStringList keys(const QString& database) override;
    void setKeys(const QString& database, const QStringList& keys) override;

private:
    QString m_reason;
    bool m_absent = false;
};
