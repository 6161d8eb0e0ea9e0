/*
 * Fetches a server's certificate, shows its details for the user to compare, and on Yes records
 * the server and fingerprint through CertificatePins. ask drives the sequence: the probe under a
 * wait cursor, then the dialog, then the pin write. Each failure ends it with a message box and
 * false.
 */
#include "app/frmTrustCertificate.h"

#include "net/CertificatePins.h"
#include "ui/Dialogs.h"
#include "ui_frmTrustCertificate.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>

namespace {
// As long as the command line waits for a slow appliance.
constexpr int ProbeSeconds = 30;
} // namespace

frmTrustCertificate::frmTrustCertificate(const ServerCertificate& shown, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmTrustCertificate>())
{
    ui->setupUi(this);
    ui->lblServer->setText(shown.server);
    ui->lblSubject->setText(shown.subject);
    ui->lblIssuer->setText(shown.issuer);
    ui->lblValidFrom->setText(CertificateProbe::dateText(shown.validFrom));
    ui->lblValidUntil->setText(CertificateProbe::dateText(shown.validUntil));
    ui->lblFingerprint->setText(shown.fingerprint);
    ui->lblFingerprint->setAccessibleName(QStringLiteral("SHA-256 fingerprint"));
    // Trusting is a decision, never the result of pressing Enter.
    QPushButton* yes = ui->buttonBox->button(QDialogButtonBox::Yes);
    QPushButton* no = ui->buttonBox->button(QDialogButtonBox::No);
    yes->setObjectName(QStringLiteral("cmdYes"));
    no->setObjectName(QStringLiteral("cmdNo"));
    // Yes loses auto default, so Enter does not press it even when it has focus; No is the default
    // and starts focused, so Enter answers No.
    yes->setAutoDefault(false);
    no->setDefault(true);
    no->setFocus();
}

frmTrustCertificate::~frmTrustCertificate() = default;

bool frmTrustCertificate::ask(QWidget* parent, const QString& address)
{
    ServerCertificate shown;
    try {
        const QUrl url = CertificateProbe::httpsUrl(address);
        // The cursor is set only after the URL is built, so an exception from httpsUrl leaves no
        // cursor to undo.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor whether fetch returns or throws, so the wait cursor never
        // outlives the probe.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        shown = CertificateProbe::fetch(url, ProbeSeconds);
    } catch (const HttpError& e) {
        Dialogs::message(
            parent, QStringLiteral("The certificate could not be read: %1").arg(e.description()),
            QString(), QMessageBox::Critical);
        return false;
    }
    frmTrustCertificate dialog(shown, parent);
    // Any answer but Yes, including closing the window, leaves the stored pins untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A pin that cannot be written is reported and counts as not trusted, so the caller sees the
    // same false as for a No.
    if (!CertificatePins::trust(shown.server, shown.fingerprint)) {
        Dialogs::message(parent,
                         QStringLiteral("The settings file cannot be written; the certificate of "
                                        "%1 is not trusted.")
                             .arg(shown.server),
                         QString(), QMessageBox::Critical);
        return false;
    }
    return true;
}
