#pragma once

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// What start-up needs of one site table: its site record and the sums of yesterday and of
// this month.
struct SiteOverview
{
    QString name;
    QString url;
    // Invalid when the record leaves Checked empty.
    QVariant checked;
    double yesterday = 0;
    double month = 0;
};

// Reads site tables one statement each, the site record and both sums together, instead of
// selecting each table and walking it once more for every total: with thousands of sites every
// statement prepared on a table costs more than the few records it reads.
class SiteScan
{
public:
    SiteScan(Database& db, const QDate& today);

    // Nothing for a table without a site record. Throws EngineError for any other name than a
    // site table's or a table that cannot be read.
    std::optional<SiteOverview> read(const QString& table);

private:
    Database& m_db;
    QByteArray m_yesterday;
    QByteArray m_first;
    QByteArray m_last;
    QByteArray m_from;
};
