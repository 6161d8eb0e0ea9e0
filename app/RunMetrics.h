#pragma once

#include "collect/CheckRun.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class Database;

// Follows a check run for its metrics file: which checked site got its day and how long the
// run took, then writes the file once the run has ended. The window and `--check` use it
// alike.
class RunMetrics : public QObject
{
    Q_OBJECT

public:
    explicit RunMetrics(CheckRun& run, QObject* parent = nullptr);

    // Called right before the run starts over these sites.
    void begin(const QList<CheckRun::Site>& sites);
    // After the run: writes the metrics file from the database's figures, at `path` or, without
    // one, where the setting "Metrics File" says (nothing when it names none). Returns why it
    // could not be written; empty when it was.
    QString writeFile(Database& db, const QString& databasePath,
                      const std::optional<QString>& path = std::nullopt) const;

private:
    QList<CheckRun::Site> m_sites;
    // By row from 0: a byte count was read, and the site ended without a failure.
    QList<bool> m_read;
    QList<bool> m_stored;
    QElapsedTimer m_timer;
};
