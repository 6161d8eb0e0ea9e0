/*
 * Holds the site database and its one cursor. Opening, reopening and closing reset the cursor
 * first; open() then puts it on System.
 */
#include "app/SiteStore.h"

#include "db/DatabaseKeys.h"

SiteStore::SiteStore(const QString& path) : m_path(path), m_data(m_db) {}

QString SiteStore::path() const
{
    return m_path;
}

void SiteStore::open()
{
    reopen();
    m_data.selectTable(QStringLiteral("System"));
}

void SiteStore::close() noexcept
{
    m_data.reset();
    m_db.close();
}

void SiteStore::reopen()
{
    m_data.reset();
    m_db.open(path(), DatabaseKeys::connectString(path()));
}
