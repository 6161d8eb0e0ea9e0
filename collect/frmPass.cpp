#include "collect/frmPass.h"

#include "db/DataControl.h"
#include "db/SiteDatabase.h"
#include "ui/Dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// A site table's Login and Pass hold at most this many characters; the System pair keeps
// to the same limit, so that both installations accept the same logins.
constexpr int MaxLength = 150;
constexpr int BoxWidth = 280;

QLabel* labelFor(const QString& text, QLineEdit* box, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(box);
    return label;
}
} // namespace

frmPass::frmPass(DataControl& data, const QString& installType, const QString& siteTable,
                 const QString& siteName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_data(data), m_admin(installType == QLatin1String("Admin")), m_siteTable(siteTable)
{
    setObjectName(QStringLiteral("frmPass"));
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Change Login"));

    txtLogin = new QLineEdit(this);
    txtLogin->setObjectName(QStringLiteral("txtLogin"));
    txtLogin->setMinimumWidth(BoxWidth);
    txtPass = new QLineEdit(this);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* note = new QLabel(
        QStringLiteral("This is the login information needed to connect to your main admin page."),
        this);
    note->setObjectName(QStringLiteral("Label3"));
    note->setWordWrap(true);
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, Qt::darkRed);
    note->setPalette(notePalette);

    lblWarn = new QLabel(this);
    lblWarn->setObjectName(QStringLiteral("lblWarn"));
    QFont bold = lblWarn->font();
    bold.setBold(true);
    lblWarn->setFont(bold);
    lblWarn->setMargin(3);
    QPalette warnPalette = lblWarn->palette();
    warnPalette.setColor(QPalette::WindowText, Qt::white);
    // White text needs a dark ground to be read.
    warnPalette.setColor(QPalette::Window, Qt::darkRed);
    lblWarn->setPalette(warnPalette);
    // A missing installation type edits a site's own login like User, but names no site.
    if (installType == QLatin1String("User")) {
        lblWarn->setText(QStringLiteral("Editing: ") + siteName);
        lblWarn->setAutoFillBackground(true);
    }

    cmdAst = new QPushButton(QStringLiteral("Show/Hide \"*\""), this);
    cmdAst->setObjectName(QStringLiteral("cmdAst"));
    cmdAst->setAutoDefault(false);
    cmdApply = new QPushButton(QStringLiteral("Apply/Exit"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setDefault(true);
    connect(cmdAst, &QPushButton::clicked, this, &frmPass::cmdAst_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmPass::cmdApply_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAst);
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    auto* layout = new QVBoxLayout(this);
    auto* loginLabel = labelFor(QStringLiteral("Enter the new Login:"), txtLogin, this);
    loginLabel->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(loginLabel);
    layout->addWidget(txtLogin);
    auto* passLabel = labelFor(QStringLiteral("Enter the new Password:"), txtPass, this);
    passLabel->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(passLabel);
    layout->addWidget(txtPass);
    layout->addWidget(line);
    layout->addWidget(note);
    layout->addWidget(lblWarn);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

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
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
