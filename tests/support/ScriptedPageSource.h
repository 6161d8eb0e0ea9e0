#pragma once

#include "net/PageSource.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// A page source that answers from a script instead of the network: a page behind a login, or
// a failure with the description the HTTP component would give. Every request is recorded.
class ScriptedPageSource : public PageSource
{
public:
    // The page at an address, given to that login only; any other login fails as the
    // HTTP component reports a refused login.
    void addPage(const QString& address, const QString& page, const QString& user = QString(),
                 const QString& password = QString());
    void addFailure(const QString& address, const QString& description);
    // Runs while the page at that address is being fetched, as events run during a download.
    void duringFetch(const QString& address, std::function<void()> action);

    QString fetch(const Request& request, const Events& events) override;
    void stop() override;

    QList<Request> requests() const { return m_requests; }
    int requestCount(const QString& address) const;
    int stopCount() const { return m_stops; }

private:
    struct Answer
    {
        QString page;
        QString user;
        QString password;
        QString failure;
    };
    QHash<QString, Answer> m_answers;
    QHash<QString, std::function<void()>> m_during;
    QList<Request> m_requests;
    bool m_fetching = false;
    bool m_stopped = false;
    int m_stops = 0;
};
