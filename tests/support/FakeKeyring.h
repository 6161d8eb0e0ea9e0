#pragma once

#include "db/KeyStore.h"

#include <QHash>
#include <functional>
#include <memory>

// A keyring in memory that can be locked, refuse every change, or vanish between calls, as a
// desktop keyring may. The state is shared, so that the test keeps a hold of what the program's
// own copies see.
class FakeKeyring : public KeyStore
{
public:
    struct State
    {
        QHash<QString, QStringList> entries;
        bool locked = false;
        // No keyring on this machine at all.
        bool absent = false;
        bool refusesWrites = false;
        bool refusesReads = false;
        int writes = 0;
        // Called before and after every change, to look at the world at each step.
        std::function<void()> onChange;
    };

    explicit FakeKeyring(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    QString description() const override { return QStringLiteral("the fake keyring"); }
    bool usable() override { return !m_state->locked && !m_state->absent; }
    bool absent() const override { return m_state->absent; }
    QString unusableReason() const override { return QStringLiteral("the keyring is locked"); }
    QStringList keys(const QString& database) override
    {
        if (m_state->refusesReads)
            throw KeyStoreError(QStringLiteral("The fake keyring disappeared."));
        return m_state->entries.value(database);
    }
    void setKeys(const QString& database, const QStringList& keys) override
    {
        if (m_state->refusesWrites)
            throw KeyStoreError(QStringLiteral("The fake keyring refused."));
        ++m_state->writes;
        if (m_state->onChange)
            m_state->onChange();
        if (keys.isEmpty())
            m_state->entries.remove(database);
        else
            m_state->entries.insert(database, keys);
        if (m_state->onChange)
            m_state->onChange();
    }

private:
    std::shared_ptr<State> m_state;
};
