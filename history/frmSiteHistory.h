#pragma once

#include "db/Database.h"
#include "history/SiteHistory.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <optional>

class ChartTools;
class QAction;
class QLabel;

namespace Ui {
class frmSiteHistory;
}

// "History of <site name>": one site's stored days of a month, or months of a year, as a
// chart with the month's running total and the site's monthly limit, the period's figures as
// text, and for the current month where it is heading. It opens on the current month and never
// steps past it. The figures can be copied as text, the chart saved as an image and printed.
class frmSiteHistory : public QDialog
{
    Q_OBJECT

public:
    // limit: the site's monthly limit in bytes, where set.
    frmSiteHistory(Database& db, const QString& table, const QString& siteName,
                   std::optional<double> limit, QWidget* parent);
    ~frmSiteHistory() override;

    // Reads the current month; throws EngineError when the site's table cannot be read.
    void load();

    QString table() const { return m_table; }
    QString siteName() const { return m_siteName; }
    const SiteHistory::Period& period() const { return m_period; }
    bool showsMonths() const;
    // The period shown: the first day of its month, or of its year in the months view.
    QDate shown() const { return m_period.first(); }

    void showDays();
    void showMonths();
    // The month (or year) before or after the one shown; never one after the current one.
    void previous();
    void next();
    void copyFigures();
    // Reads the period shown again, after a check stored new days; keeps what it shows when
    // the table cannot be read.
    void reload();

    ChartTools* tools() const { return m_tools; }
    QAction* actPrevious;
    QAction* actNext;
    QAction* actCopy;

private:
    // Shows the period of `day`; the window stays as it was when it cannot be read (the
    // exception passes on).
    void showPeriod(const QDate& day, bool months);
    void step(int direction);
    void updateTexts();

    std::unique_ptr<Ui::frmSiteHistory> ui;
    Database& m_db;
    QString m_table;
    QString m_siteName;
    std::optional<double> m_limit;
    SiteHistory::Period m_period;
    ChartTools* m_tools;
};
