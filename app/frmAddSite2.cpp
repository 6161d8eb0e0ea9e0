#include "app/frmAddSite2.h"

#include "app/NewSite.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Twips of the password box's width given to the show/hide button beside it.
constexpr int ToggleWidth = 390;
} // namespace

frmAddSite2::frmAddSite2(QWidget* parent) : AddSiteDialog(4620, parent)
{
    Label4 = addLabel("Label4", QStringLiteral("Login Name For This Site:"), 120, 1920, 3240, 195);
    txtLogin = addTextBox("txtLogin", 120, 2160, 2895, 285);
    Label4->setBuddy(txtLogin);
    Label5 = addLabel("Label5", QStringLiteral("Password For This Site:"), 3480, 1920, 3255, 195);
    txtPass = addTextBox("txtPass", 3480, 2160, 3255 - ToggleWidth, 285);
    Label5->setBuddy(txtPass);
    // Masked like the login dialog's box, with the same way to read it back.
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    cmdAst = new QToolButton(Frame1);
    cmdAst->setObjectName(QStringLiteral("cmdAst"));
    cmdAst->setText(QStringLiteral("*"));
    cmdAst->setAccessibleName(QStringLiteral("Show/Hide \"*\""));
    cmdAst->setToolTip(cmdAst->accessibleName());
    cmdAst->setFocusPolicy(Qt::StrongFocus);
    cmdAst->setGeometry(txtPass->geometry().right() + 3, txtPass->y(), twips(ToggleWidth) - 3,
                        txtPass->height());
    connect(cmdAst, &QToolButton::clicked, this, &frmAddSite2::cmdAst_Click);

    addLowerPart(2640, 3360, 3960);
}

void frmAddSite2::cmdAst_Click()
{
    txtPass->setEchoMode(txtPass->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                    : QLineEdit::Password);
}

bool frmAddSite2::ownBoxesComplete()
{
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
