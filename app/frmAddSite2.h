#pragma once

#include "app/frmAddSite.h"

#include <memory>

class QToolButton;

namespace Ui {
class frmAddSite2;
}

// The add-site dialog of a User installation: also the site's own login and password, which
// a successful OK hands back with the site.
class frmAddSite2 : public AddSiteDialog
{
    Q_OBJECT

public:
    explicit frmAddSite2(QWidget* parent = nullptr);
    ~frmAddSite2() override;

protected:
    bool ownBoxesComplete() override;
    QList<TextLimit> ownLimits() const override;
    void takeOwnResults(NewSite::Site& site) override;

private:
    void cmdAst_Click();

    std::unique_ptr<Ui::frmAddSite2> ui;
    QLineEdit* txtLogin;
    QLineEdit* txtPass;
};
