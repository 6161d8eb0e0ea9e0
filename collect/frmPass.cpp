#include "collect/frmPass.h"

#include "db/DataControl.h"
#include "db/SiteDatabase.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"
#include "ui_frmPass.h"

namespace {
// A site table's Login and Pass hold at most this many characters; the System pair keeps
// to the same limit, so that both installations accept the same logins.
constexpr int MaxLength = 150;
} // namespace

frmPass::frmPass(DataControl& data, const QString& installType, const QString& siteTable,
                 const QString& siteName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmPass>()), m_data(data),
      m_admin(installType == QLatin1String("Admin")), m_siteTable(siteTable)
{
    ui->setupUi(this);
    setWindowTitle(QString());
    txtLogin = ui->txtLogin;
    txtPass = ui->txtPass;
    txtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    QPalette notePalette = ui->Label3->palette();
    notePalette.setColor(QPalette::WindowText, Qt::darkRed);
    ui->Label3->setPalette(notePalette);

    QPalette warnPalette = ui->lblWarn->palette();
    warnPalette.setColor(QPalette::WindowText, Qt::white);
    // White text needs a dark ground to be read.
    warnPalette.setColor(QPalette::Window, Qt::darkRed);
    ui->lblWarn->setPalette(warnPalette);
    // A missing installation type edits a site's own login like User, but names no site.
    if (installType == QLatin1String("User")) {
        ui->lblWarn->setText(QStringLiteral("Editing: ") + siteName);
        ui->lblWarn->setAutoFillBackground(true);
    } else {
        ui->lblWarn->hide();
    }

    connect(ui->cmdAst, &QPushButton::clicked, this, &frmPass::cmdAst_Click);
    connect(ui->cmdApply, &QPushButton::clicked, this, &frmPass::cmdApply_Click);
    WindowSize::fit(this, WindowSize::Kind::Fixed);
}

frmPass::~frmPass() = default;

bool frmPass::canOpen(const QString& installType, const QString& siteTable, QWidget* parent)
{
    if (installType == QLatin1String("Admin") || !siteTable.isEmpty())
        return true;
    Dialogs::message(parent,
                     QStringLiteral("Please select a site in the list first: the login and "
                                    "password that will be changed are that site's own."),
                     QString(), QMessageBox::Information);
    return false;
}

void frmPass::cmdAst_Click()
{
    txtPass->setEchoMode(txtPass->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                    : QLineEdit::Password);
}

void frmPass::cmdApply_Click()
{
    if (txtLogin->text().isEmpty() || txtPass->text().isEmpty()) {
        reject();
        return;
    }
    if (!withinLimits() || !store())
        return;
    Dialogs::message(this,
                     QStringLiteral("Program must be re-started for the new login to take effect."),
                     QString(), QMessageBox::Information);
    accept();
    emit restartRequired();
}

bool frmPass::withinLimits()
{
    for (auto [box, what] : {std::pair{txtLogin, "login"}, std::pair{txtPass, "password"}}) {
        if (box->text().size() > MaxLength) {
            Dialogs::message(this,
                             QStringLiteral("The %1 may be at most %2 characters long.")
                                 .arg(QLatin1String(what))
                                 .arg(MaxLength),
                             QString(), QMessageBox::Warning);
            box->setFocus();
            box->selectAll();
            return false;
        }
    }
    return true;
}

bool frmPass::store()
{
    try {
        // A site table made while no installation type was set gets its login fields first;
        // they and the login are kept together or not at all.
        Transaction work(m_data.database());
        if (m_admin)
            m_data.selectTable(QStringLiteral("System"));
        else
            SiteDatabase::addMissingLoginFields(m_data, m_siteTable);
        m_data.edit();
        m_data.setField(QStringLiteral("Login"), txtLogin->text());
        m_data.setField(m_admin ? QStringLiteral("Password") : QStringLiteral("Pass"),
                        txtPass->text());
        // One statement writes both fields, or neither.
        m_data.update();
        work.commit();
        return true;
    } catch (const EngineError& error) {
        m_data.cancelUpdate();
        Dialogs::message(
            this, QStringLiteral("The new login could not be saved.\n\n") + error.description(),
            QString(), QMessageBox::Critical);
        return false;
    }
}

void frmPass::showEvent(QShowEvent* event)
{
    WindowSize::centre(this);
    QDialog::showEvent(event);
}
