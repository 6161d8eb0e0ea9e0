/*
 * Adds login and password boxes to the shared add-site dialog through its three hooks. Both boxes
 * must be filled, both have length limits, and both are copied into the site that OK hands back.
 */
#include "app/frmAddSite2.h"

#include "app/NewSite.h"
#include "ui/Dialogs.h"
#include "ui_frmAddSite2.h"

frmAddSite2::frmAddSite2(QWidget* parent)
    : AddSiteDialog(parent), ui(std::make_unique<Ui::frmAddSite2>())
{
    ui->setupUi(this);
    txtLogin = ui->txtLogin;
    txtPass = ui->txtPass;
    ui->Label4->setBuddy(txtLogin);
    ui->Label5->setBuddy(txtPass);
    // Masked like the login dialog's box, with the same way to read it back.
    txtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    connect(ui->cmdAst, &QToolButton::clicked, this, &frmAddSite2::cmdAst_Click);
    // This form's own boxes are set up first, since takeCommonControls ends by sizing the dialog.
    takeCommonControls(*ui);
}

frmAddSite2::~frmAddSite2() = default;

void frmAddSite2::cmdAst_Click()
{
    // Switches the box between masked and readable text.
    txtPass->setEchoMode(txtPass->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                    : QLineEdit::Password);
}

bool frmAddSite2::ownBoxesComplete()
{
    // Either box empty keeps the dialog open, with the focus on the login box.
    if (!txtLogin->text().isEmpty() && !txtPass->text().isEmpty())
        return true;
    Dialogs::message(this, QStringLiteral("Missing thelogin information."), QString(),
                     QMessageBox::Information);
    txtLogin->setFocus();
    return false;
}

QList<AddSiteDialog::TextLimit> frmAddSite2::ownLimits() const
{
    return {
        {txtLogin, txtLogin->text(),
         QStringLiteral("The login may be at most %1 characters long.")},
        {txtPass, txtPass->text(),
         QStringLiteral("The password may be at most %1 characters long.")},
    };
}

void frmAddSite2::takeOwnResults(NewSite::Site& site)
{
    site.login = txtLogin->text();
    site.password = txtPass->text();
}
