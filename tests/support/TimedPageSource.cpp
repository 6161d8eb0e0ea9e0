/*
 * Gives download slots in tests pages, failures or hangs from one shared PageScript, each after a
 * scripted wait. Each TimedPageSource counts itself into the script when it is made. fetch records
 * the address as begun, tracks how many fetches overlap, and waits in a local event loop. On every
 * way out, whether it returns or throws, fetch records the end and its time. stop has effect only
 * while a fetch is waiting: it ends the wait and makes that fetch throw.
 */
#include "TimedPageSource.h"

#include "base/Failure.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTimer>

void PageScript::addPage(const QString& address, const QString& page, int delayMs,
                         const QString& user, const QString& password)
{
    const QMutexLocker lock(&m_mutex);
    // An address added twice keeps only its last answer, because insert replaces the earlier one.
    m_answers.insert(address, {page, user, password, QString(), delayMs, false});
}

void PageScript::addFailure(const QString& address, const QString& description, int delayMs)
{
    const QMutexLocker lock(&m_mutex);
    m_answers.insert(address, {QString(), QString(), QString(), description, delayMs, false});
}

void PageScript::addHang(const QString& address, int deadlineMs)
{
    const QMutexLocker lock(&m_mutex);
    // The deadline is stored as the delay, so a hang fails only after deadlineMs of waiting, with
    // hangs set.
    m_answers.insert(address, {QString(), QString(), QString(), QString(), deadlineMs, true});
}

QStringList PageScript::began() const
{
    const QMutexLocker lock(&m_mutex);
    return m_began;
}

QStringList PageScript::ended() const
{
    const QMutexLocker lock(&m_mutex);
    return m_ended;
}

qint64 PageScript::endedAt(const QString& address) const
{
    const QMutexLocker lock(&m_mutex);
    // -1 marks an address whose fetch never ended.
    return m_endedAt.value(address, -1);
}

int PageScript::mostAtOnce() const
{
    const QMutexLocker lock(&m_mutex);
    return m_mostAtOnce;
}

int PageScript::sourcesMade() const
{
    const QMutexLocker lock(&m_mutex);
    return m_made;
}

TimedPageSource::TimedPageSource(PageScript& script) : m_script(script)
{
    const QMutexLocker lock(&m_script.m_mutex);
    ++m_script.m_made;
}

QString TimedPageSource::fetch(const Request& request, const Events& events)
{
    // m_loop is set only while a fetch waits. A second fetch on the same source during that wait,
    // reached through a nested event loop, is refused.
    if (m_loop)
        throw Failure(QStringLiteral("A retrieve is already running"));
    PageScript::Answer answer;
    bool known = false;
    {
        const QMutexLocker lock(&m_script.m_mutex);
        known = m_script.m_answers.contains(request.address);
        // An unknown address gets a default Answer whose delay is 0, so it still passes through
        // the wait before failing with 404.
        answer = m_script.m_answers.value(request.address);
        m_script.m_began << request.address;
        // Counts this fetch as running and keeps the highest overlap seen. For example, three
        // slots waiting together raise mostAtOnce to 3.
        m_script.m_mostAtOnce = qMax(m_script.m_mostAtOnce, ++m_script.m_atOnce);
    }
    // Runs on every exit, including the throws below, so ended(), endedAt and the running count
    // stay right for failing fetches too.
    const auto ended = qScopeGuard([this, &request]() {
        const QMutexLocker lock(&m_script.m_mutex);
        --m_script.m_atOnce;
        m_script.m_ended << request.address;
        m_script.m_endedAt.insert(request.address, m_script.m_clock.elapsed());
    });
    if (events.status)
        events.status(QStringLiteral("Connecting to host ..."));
    // Cleared before the wait so that a stop from an earlier fetch cannot fail this one.
    m_stopped = false;
    QEventLoop loop;
    m_loop = &loop;
    // The timer's context is the loop, so its quit does not fire on a later loop once this one has
    // gone.
    QTimer::singleShot(answer.delayMs, &loop, &QEventLoop::quit);
    loop.exec();
    m_loop = nullptr;
    // Checked first: a stopped fetch reports Stopped whatever the script says about the address.
    if (m_stopped)
        throw Failure(QStringLiteral("Stopped"));
    if (!known)
        throw Failure(QStringLiteral("The server replied 404 Not Found"));
    if (answer.hangs)
        throw Failure(QStringLiteral("The server took longer than the deadline"));
    if (!answer.failure.isEmpty())
        throw Failure(answer.failure);
    // Compared against the scripted login, so a page added without one opens only to a request
    // with empty user and password.
    if (answer.user != request.user || answer.password != request.password)
        throw Failure(QStringLiteral("Login failed: the server replied 401 Unauthorized"));
    if (events.received)
        events.received(qint32(answer.page.size()));
    return answer.page;
}

void TimedPageSource::stop()
{
    // Outside a fetch there is nothing to end, and m_stopped is left untouched.
    if (!m_loop)
        return;
    m_stopped = true;
    m_loop->quit();
}
