#include "app/SiteStore.h"

#include "db/AppSettings.h"

#include <QDir>

SiteStore::SiteStore(const QString& folder) : m_folder(folder), m_data(m_db) {}

QString SiteStore::path() const
{
    return QDir(m_folder).filePath(QStringLiteral("Tarvo.mdb"));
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
    m_db.open(path(), AppSettings::connectString());
}
