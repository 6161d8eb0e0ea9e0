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
