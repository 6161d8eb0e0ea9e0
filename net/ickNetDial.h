#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// The dial-up component: lists, dials and hangs up the computer's dial-up entries, which are
// NetworkManager's profiles of the dial-up types, by their names. Driven by an action number
// like the rest of the window's components; reports through its signals on the caller's thread.
class ickNetDial : public QObject
{
    Q_OBJECT

public:
    enum Action
    {
        Dial = 1,
        HangUp = 2,
        ListEntries = 3,
        Poll = 4
    };

    explicit ickNetDial(QObject* parent = nullptr);

    QString entry() const { return m_entry; }
    void setEntry(const QString& entry) { m_entry = entry; }
    qint32 handle() const { return m_handle; }
    void setHandle(qint32 handle) { m_handle = handle; }

    // Dial: activates the entry and reports "Connecting ..."; an unknown entry, or a manager
    // that refuses or does not answer, throws a Failure with the reason.
    // HangUp: ends the connection of handle(); 0 (nothing dialled) does nothing, an unknown
    // handle or a refusal throws a Failure.
    // ListEntries: reports every dial-up entry through Entry.
    // Poll: reports how the last dial goes; Connected once it is up.
    void setAction(int action);

signals:
    // A non-zero handle: the connection is up.
    void Connected(qint32 handle);
    void Entry(const QString& name);
    void DialStatus(const QString& a, const QString& b);

private:
    void dial();
    void hangUp();
    void listEntries();
    void poll();
    void pollActive();
    void adoptActiveProfile();
    void report(const QString& b);
    qint32 remember(const QString& activePath);

    QString m_entry;
    qint32 m_handle = 0;
    qint32 m_nextHandle = 1;
    QHash<qint32, QString> m_connections;

    // The dial being awaited: its entry, profile, active connection (empty once it failed)
    // and handle.
    QString m_dialEntry;
    QString m_dialProfile;
    QString m_dialPath;
    qint32 m_dialHandle = 0;
    QString m_lastStatus;
};
