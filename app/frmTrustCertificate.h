#pragma once

#include "net/CertificateProbe.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmTrustCertificate;
}

// Asks whether one server's certificate is to be trusted, showing it whole: server, subject,
// issuer, dates and the fingerprint to compare. No is the default answer.
class frmTrustCertificate : public QDialog
{
    Q_OBJECT

public:
    explicit frmTrustCertificate(const ServerCertificate& shown, QWidget* parent = nullptr);
    ~frmTrustCertificate() override;

    // Shows the certificate of the server at address and stores the pin when the user says
    // Yes; failures go to message boxes. True when a pin was stored.
    static bool ask(QWidget* parent, const QString& address);

private:
    std::unique_ptr<Ui::frmTrustCertificate> ui;
};
