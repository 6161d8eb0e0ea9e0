/*
 * Implements the add-site dialog that both installations share, and the Admin form built on it. A
 * form's constructor builds its generated UI; takeCommonControls then copies the shared widget
 * pointers and calls setUpCommonControls, which wires the buttons and installs the Enter filter on
 * every child. OK runs the subclass's own check, then the length and address checks, and builds
 * the site before accepting. done clears the site for any other result.
 */
#include "app/frmAddSite.h"

#include "app/NewSite.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"
#include "ui_frmAddSite.h"

#include <QKeyEvent>
#include <QStyle>

namespace {
// Return on the main keyboard and Enter on the keypad are both taken.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

// These flags give a title bar, a system menu and a close box, but no minimise or maximise button.
AddSiteDialog::AddSiteDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
}

void AddSiteDialog::setUpCommonControls()
{
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Label1->setBuddy(txtName);
    Label2->setBuddy(txtURL);
    Label3->setBuddy(txtIndiv);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOK, &QPushButton::clicked, this, &AddSiteDialog::cmdOK_Click);

    // The dialog sees every key before its controls do.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    WindowSize::fit(this, WindowSize::Kind::Fixed);
}

bool AddSiteDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        // Taken here, so that it cannot also press the focused button (Cancel, say) or the
        // default button a second time.
        cmdOK_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AddSiteDialog::cmdOK_Click()
{
    // With the name or the address empty, OK still closes the dialog as accepted but does not set
    // m_site.
    if (!txtName->text().isEmpty() && !txtURL->text().isEmpty()) {
        // The subclass's boxes are checked before the lengths, so its message comes first.
        if (!ownBoxesComplete() || !withinLimits())
            return;
        NewSite::Site site;
        site.name = txtName->text();
        site.indiv = txtIndiv->text();
        site.url = NewSite::withScheme(txtURL->text());
        takeOwnResults(site);
        m_site = site;
    }
    accept();
}

bool AddSiteDialog::withinLimits()
{
    // Checked in the order the boxes stand: name, address, the subclass's boxes, then the admin
    // page; the first box that is too long gets the message and the focus.
    QList<TextLimit> limits{
        {txtName, txtName->text(),
         QStringLiteral("The site name may be at most %1 characters long.")},
        {txtURL, NewSite::withScheme(txtURL->text()),
         QStringLiteral("The address of the statistics page may be at most %1 characters long, "
                        "\"http://\" included.")},
    };
    limits += ownLimits();
    limits << TextLimit{txtIndiv, txtIndiv->text(),
                        QStringLiteral("The address of the site's own admin page may be at most "
                                       "%1 characters long.")};
    for (const TextLimit& limit : limits) {
        if (!NewSite::fits(limit.value)) {
            Dialogs::message(this, limit.message.arg(NewSite::MaxTextLength), QString(),
                             QMessageBox::Warning);
            limit.box->setFocus();
            limit.box->selectAll();
            return false;
        }
    }
    // A check run fetches only http and https pages; anything else would fail every day.
    if (!NewSite::isWebAddress(NewSite::withScheme(txtURL->text()))) {
        Dialogs::message(this,
                         QStringLiteral("The address of the statistics page must be an http or "
                                        "https address with a server name."),
                         QString(), QMessageBox::Warning);
        txtURL->setFocus();
        txtURL->selectAll();
        return false;
    }
    return true;
}

void AddSiteDialog::done(int result)
{
    // Only a completed OK hands a site back; Cancel, Escape and the close box add nothing,
    // even when both boxes hold text.
    if (result != Accepted)
        m_site = NewSite::Site();
    QDialog::done(result);
}

void AddSiteDialog::showEvent(QShowEvent* event)
{
    // Centred each time it is shown, before the base class shows it.
    WindowSize::centre(this);
    QDialog::showEvent(event);
}

frmAddSite::frmAddSite(QWidget* parent)
    : AddSiteDialog(parent), ui(std::make_unique<Ui::frmAddSite>())
{
    ui->setupUi(this);
    // Last, once setupUi has made the controls the pointers are taken from.
    takeCommonControls(*ui);
}

frmAddSite::~frmAddSite() = default;
