#pragma once

#include <QString>
#include <QVariant>

class DataControl;
class Database;
class QLabel;
class QTreeWidgetItem;
class QWidget;
class SiteListView;

// The commands of the site-list menu that add, rename, readdress, delete and (de)select sites.
// Each writes its change to the site database and to the list at once; the database first, so
// that a refused write leaves the row as it was. Message boxes, input boxes and the add-site
// dialogs open over the given parent.
class SiteListCommands
{
public:
    SiteListCommands(SiteListView& list, DataControl& data, Database& db, QLabel& lblSites,
                     QString installType, QWidget* parent);

    // Asks for a site in frmAddSite (Admin) or frmAddSite2 (every other type) and adds it.
    void mnuEnterSite();
    // Adds a site under the first free number: its table, its site record and its row, last in
    // the list. A refused table or record adds nothing and says why. The login and password are
    // stored in every installation but an Admin one, whose sites share the System login.
    void addSite(const QString& name, const QString& url, const QString& indiv,
                 const QString& login, const QString& password);

    // Asks for a CSV file of sites, shows what importing it would add and skip, and on Import
    // stores the sites together and appends their rows.
    void mnuImportSites();

    // The rename, address and delete commands act on the selected row and do nothing without one.
    void mnuChangeName();
    void mnuChangeURL();
    // Leaves no row selected, so that no command falls on a neighbour the user did not choose.
    void mnuDelete();
    void mnuSelectAll();
    void mnuDeselect();

private:
    bool confirmed(const QString& text) const;
    bool withinLimit(const QString& value, const QString& message) const;
    void showRefusal(const QString& headline, const QString& description) const;
    // Selects the site's table and writes one field of its site record.
    void writeSiteField(const QString& table, const QString& field, const QVariant& value);
    void setAllChecked(bool checked);
    void setCheckedLook(QTreeWidgetItem* row, bool checked);
    void setSitesLabel(int count);

    SiteListView& m_list;
    DataControl& m_data;
    Database& m_db;
    QLabel& m_lblSites;
    QString m_installType;
    QWidget* m_parent;
};
