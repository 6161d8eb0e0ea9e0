#pragma once

#include <QDialog>
#include <memory>

class DataControl;
class QLineEdit;

namespace Ui {
class frmPass;
}

// Sets the login and password with which the check run signs in: in an Admin installation
// the one pair of the System table, in any other the selected site's own pair. Saving ends
// the program, so that the new login is read anew at the next start.
class frmPass : public QDialog
{
    Q_OBJECT

public:
    // siteTable and siteName: the site list's selected row (its tag and text), empty when no
    // row is selected; only a non-Admin installation uses them.
    frmPass(DataControl& data, const QString& installType, const QString& siteTable,
            const QString& siteName, QWidget* parent = nullptr);
    ~frmPass() override;

    // Openers ask this first: false, after telling the user, when a non-Admin installation
    // has no selected site, whose login the dialog would edit.
    static bool canOpen(const QString& installType, const QString& siteTable, QWidget* parent);

signals:
    // The new login is stored and the user told; the main window closes, ending the program.
    void restartRequired();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdAst_Click();
    void cmdApply_Click();
    bool withinLimits();
    bool store();

    std::unique_ptr<Ui::frmPass> ui;
    QLineEdit* txtLogin;
    QLineEdit* txtPass;

    DataControl& m_data;
    bool m_admin;
    QString m_siteTable;
};
