#pragma once

#include "app/NewSite.h"

#include <QDialog>
#include <QList>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class frmAddSite;
}

// What the two add-site dialogs share: the boxes for the name, the statistics page and the
// site's own admin page, the Cancel and OK buttons, the Enter key and the unload rule. A
// successful OK leaves the site in result(); every other way of closing leaves it empty, so
// that nothing is added.
class AddSiteDialog : public QDialog
{
    Q_OBJECT

public:
    // The OK step, as the button and the Enter key run it.
    void cmdOK_Click();
    // Every way of closing passes here: the unload rule.
    void done(int result) override;
    // The site of a completed OK; empty otherwise.
    NewSite::Site site() const { return m_site; }

protected:
    explicit AddSiteDialog(QWidget* parent);

    struct TextLimit
    {
        QLineEdit* box;
        QString value;
        QString message;
    };

    // Takes the controls both forms have and sizes the dialog: the last step of a form's
    // constructor, once its own controls are set up.
    template <typename Form> void takeCommonControls(const Form& form)
    {
        Frame1 = form.Frame1;
        Label1 = form.Label1;
        txtName = form.txtName;
        Label2 = form.Label2;
        txtURL = form.txtURL;
        Label3 = form.Label3;
        txtIndiv = form.txtIndiv;
        cmdCancel = form.cmdCancel;
        cmdOK = form.cmdOK;
        setUpCommonControls();
    }

    // Whether the dialog's own boxes let OK go on; false keeps the dialog open.
    virtual bool ownBoxesComplete() { return true; }
    virtual QList<TextLimit> ownLimits() const { return {}; }
    // Adds the dialog's own results to the common ones.
    virtual void takeOwnResults(NewSite::Site&) {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QFrame* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtURL = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtIndiv = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void setUpCommonControls();
    bool withinLimits();

    NewSite::Site m_site;
};

// The add-site dialog of an Admin installation: name, statistics page and admin page.
class frmAddSite : public AddSiteDialog
{
    Q_OBJECT

public:
    explicit frmAddSite(QWidget* parent = nullptr);
    ~frmAddSite() override;

private:
    std::unique_ptr<Ui::frmAddSite> ui;
};
