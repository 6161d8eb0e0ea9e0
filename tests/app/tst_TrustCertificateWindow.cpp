// A user whose appliance serves its own certificate, on a real X server with its pointer:
// the check fails naming the fingerprint, the site's menu offers to trust the certificate,
// the dialog shows it and Yes lets the next check through. Against nginx on 127.0.0.1.
#include "ModalAnswerer.h"
#include "NginxServer.h"
#include "TestCertificates.h"
#include "TestSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "app/frmTrustCertificate.h"
#include "base/Clock.h"
#include "net/CertificatePins.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace TestSupport;

namespace {
// Builds the statistics page the server returns: Period Covered is day at midnight and Bytes
// Transferred is bytes, encoded as Latin-1. With "2001/04/30" and "4096", the test later expects a
// 4/30/2001 record and "4.00 KB" on the row.
QByteArray statsPage(const QString& day, const QString& bytes)
{
    return QStringLiteral("<html><body><table><tr>\n<td>Period Covered</td>\n<td>%1 00:00</td>\n"
                          "</tr><tr>\n<td>Bytes Transferred</td>\n<td>%2</td>\n"
                          "</tr></table></body></html>\n")
        .arg(day, bytes)
        .toLatin1();
}

// Exact text match, ampersand and ellipsis included; returns nullptr when the menu has no such
// action.
QAction* actionOf(QMenu* menu, const QString& caption)
{
    for (QAction* action : menu->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// The caption ends in the single character U+2026, not three dots, because actionOf compares text
// exactly.
const QString MenuCaption = QStringLiteral("Trust Site &Certificate\u2026");
} // namespace

class tst_TrustCertificateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trustFromTheSiteMenu();
    void unreadableCertificate_data();
    void unreadableCertificate();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_TrustCertificateWindow::initTestCase()
{
    // Checked first, before the sandbox is made or any setting changes.
    TARVO_REQUIRE_TOOL(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                       "xdotool");
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_TrustCertificateWindow::trustFromTheSiteMenu()
{
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeSelfSigned("appliance"));
    const QString fingerprint = certificates.opensslFingerprint("appliance");
    NginxServer web;
    // The page is served only with these credentials, and requestCount later counts the requests
    // for it.
    web.addPage(QStringLiteral("/site"), statsPage(QStringLiteral("2001/04/30"), "4096"),
                QStringLiteral("login1"), QStringLiteral("pass1"));
    web.setCertificate(certificates, "appliance");
    TARVO_START_NGINX(web);

    // The clock is set one day after the page's period, at 9:00.
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(9, 0)));
    TempDb t;
    t.addSite(1, "appliance", web.tlsUrl("/site"), true, true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* list = control<SiteListView>(w, "ListView1");
    QTreeWidgetItem* row = list->row(1);

    // A site that has not failed on its certificate: the item is there but cannot be chosen.
    const QPoint onRow = list->visualItemRect(row).center();
    // A left click at the row's centre first, then the pointerClick with 3 opens the menu that the
    // callback registered in between catches.
    QVERIFY(pointerClick(list->viewport(), onRow));
    QAction* item = nullptr;
    bool enabledBefore = true;
    whenMenuOpen([&](QMenu* menu) {
        item = actionOf(menu, MenuCaption);
        // enabledBefore is also true when the item is missing, so only an item that is present but
        // disabled passes the check below.
        enabledBefore = !item || item->isEnabled();
    });
    QVERIFY(pointerClick(list->viewport(), onRow, 3));
    // The click and the menu pass through the window system and the event loop, so these checks
    // wait with QTRY_ rather than testing once.
    QTRY_VERIFY(item);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(!enabledBefore);

    // Check Now: the row says why and names the fingerprint to compare.
    QVERIFY(pointerClick(control<QToolButton>(w, "cmdCheck"),
                         control<QToolButton>(w, "cmdCheck")->rect().center()));
    // The row must end with the fingerprint from opensslFingerprint, and the wait lasts up to 15
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        row->text(SiteListView::ColTransferred)
            .endsWith(QStringLiteral("(SHA-256 fingerprint %1)").arg(fingerprint)),
        15000);
    // Check Now being enabled again marks the end of the check run before the menu is opened.
    QTRY_VERIFY(control<QToolButton>(w, "cmdCheck")->isEnabled());

