#include "collect/CheckRun.h"

#include "base/Failure.h"
#include "collect/DayRecord.h"
#include "collect/PageFetchPool.h"
#include "collect/PageFile.h"
#include "collect/SetBytes.h"
#include "collect/StatsPage.h"
#include "db/DataControl.h"
#include "db/SiteDatabase.h"
#include "net/PageSource.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <utility>

CheckRun::CheckRun(DataControl& data, PageFile& pageFile, PageSource& source, QObject* parent)
    : QObject(parent), m_data(data), m_pageFile(pageFile), m_source(source)
{
}

void CheckRun::setAdminLogin(const QString& login, const QString& password)
{
    m_adminLogin = login;
    m_adminPassword = password;
}

bool CheckRun::start(const QList<Site>& sites)
{
    if (m_running || sites.isEmpty())
        return false;
    m_running = true;
    m_stopped = false;
    const auto idle = qScopeGuard([this]() { m_running = false; });
    m_loginFailure.clear();
    if (m_installType == QLatin1String("Admin") &&
        (m_adminLogin.isEmpty() || m_adminPassword.isEmpty()))
        readAdminLogin();

    if (m_parallel > 1) {
        runParallel(sites);
    } else if (m_makeSource) {
        runOverlapped(sites);
    } else {
        for (int i = 0; i < sites.size() && !m_stopped; ++i) {
            const int row = i + 1;
            emit rowReached(row);
            if (sites[i].checked)
                checkSite(row, sites[i]);
        }
    }
    if (!m_stopped)
        endOfRun();
    return true;
}

void CheckRun::setParallelDownloads(int count,
                                    std::function<std::unique_ptr<PageSource>()> makeSource)
{
    m_parallel = makeSource ? qMax(1, count) : 1;
    m_makeSource = std::move(makeSource);
}

void CheckRun::stop()
{
    if (!m_running)
        return;
    m_stopped = true;
    if (m_pool)
        m_pool->stopAll();
    else
        m_source.stop();
}

void CheckRun::readAdminLogin()
{
    try {
        m_data.selectTable(QStringLiteral("System"));
        m_adminLogin = m_data.field(QStringLiteral("Login")).toString();
        m_adminPassword = m_data.field(QStringLiteral("Password")).toString();
    } catch (const Failure& e) {
        // Without a login no page can be fetched: every checked site fails with this.
        m_loginFailure =
            QStringLiteral("The Admin login could not be read: %1").arg(e.description());
        emit runFailed(m_loginFailure);
    }
}

PageSource::Request CheckRun::requestFor(const Site& site)
{
    if (!m_loginFailure.isEmpty())
        throw Failure(m_loginFailure);
    PageSource::Request request{site.address, m_adminLogin, m_adminPassword};
    if (SiteDatabase::hasSiteLogins(m_installType)) {
        m_data.selectTable(site.table);
        // Tables made while no installation type was set have no login of their own: fetching
        // without one could only end in a refusal that does not say what to do.
        if (!SiteDatabase::hasLoginFields(m_data))
            throw Failure(QString::fromLatin1(NoSiteLogin));
        request.user = m_data.field(QStringLiteral("Login")).toString();
        request.password = m_data.field(QStringLiteral("Pass")).toString();
    }
    return request;
}

void CheckRun::checkSite(int row, const Site& site)
{
    try {
        const PageSource::Request request = requestFor(site);
        emit siteStarted(row);
        fetchToPageFile(m_source, request,
                        {[this](const QString& text) { emit statusText(text); },
                         [this](qint32 byteCount) { emit bytesReceived(byteCount); },
                         {}},
                        m_pageFile);
        storePage(row, site, m_pageFile);
    } catch (const Failure& e) {
        // The download, the page file, the page and the database all fail this way.
        emit siteFailed(row, e.description());
    }
}

void CheckRun::storePage(int row, const Site& site, const PageFile& pageFile)
{
    emit parsing(row);
    parseStatsPage(row, site, pageFile);
    emit siteDone(row);
}

void CheckRun::runParallel(const QList<Site>& sites)
{
    // Every slot writes its pages to a file of its own beside the run's page file.
    PageFetchPool pool(m_parallel, m_makeSource, m_pageFile);
    m_pool = &pool;
    const auto forget = qScopeGuard([this]() { m_pool = nullptr; });

    QEventLoop waiting;
    qsizetype next = 0;
    int finishedRows = 0;
    bool done = false;
    // Starts sites while slots are free, in list order; ends the wait once nothing is left.
    const auto dispatch = [&]() {
        while (!m_stopped && next < sites.size() && pool.hasFreeSlot()) {
            const int row = int(++next);
            const Site& site = sites[row - 1];
            if (!site.checked) {
                emit rowsFinished(++finishedRows);
                continue;
            }
            try {
                const PageSource::Request request = requestFor(site);
                emit siteStarted(row);
                pool.start(row, request);
            } catch (const Failure& e) {
                emit siteFailed(row, e.description());
                emit rowsFinished(++finishedRows);
            }
        }
        if (pool.inFlight() == 0 && (m_stopped || next == sites.size())) {
            done = true;
            waiting.quit();
        }
    };
    connect(&pool, &PageFetchPool::statusText, this, &CheckRun::statusText);
    connect(&pool, &PageFetchPool::bytesReceived, this, &CheckRun::bytesReceived);
    connect(&pool, &PageFetchPool::pageArrived, &waiting, [&](int row, int slot) {
        try {
            storePage(row, sites[row - 1], pool.pageFile(slot));
        } catch (const Failure& e) {
            emit siteFailed(row, e.description());
        }
        emit rowsFinished(++finishedRows);
        dispatch();
    });
    connect(&pool, &PageFetchPool::pageFailed, &waiting,
            [&](int row, int, const QString& description) {
                emit siteFailed(row, description);
                emit rowsFinished(++finishedRows);
                dispatch();
            });
    dispatch();
    if (!done)
        waiting.exec();
}

