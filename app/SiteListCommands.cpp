/*
 * Carries out the site-list menu commands on the database and keeps the list view and the sites
 * label in step with it. Each command first changes the database through the shared DataControl
 * cursor and Database and touches the view only once that succeeded, so a refused change leaves
 * the view as it was; engine errors reach the user through showRefusal. writeSiteField is the path
 * for single-field edits of an existing site and cancels a pending edit when it fails.
 */
#include "app/SiteListCommands.h"

#include "app/NewSite.h"
#include "app/SiteImport.h"
#include "app/SiteListView.h"
#include "app/frmAddSite.h"
#include "app/frmAddSite2.h"
#include "app/frmImportSites.h"
#include "base/Failure.h"
#include "db/DataControl.h"
#include "db/SiteDatabase.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTreeWidgetItem>
#include <utility>

SiteListCommands::SiteListCommands(SiteListView& list, DataControl& data, Database& db,
                                   QLabel& lblSites, QString installType, QWidget* parent)
    : m_list(list), m_data(data), m_db(db), m_lblSites(lblSites),
      m_installType(std::move(installType)), m_parent(parent)
{
}

void SiteListCommands::mnuEnterSite()
{
    NewSite::Site site;
    // Admin installations use frmAddSite, the others frmAddSite2; an empty site from the dialog
    // ends the command with nothing changed.
    if (m_installType == QLatin1String("Admin")) {
        frmAddSite dialog(m_parent);
        dialog.exec();
        site = dialog.site();
    } else {
        frmAddSite2 dialog(m_parent);
        dialog.exec();
        site = dialog.site();
    }
    if (site.isEmpty())
        return;
    addSite(site.name, site.url, site.indiv, site.login, site.password);
}

void SiteListCommands::addSite(const QString& name, const QString& url, const QString& indiv,
                               const QString& login, const QString& password)
{
    const QString failed = QStringLiteral("The site could not be added.");
    const bool withLogin = SiteDatabase::hasSiteLogins(m_installType);
    int count = 0;
    QString table;
    try {
        // The table and its site record are stored together or not at all: a table without
        // its site record would come back as a nameless site at the next start.
        Transaction work(m_db);
        // Counted inside the transaction, so count + 1 matches the list once the new table is
        // committed.
        count = SiteDatabase::siteCount(m_db);
        // The lowest free number, the same rule SiteImport's numbering follows.
        table = SiteDatabase::siteTableName(SiteDatabase::firstFreeSiteNumber(m_db));
        m_db.createTable(table, SiteDatabase::siteTableFields(withLogin));
        m_data.selectTable(table);
        m_data.addNew();
        m_data.setField(QStringLiteral("SiteName"), name);
        m_data.setField(QStringLiteral("URL"), url);
        m_data.setField(QStringLiteral("Checked"), true);
        // An empty admin-page address is stored as the empty text, not as null.
        m_data.setField(QStringLiteral("Indiv"), indiv.isNull() ? QStringLiteral("") : indiv);
        if (withLogin) {
            m_data.setField(QStringLiteral("Login"), login);
            m_data.setField(QStringLiteral("Pass"), password);
        }
        m_data.update();
        work.commit();
    } catch (const EngineError& e) {
        m_data.cancelUpdate();
        // The cursor may stand on the table that was never kept: back to System.
        m_data.reset();
        showRefusal(failed, e.description());
        return;
    }
    // The view gains the row only after the commit.
    QTreeWidgetItem* row = m_list.addRow(name, url, table);
    setCheckedLook(row, true);
    setSitesLabel(count + 1);
}

void SiteListCommands::mnuImportSites()
{
    const QString file = Dialogs::openFile(m_parent, QStringLiteral("Import Sites"),
                                           QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (file.isEmpty())
        return;
    const QString cannot = QStringLiteral("The sites of %1 cannot be imported; nothing was stored.")
                               .arg(QDir::toNativeSeparators(file));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        showRefusal(cannot, in.errorString());
        return;
    }
    const bool withLogin = SiteDatabase::hasSiteLogins(m_installType);
    SiteImport::Plan plan;
    try {
        // read also looks up the stored sites, hence the EngineError.
        plan = SiteImport::read(in, m_db, m_data, withLogin);
    } catch (const EngineError& e) {
        showRefusal(cannot, e.description());
        return;
    } catch (const Failure& e) {
        showRefusal(cannot, QStringLiteral("The file ") + e.description() + QLatin1Char('.'));
        return;
    }
    // The dialog shows the preview report and the number of rows to add; anything but Accepted
    // stores nothing.
    frmImportSites dialog(file, SiteImport::report(plan, SiteImport::Stage::Preview),
                          int(plan.rows.size()), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // store may move rows to the skipped ones and renumber the rest, so the view is built from
        // plan only afterwards.
        SiteImport::store(plan, m_db, m_data, withLogin);
    } catch (const EngineError& e) {
        showRefusal(QStringLiteral("The sites could not be added; none was stored."),
                    e.description());
        return;
    }
    for (const SiteImport::Row& site : std::as_const(plan.rows))
        setCheckedLook(m_list.addRow(site.site.name, site.site.url, site.table), site.checked);
    // The label counts the view's rows instead of adding plan's count to an earlier total.
    setSitesLabel(m_list.rowCount());
}