    // The site's menu, its item, the dialog, Yes: all with the pointer.
    QStringList shown;
    bool noIsDefault = false;
    // Registered before the menu opens, since the dialog appears as a modal from the menu item.
    // The callback reads the four labels and records three things at once: that No is the default,
    // that the fingerprint can be selected with the mouse, and that its label is wide enough for
    // the fingerprint in one line. Then it clicks Yes.
    answerNextModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<frmTrustCertificate*>(modal);
            // If the modal is not the trust dialog, nothing is recorded and the comparisons of
            // shown and noIsDefault below fail.
            if (!dialog || !QTest::qWaitForWindowExposed(dialog))
                return;
            for (const char* name : {"lblServer", "lblSubject", "lblIssuer", "lblFingerprint"})
                shown << dialog->findChild<QLabel*>(QLatin1String(name))->text();
            auto* fingerprintLabel = dialog->findChild<QLabel*>(QStringLiteral("lblFingerprint"));
            noIsDefault =
                dialog->findChild<QPushButton*>(QStringLiteral("cmdNo"))->isDefault() &&
                fingerprintLabel->textInteractionFlags().testFlag(Qt::TextSelectableByMouse) &&
                fingerprintLabel->width() >=
                    fingerprintLabel->fontMetrics().horizontalAdvance(fingerprint);
            auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("cmdYes"));
            pointerClick(yes, yes->rect().center());
        },
        20000);
    QVERIFY(pointerClick(list->viewport(), onRow));
    // Only an enabled item is clicked, at the centre of its geometry in the menu; otherwise the
    // pin wait below times out.
    whenMenuOpen([](QMenu* menu) {
        QAction* item = actionOf(menu, MenuCaption);
        if (item && item->isEnabled())
            pointerClick(menu, menu->actionGeometry(item).center());
    });
    QVERIFY(pointerClick(list->viewport(), onRow, 3));
    // The pin is keyed by the server's https root address, and after Yes it must equal the
    // fingerprint.
    const QString server = CertificatePins::serverKey(QUrl(web.tlsUrl("/")));
    QTRY_COMPARE_WITH_TIMEOUT(CertificatePins::pin(server), fingerprint, 20000);
    // Subject and issuer are the same string because the certificate is self-signed.
    QCOMPARE(shown, QStringList({server, "CN=127.0.0.1, O=Appliance", "CN=127.0.0.1, O=Appliance",
                                 fingerprint}));
    QVERIFY(noIsDefault);
    // No request has reached /site yet, so neither the failed check nor the dialog fetched the
    // page.
    QCOMPARE(web.requestCount("/site"), 0);

    // The next check stores the day.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(pointerClick(control<QToolButton>(w, "cmdCheck"),
                         control<QToolButton>(w, "cmdCheck")->rect().center()));
    // The 4096 bytes from the page show as 4.00 KB once the pinned certificate lets the request
    // through.
    QTRY_COMPARE_WITH_TIMEOUT(row->text(SiteListView::ColTransferred), QStringLiteral("4.00 KB"),
                              15000);
    t.data().selectTable(QStringLiteral("Site1"));
    // noMatch being false proves that the page's day was stored as a record.
    t.data().findFirst(QStringLiteral("Date = #4/30/2001#"));
    QVERIFY(!t.data().noMatch());
    // The test set the clock itself and the class has no cleanup slot, so the clock is reset here.
    Clock::reset();
}

void tst_TrustCertificateWindow::unreadableCertificate_data()
{
    QTest::addColumn<QString>("address"); // "plain": nginx's http port spoken to as https
    QTest::addColumn<QString>("says");
    QTest::newRow("not https") << "http://127.0.0.1/stats"
                               << "Only an https address has a certificate";
    QTest::newRow("not TLS") << "plain"
                             << "does not answer with a secure connection";
    QTest::newRow("no address") << "https://"
                                << "Invalid address";
}

void tst_TrustCertificateWindow::unreadableCertificate()
{
    QFETCH(QString, address);
    QFETCH(QString, says);
    NginxServer web;
    web.addPage(QStringLiteral("/stats"), "page");
    // Only the plain case needs a running server: its http address becomes https, so the
    // connection meets a port that does not speak TLS.
    if (address == QLatin1String("plain")) {
        TARVO_START_NGINX(web);
        address = web.url("/stats").replace(QLatin1String("http:"), QLatin1String("https:"));
    }
    Dialogs::clear();
    // The single queued Ok answers the one message expected, and ask must then return false.
    Dialogs::queueAnswer(QMessageBox::Ok);
    QVERIFY(!frmTrustCertificate::ask(nullptr, address));
    QCOMPARE(Dialogs::asked().size(), 1);
    QVERIFY2(Dialogs::asked().constFirst().startsWith(
                 QLatin1String("|The certificate could not be read: ")) &&
                 Dialogs::asked().constFirst().contains(says),
             qPrintable(Dialogs::asked().constFirst()));
    // After the failure, no pin may be stored for the address's server key.
    QCOMPARE(CertificatePins::pin(CertificatePins::serverKey(QUrl(address))), QString());
}

QTEST_MAIN(tst_TrustCertificateWindow)
#include "tst_TrustCertificateWindow.moc"
