#include "collect/CheckRun.h"

#include "base/Failure.h"
#include "collect/DayRecord.h"
#include "collect/PageFile.h"
#include "collect/SetBytes.h"
#include "collect/StatsPage.h"
#include "db/DataControl.h"
#include "net/PageSource.h"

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

    for (int i = 0; i < sites.size() && !m_stopped; ++i) {
        const int row = i + 1;
        emit rowReached(row);
        if (sites[i].checked)
            checkSite(row, sites[i]);
    }
    if (!m_stopped)
        endOfRun();
    return true;
}

void CheckRun::stop()
{
    if (!m_running)
        return;
    m_stopped = true;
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

void CheckRun::checkSite(int row, const Site& site)
{
    try {
        if (!m_loginFailure.isEmpty())
            throw Failure(m_loginFailure);
        PageSource::Request request{site.address, m_adminLogin, m_adminPassword};
        if (m_installType != QLatin1String("Admin")) {
            // Tables made while no installation type was set have no login of their own: such a
            // site is fetched without one rather than failing on the missing field.
            m_data.selectTable(site.table);
            const bool ownLogin =
                m_data.hasField(QStringLiteral("Login")) && m_data.hasField(QStringLiteral("Pass"));
            request.user = ownLogin ? m_data.field(QStringLiteral("Login")).toString() : QString();
            request.password =
                ownLogin ? m_data.field(QStringLiteral("Pass")).toString() : QString();
        }
        emit siteStarted(row);
        const QString page =
            m_source.fetch(request, {[this](const QString& text) { emit statusText(text); },
                                     [this](qint32 byteCount) { emit bytesReceived(byteCount); }});
        emit parsing(row);
        m_pageFile.write(page);
        parseStatsPage(row, site);
        emit siteDone(row);
    } catch (const Failure& e) {
        // The download, the page file, the page and the database all fail this way.
        emit siteFailed(row, e.description());
    }
}

void CheckRun::parseStatsPage(int row, const Site& site)
{
    const StatsPage::Result page = StatsPage::read(m_pageFile);
    if (!page.hasBytes())
        return;
    const QString text = SetBytes(page.byteText);
    emit siteBytes(row, text);
    const double bytes = StatsPage::byteValue(page.byteText);
    m_runTotal += bytes;
    if (DayRecord::store(m_data, site.table, page.dayText, bytes))
        emit siteBytes(row, text + QLatin1Char('*'));
    m_pageFile.remove();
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
