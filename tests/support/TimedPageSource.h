#pragma once

#include "net/PageSource.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <memory>

class QEventLoop;

// What the pages of a parallel run answer, and when: shared by the page sources of every
// download slot, so guarded for their threads.
class PageScript
{
public:
    PageScript() { m_clock.start(); }
    // The page arrives after delayMs to that login only.
    void addPage(const QString& address, const QString& page, int delayMs,
                 const QString& user = QString(), const QString& password = QString());
    void addFailure(const QString& address, const QString& description, int delayMs);
    // A server that never answers: the fetch fails when its deadline has passed.
    void addHang(const QString& address, int deadlineMs);

    // Addresses in the order their fetches began and ended.
    QStringList began() const;
    QStringList ended() const;
    // Milliseconds since the script was made, when the address's fetch ended.
    qint64 endedAt(const QString& address) const;
    int mostAtOnce() const;
    int sourcesMade() const;

private:
    friend class TimedPageSource;
    struct Answer
    {
        QString page;
        QString user;
        QString password;
        QString failure;
        int delayMs = 0;
        bool hangs = false;
    };
    mutable QMutex m_mutex;
    QElapsedTimer m_clock;
    QHash<QString, Answer> m_answers;
    QStringList m_began;
    QStringList m_ended;
    QHash<QString, qint64> m_endedAt;
    int m_atOnce = 0;
    int m_mostAtOnce = 0;
    int m_made = 0;
};

// One slot's page source: it waits out the script's delay in an event loop, as the HTTP
// component waits for the network, and a stop ends the wait at once.
class TimedPageSource : public PageSource
{
public:
    explicit TimedPageSource(PageScript& script);
    QString fetch(const Request& request, const Events& events) override;
    void stop() override;

private:
    PageScript& m_script;
    QEventLoop* m_loop = nullptr;
    bool m_stopped = false;
};