void SiteListCommands::mnuChangeName()
{
    QTreeWidgetItem* row = m_list.selectedRow();
    if (!row)
        return;
    if (!confirmed(QStringLiteral("Are you sure you want to change ") +
                   row->text(SiteListView::ColName) + QStringLiteral("'s Name?")))
        return;
    const QString name =
        Dialogs::input(m_parent, QStringLiteral("Enter the New Name on the line below"),
                       QStringLiteral("Enter New Name - Tarvo Inc."));
    // An empty answer ends the command; a name over NewSite::MaxTextLength is refused with a
    // warning.
    if (name.isEmpty() ||
        !withinLimit(name, QStringLiteral("The site name may be at most %1 characters long.")))
        return;
    try {
        writeSiteField(SiteListView::tag(row), QStringLiteral("SiteName"), name);
    } catch (const EngineError& e) {
        showRefusal(QStringLiteral("The site's name could not be changed."), e.description());
        return;
    }
    row->setText(SiteListView::ColName, name);
}

void SiteListCommands::mnuChangeURL()
{
    QTreeWidgetItem* row = m_list.selectedRow();
    if (!row)
        return;
    if (!confirmed(
            QStringLiteral("Are you sure you want to change the URL of the highlighted site?")))
        return;
    const QString answer =
        Dialogs::input(m_parent, QStringLiteral("Enter the New URL on the line below"),
                       QStringLiteral("Enter New URL - Tarvo Inc."));
    if (answer.isEmpty())
        return;
    // The scheme is added before the length test, so it counts toward the limit, as the message
    // says.
    const QString url = NewSite::withScheme(answer);
    if (!withinLimit(url, QStringLiteral("The address of the statistics page may be at most %1 "
                                         "characters long, \"http://\" included.")))
        return;
    try {
        writeSiteField(SiteListView::tag(row), QStringLiteral("URL"), url);
    } catch (const EngineError& e) {
        showRefusal(QStringLiteral("The site's address could not be changed."), e.description());
        return;
    }
    row->setText(SiteListView::ColUrl, url);
}

void SiteListCommands::mnuDelete()
{
    QTreeWidgetItem* row = m_list.selectedRow();
    if (!row)
        return;
    if (confirmed(QStringLiteral("Are you sure you want to remove ") +
                  row->text(SiteListView::ColName) + QStringLiteral("?"))) {
        try {
            // The table is dropped first; the view loses its row only when that succeeded.
            m_data.dropTable(SiteListView::tag(row));
            // Left alone, the list would select a neighbour, which a later command would then
            // act on without the user having chosen it.
            m_list.setCurrentItem(nullptr);
            delete row;
        } catch (const EngineError& e) {
            showRefusal(QStringLiteral("The site could not be removed."), e.description());
        }
    }
    // Runs also when the user declined or the drop failed, and then shows the unchanged count.
    setSitesLabel(m_list.rowCount());
}

void SiteListCommands::mnuSelectAll()
{
    setAllChecked(true);
}

void SiteListCommands::mnuDeselect()
{
    setAllChecked(false);
}

void SiteListCommands::setAllChecked(bool checked)
{
    // A site whose record cannot be written keeps its check box; the others still follow.
    QStringList refused;
    // m_list.row takes positions counted from 1.
    for (int position = 1; position <= m_list.rowCount(); ++position) {
        QTreeWidgetItem* row = m_list.row(position);
        try {
            // Each site is written on its own, so one failure does not stop the others.
            writeSiteField(SiteListView::tag(row), QStringLiteral("Checked"), checked);
        } catch (const EngineError& e) {
            refused << row->text(SiteListView::ColName) + QStringLiteral(": ") + e.description();
            continue;
        }
        setCheckedLook(row, checked);
    }
    if (!refused.isEmpty())
        showRefusal(QStringLiteral("These sites could not be changed and keep their check boxes:"),
                    refused.join(QLatin1Char('\n')));
}

bool SiteListCommands::confirmed(const QString& text) const
{
    // No is the default button, so Enter alone changes nothing.
    return Dialogs::message(m_parent, text, QString(), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) == QMessageBox::Yes;
}

bool SiteListCommands::withinLimit(const QString& value, const QString& message) const
{
    if (value.size() <= NewSite::MaxTextLength)
        return true;
    // message holds %1, filled with the limit.
    Dialogs::message(m_parent, message.arg(NewSite::MaxTextLength), QString(),
                     QMessageBox::Warning);
    return false;
}

void SiteListCommands::showRefusal(const QString& headline, const QString& description) const
{
    Dialogs::message(m_parent, headline + QStringLiteral("\n\n") + description, QString(),
                     QMessageBox::Critical);
}

void SiteListCommands::writeSiteField(const QString& table, const QString& field,
                                      const QVariant& value)
{
    // Moves the shared cursor to the site's table and opens its record for editing; a failure of
    // setField or update cancels the edit and is thrown on.
    m_data.selectTable(table);
    m_data.edit();
    try {
        m_data.setField(field, value);
        m_data.update();
    } catch (const EngineError&) {
        // No half-made edit may wait on the cursor for the next command's update.
        m_data.cancelUpdate();
        throw;
    }
}

void SiteListCommands::setCheckedLook(QTreeWidgetItem* row, bool checked)
{
    // The check box and the row's look are always set together.
    m_list.setChecked(row, checked);
    m_list.applyLook(row, checked);
}

void SiteListCommands::setSitesLabel(int count)
{
    m_lblSites.setText(QStringLiteral("(%1 Sites)").arg(count));
}
