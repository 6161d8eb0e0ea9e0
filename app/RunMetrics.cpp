/*
 * Records, for each site row, whether a check run read a byte count and then ended without a
 * failure, and turns those flags and the elapsed time into a metrics file. The constructor
 * connects three CheckRun signals whose rows count from 1. `begin` must be called before the run:
 * it sizes both flag lists and starts the timer, and until then every row fails the range check
 * and is ignored. `writeFile` reads the flags afterwards and keeps only the sites marked checked.
 */
#include "app/RunMetrics.h"

#include "app/MetricsFile.h"
#include "base/Clock.h"
#include "base/Failure.h"
#include "db/EngineError.h"

#include <QDir>

RunMetrics::RunMetrics(CheckRun& run, QObject* parent) : QObject(parent)
{
    const auto valid = [this](int row) { return row >= 1 && row <= m_stored.size(); };
    connect(&run, &CheckRun::siteBytes, this, [this, valid](int row, const QString& text) {
        if (valid(row))
            m_read[row - 1] = !text.isEmpty();
    });
    // A page without a byte count ends the site without storing anything.
    connect(&run, &CheckRun::siteDone, this, [this, valid](int row) {
        // A site counts as stored only if the last siteBytes text for it was non-empty. For
        // example, row 2 receiving "" and then siteDone leaves m_stored[1] false.
        if (valid(row))
            m_stored[row - 1] = m_read.at(row - 1);
    });
    connect(&run, &CheckRun::siteFailed, this, [this, valid](int row) {
        if (valid(row))
            m_stored[row - 1] = false;
    });
}

void RunMetrics::begin(const QList<CheckRun::Site>& sites)
{
    m_sites = sites;
    m_read = QList<bool>(sites.size(), false);
    m_stored = QList<bool>(sites.size(), false);
    m_timer.start();
}

QString RunMetrics::writeFile(Database& db, const QString& databasePath,
                              const std::optional<QString>& path) const
{
    QString file;
    try {
        file = path ? *path : MetricsFile::configuredPath();
    } catch (const Failure& e) {
        return e.description();
    }
    // An empty configured path means no metrics file is wanted, which is not an error.
    if (file.isEmpty())
        return QString();
    MetricsFile::Run run;
    // Without `begin` the timer is invalid and the duration is 0. For example, 2500 ms elapsed
    // gives 2.5 seconds.
    run.durationSeconds = m_timer.isValid() ? double(m_timer.elapsed()) / 1000 : 0;
    run.ended = Clock::now();
    for (qsizetype i = 0; i < m_sites.size(); ++i)
        if (m_sites.at(i).checked)
            run.sites.append({m_sites.at(i).table, m_stored.at(i)});
    try {
        const QByteArray text =
            MetricsFile::text(db, run, Clock::today(), MetricsFile::settingsLimits());
        MetricsFile::write(file, text, databasePath);
    } catch (const EngineError& e) {
        return QStringLiteral("The metrics file %1 was not written: the site database could not "
                              "be read: %2")
            .arg(QDir::toNativeSeparators(file), e.description());
    } catch (const Failure& e) {
        return e.description();
    }
    return QString();
}