void CheckRun::runOverlapped(const QList<Site>& sites)
{
    // Two slots, so that the next page can arrive while the last one is still being read; only
    // one fetch is ever in flight.
    PageFetchPool pool(2, m_makeSource, m_pageFile);
    m_pool = &pool;
    const auto forget = qScopeGuard([this]() { m_pool = nullptr; });

    // The one fetch ahead: of the next checked row, started before the row is reached.
    struct Fetch
    {
        int row = 0;
        int slot = -1;
        bool ended = false;
        bool arrived = false;
        // The site's login could not be read: the row fails without a fetch.
        bool refused = false;
        QString failure;
        // What the source reported before the row was reached, told when it is.
        QList<std::function<void()>> heldBack;
    };
    Fetch ahead;
    int reached = 0;
    QEventLoop waiting;
    const auto tell = [&](std::function<void()> report) {
        if (ahead.row == reached)
            report();
        else
            ahead.heldBack << std::move(report);
    };
    connect(&pool, &PageFetchPool::statusText, &waiting,
            [&](const QString& text) { tell([this, text]() { emit statusText(text); }); });
    connect(&pool, &PageFetchPool::bytesReceived, &waiting,
            [&](qint32 count) { tell([this, count]() { emit bytesReceived(count); }); });
    const auto ended = [&](int row, int slot, bool arrived, const QString& failure) {
        if (row != ahead.row)
            return;
        ahead.slot = slot;
        ahead.ended = true;
        ahead.arrived = arrived;
        ahead.failure = failure;
        waiting.quit();
    };
    connect(&pool, &PageFetchPool::pageArrived, &waiting,
            [&](int row, int slot) { ended(row, slot, true, QString()); });
    connect(&pool, &PageFetchPool::pageFailed, &waiting,
            [&](int row, int slot, const QString& failure) { ended(row, slot, false, failure); });
    // Starts the fetch of the first checked site from index `from` on, beside the slot whose
    // page is still to be read.
    const auto fetchAhead = [&](qsizetype from, int keep) {
        ahead = Fetch{};
        while (from < sites.size() && !sites[from].checked)
            ++from;
        if (from == sites.size() || m_stopped)
            return;
        ahead.row = int(from + 1);
        try {
            ahead.slot = pool.start(ahead.row, requestFor(sites[from]), keep);
        } catch (const Failure& e) {
            ahead.ended = true;
            ahead.refused = true;
            ahead.failure = e.description();
        }
    };

    fetchAhead(0, -1);
    for (int i = 0; i < sites.size() && !m_stopped; ++i) {
        const int row = i + 1;
        emit rowReached(row);
        if (!sites[i].checked)
            continue;
        if (ahead.refused) {
            emit siteFailed(row, ahead.failure);
            fetchAhead(i + 1, -1);
            continue;
        }
        reached = row;
        emit siteStarted(row);
        for (const auto& report : std::exchange(ahead.heldBack, {}))
            report();
        if (!ahead.ended)
            waiting.exec();
        const Fetch page = std::exchange(ahead, Fetch{});
        if (!page.arrived) {
            emit siteFailed(row, page.failure);
            fetchAhead(i + 1, -1);
            continue;
        }
        fetchAhead(i + 1, page.slot);
        try {
            storePage(row, sites[i], pool.pageFile(page.slot));
        } catch (const Failure& e) {
            emit siteFailed(row, e.description());
        }
    }
}

void CheckRun::parseStatsPage(int row, const Site& site, const PageFile& pageFile)
{
    const StatsPage::Result page = StatsPage::read(pageFile);
    if (!page.hasBytes())
        return;
    const QString text = SetBytes(page.byteText);
    emit siteBytes(row, text);
    const double bytes = StatsPage::byteValue(page.byteText);
    m_runTotal += bytes;
    if (DayRecord::store(m_data, site.table, page.dayText, bytes))
        emit siteBytes(row, text + QLatin1Char('*'));
    pageFile.remove();
}

void CheckRun::endOfRun()
{
    const double total = m_runTotal;
    m_runTotal = 0;
    emit finished(total);
    try {
        m_data.selectTable(QStringLiteral("System"));
        if (m_data.field(QStringLiteral("Discon")).toString() == QLatin1String("yes"))
            emit hangUpRequested();
    } catch (const Failure& e) {
        // The run is over; a connection left up is the only consequence.
        emit runFailed(
            QStringLiteral("Could not read whether to hang up: %1").arg(e.description()));
    }
}
