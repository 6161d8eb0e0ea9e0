/*
 * Stands in for the network: fetch records each request and runs any action scripted for its
 * address while it counts as fetching. It then answers from the scripted table or throws a Failure
 * with the text the real transfer would give. A second addPage or addFailure for an address
 * replaces the first.
 */
#include "ScriptedPageSource.h"

#include "base/Failure.h"

void ScriptedPageSource::addPage(const QString& address, const QString& page, const QString& user,
                                 const QString& password)
{
    m_answers.insert(address, {page, user, password, QString()});
}

void ScriptedPageSource::addFailure(const QString& address, const QString& description)
{
    m_answers.insert(address, {QString(), QString(), QString(), description});
}

void ScriptedPageSource::duringFetch(const QString& address, std::function<void()> action)
{
    m_during.insert(address, std::move(action));
}

QString ScriptedPageSource::fetch(const Request& request, const Events& events)
{
    if (m_fetching)
        throw Failure(QStringLiteral("A retrieve is already running"));
    m_requests.append(request);
    m_fetching = true;
    m_stopped = false;
    if (events.status)
        events.status(QStringLiteral("Connecting to host ..."));
    // A stop() from inside the action marks this fetch stopped, so it throws Stopped below before
    // any answer is looked at.
    if (const auto action = m_during.value(request.address))
        action();
    m_fetching = false;
    if (m_stopped)
        throw Failure(QStringLiteral("Stopped"));
    // Checks in order: an unknown address gives 404, a scripted failure its own text, and a login
    // other than the one given to addPage a 401. A page added without a login matches only an
    // empty user and password.
    const auto it = m_answers.constFind(request.address);
    if (it == m_answers.constEnd())
        throw Failure(QStringLiteral("The server replied 404 Not Found"));
    if (!it->failure.isEmpty())
        throw Failure(it->failure);
    if (it->user != request.user || it->password != request.password)
        throw Failure(QStringLiteral("Login failed: the server replied 401 Unauthorized"));
    if (events.received)
        events.received(qint32(it->page.size()));
    if (events.status)
        events.status(QStringLiteral("Transfer complete"));
    return it->page;
}

void ScriptedPageSource::stop()
{
    // Every call counts, even with no fetch running.
    ++m_stops;
    if (m_fetching)
        m_stopped = true;
}

int ScriptedPageSource::requestCount(const QString& address) const
{
    int n = 0;
    for (const Request& r : m_requests)
        n += r.address == address ? 1 : 0;
    return n;
}
