#pragma once

#include "app/frmAddSite.h"

class QToolButton;

// The add-site dialog of a User installation: also the site's own login and password, which
// a successful OK hands back with the site.
class frmAddSite2 : public AddSiteDialog
{
    Q_OBJECT

public:
    explicit frmAddSite2(QWidget* parent = nullptr);

protected:
    bool ownBoxesComplete() override;
    QList<TextLimit> ownLimits() const override;
    void takeOwnResults(NewSite::Site& site) override;

private:
    void cmdAst_Click();

    QLabel* Label4;
    QLineEdit* txtLogin;
    QLabel* Label5;
    QLineEdit* txtPass;
    QToolButton* cmdAst;
};
