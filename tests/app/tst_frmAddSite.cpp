/*
 * Drives the two add-site dialogs through real clicks and key presses, and checks the site each
 * hands back, the messages it raises and its layout. Each case opens a fresh dialog through open,
 * fills its boxes by object name with fill, and reads the result from site(), which stays empty
 * unless the dialog accepted. Messages go through Dialogs: init clears it so that asked() lists
 * only the current case's questions, and queueAnswer supplies the answer before the click that
 * raises one. The data-driven cases run once per dialog kind, and frmAddSite2 adds login and
 * password boxes and a mask toggle.
 */
#include "app/NewSite.h"
#include "app/frmAddSite.h"
#include "app/frmAddSite2.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

// Which dialog a case runs in: 1 for frmAddSite, 2 for frmAddSite2.
using Kind = int;

class tst_frmAddSite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void withScheme_data();
    void withScheme();
    void okHandsBackTheSite_data();
    void okHandsBackTheSite();
    void nothingHandedBack_data();
    void nothingHandedBack();
    void enterOnCancelRunsOK_data();
    void enterOnCancelRunsOK();
    void missingLogin_data();
    void missingLogin();
    void tooLong_data();
    void tooLong();
    void passwordMaskToggles();
    void tabOrder_data();
    void tabOrder();
    void windowLook_data();
    void windowLook();

private:
    static std::unique_ptr<AddSiteDialog> open(Kind kind);
    static QLineEdit* box(QWidget* dialog, const char* name);
    static void fill(QWidget* dialog, const QString& name, const QString& url,
                     const QString& indiv = QString(), const QString& login = QStringLiteral("me"),
                     const QString& pass = QStringLiteral("secret"));
};

// Shows the dialog and waits for it to become the active window, because the key presses and focus
// checks below go to whatever widget holds focus; a dialog that never becomes active is only
// warned about, and the case carries on.
std::unique_ptr<AddSiteDialog> tst_frmAddSite::open(Kind kind)
{
    std::unique_ptr<AddSiteDialog> dialog;
    if (kind == 1)
        dialog = std::make_unique<frmAddSite>();
    else
        dialog = std::make_unique<frmAddSite2>();
    dialog->show();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qWarning("the dialog did not become active");
    return dialog;
}

QLineEdit* tst_frmAddSite::box(QWidget* dialog, const char* name)
{
    // qFatal ends the whole run rather than one case, since every later step would use the missing
    // box.
    auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
    if (!edit)
        qFatal("no box %s", name);
    return edit;
}

void tst_frmAddSite::fill(QWidget* dialog, const QString& name, const QString& url,
                          const QString& indiv, const QString& login, const QString& pass)
{
    box(dialog, "txtName")->setText(name);
    box(dialog, "txtURL")->setText(url);
    box(dialog, "txtIndiv")->setText(indiv);
    // Only frmAddSite2 has login and password boxes, so they are filled only when found; the
    // defaults "me" and "secret" let that dialog pass its missing-login check in cases that are
    // not about it.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("txtLogin")))
        edit->setText(login);
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("txtPass")))
        edit->setText(pass);
}

void tst_frmAddSite::init()
{
    // Clears what Dialogs recorded, so asked() in each case starts empty.
    Dialogs::clear();
}

void tst_frmAddSite::withScheme_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("http") << "http://raq.example/stats"
                          << "http://raq.example/stats";
    QTest::newRow("https") << "https://raq.example/s"
                           << "https://raq.example/s";
    QTest::newRow("HTTP") << "HTTP://RAQ.EXAMPLE/S"
                          << "HTTP://RAQ.EXAMPLE/S";
    QTest::newRow("Http") << "Http://raq.example/s"
                          << "http://Http://raq.example/s";
    QTest::newRow("no scheme") << "www.x/stats"
                               << "http://www.x/stats";
    QTest::newRow("ftp") << "ftp://x/"
                         << "http://ftp://x/";
}

void tst_frmAddSite::withScheme()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(NewSite::withScheme(typed), stored);
}

void tst_frmAddSite::okHandsBackTheSite_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("indiv");
    QTest::addColumn<QString>("storedUrl");
    for (Kind kind : {1, 2}) {
        const QByteArray k = "frmAddSite" + (kind == 2 ? QByteArray("2") : QByteArray());
        QTest::newRow(k + " http") << kind << "http://raq.example/stats"
                                   << "http://raq.example/"
                                   << "http://raq.example/stats";
        QTest::newRow(k + " HTTP") << kind << "HTTP://RAQ/S"
                                   << ""
                                   << "HTTP://RAQ/S";
        QTest::newRow(k + " Http") << kind << "Http://raq/s"
                                   << ""
                                   << "http://Http://raq/s";
        QTest::newRow(k + " no scheme") << kind << "www.x/stats"
                                        << ""
                                        << "http://www.x/stats";
        QTest::newRow(k + " 150 long") << kind << "http://" + QString(143, 'a') << ""
                                       << "http://" + QString(143, 'a');
    }
}

void tst_frmAddSite::okHandsBackTheSite()
{
    QFETCH(Kind, kind);
    QFETCH(QString, url);
    QFETCH(QString, indiv);
    QFETCH(QString, storedUrl);
    auto dialog = open(kind);
    fill(dialog.get(), QStringLiteral("raq one"), url, indiv);
    // A mouse click on cmdOK, so the checks and the accept run as they do for a user.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->site().name, QStringLiteral("raq one"));
    QCOMPARE(dialog->site().url, storedUrl);
    QCOMPARE(dialog->site().indiv, indiv);
    // frmAddSite has no login or password boxes, so its site leaves both empty even though fill
    // passed "me" and "secret".
    QCOMPARE(dialog->site().login, kind == 2 ? QStringLiteral("me") : QString());
    QCOMPARE(dialog->site().password, kind == 2 ? QStringLiteral("secret") : QString());
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_frmAddSite::nothingHandedBack_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("how");
    for (Kind kind : {1, 2}) {
        const QByteArray k = "frmAddSite" + (kind == 2 ? QByteArray("2") : QByteArray());
        // Each row ends with how the dialog is left: OK, Return in a box, Cancel, the close box,
        // or Escape.
        QTest::newRow(k + " empty name") << kind << ""
                                         << "http://x/"
                                         << "ok";
        QTest::newRow(k + " empty address") << kind << "x"
                                            << ""
                                            << "ok";
        QTest::newRow(k + " Enter, both empty") << kind << ""
                                                << ""
                                                << "enter";
        QTest::newRow(k + " Cancel with text") << kind << "x"
                                               << "http://x/"
                                               << "cancel";
        QTest::newRow(k + " close box with text") << kind << "x"
                                                  << "http://x/"
                                                  << "close";
        QTest::newRow(k + " Escape with text") << kind << "x"
                                               << "http://x/"
                                               << "escape";
    }
}

void tst_frmAddSite::nothingHandedBack()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, how);
    auto dialog = open(kind);
    // The admin page box is filled in every row, so an empty indiv shows that nothing typed is
    // kept, not only the name and address.
    fill(dialog.get(), name, url, QStringLiteral("http://x/admin"));
    // The "close" row takes the last branch, where close() must report that the close event was
    // accepted.
    if (how == QLatin1String("ok"))
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(box(dialog.get(), "txtIndiv"), Qt::Key_Return);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(box(dialog.get(), "txtName"), Qt::Key_Escape);
    else
        QVERIFY(dialog->close());
    // Every way out, OK with the name or the address empty included, hides the dialog without a
    // site.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->site().name, QString());
    QCOMPARE(dialog->site().url, QString());
    QCOMPARE(dialog->site().indiv, QString());
    // Closing without a site asks nothing, not even for a missing login.
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_frmAddSite::enterOnCancelRunsOK_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("key");
    QTest::newRow("frmAddSite Return") << 1 << int(Qt::Key_Return);
    QTest::newRow("frmAddSite keypad Enter") << 1 << int(Qt::Key_Enter);
    QTest::newRow("frmAddSite2 Return") << 2 << int(Qt::Key_Return);
}

void tst_frmAddSite::enterOnCancelRunsOK()
{
    QFETCH(Kind, kind);
    QFETCH(int, key);
    auto dialog = open(kind);
    fill(dialog.get(), QStringLiteral("site"), QStringLiteral("raq/stats"));
    auto* cancel = dialog->findChild<QPushButton*>("cmdCancel");
    // Focus is checked first, so a key press that reached another widget cannot pass the case.
    cancel->setFocus();
    QVERIFY(cancel->hasFocus());
    QTest::keyClick(cancel, Qt::Key(key));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->site().name, QStringLiteral("site"));
    QCOMPARE(dialog->site().url, QStringLiteral("http://raq/stats"));
}

void tst_frmAddSite::missingLogin_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("pass");
    QTest::newRow("no login") << ""
                              << "secret";
    QTest::newRow("no password") << "me"
                                 << "";
    QTest::newRow("neither") << ""
                             << "";
}

void tst_frmAddSite::missingLogin()
{
    QFETCH(QString, login);
    QFETCH(QString, pass);
    // Only frmAddSite2 has login and password boxes.
    auto dialog = open(2);
    fill(dialog.get(), QStringLiteral("site"), QStringLiteral("http://raq/"), QString(), login,
         pass);
    // Focus starts on the admin page box, so focus on txtLogin afterwards can only come from the
    // dialog moving it there.
    box(dialog.get(), "txtIndiv")->setFocus();
    // Queued before the click, because the message is raised inside it and needs an answer at
    // once.
    Dialogs::queueAnswer(QMessageBox::Ok);
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    // Each entry in asked() reads as a title, a bar and the text; this message has an empty title.
    QCOMPARE(Dialogs::asked(), QStringList{"|Missing thelogin information."});
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->focusWidget(), box(dialog.get(), "txtLogin"));
    QCOMPARE(dialog->site().name, QString());
    QCOMPARE(dialog->site().login, QString());

    // Completing the login lets the same dialog hand the site back.
    box(dialog.get(), "txtLogin")->setText(QStringLiteral("me"));
    box(dialog.get(), "txtPass")->setText(QStringLiteral("secret"));
    // Return in the login box runs OK again; asked() still holding one entry shows that this
    // second attempt raised no message.
    QTest::keyClick(box(dialog.get(), "txtLogin"), Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->site().name, QStringLiteral("site"));
    QCOMPARE(dialog->site().login, QStringLiteral("me"));
    QCOMPARE(dialog->site().password, QStringLiteral("secret"));
    QCOMPARE(Dialogs::asked().size(), 1);
}

void tst_frmAddSite::tooLong_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("boxName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // 151 characters, one past the limit of 150 that each box allows.
    const QString long151(151, 'x');
    for (Kind kind : {1, 2}) {
        const QByteArray k = "frmAddSite" + (kind == 2 ? QByteArray("2") : QByteArray());
        QTest::newRow(k + " name") << kind << QByteArray("txtName") << long151
                                   << "|The site name may be at most 150 characters long.";
        QTest::newRow(k + " address") << kind << QByteArray("txtURL") << "http://" + long151
                                      << "|The address of the statistics page may be at most "
                                         "150 characters long, \"http://\" included.";
        // 147 typed characters become 154 once "http://" is put in front.
        QTest::newRow(k + " address without scheme")
            << kind << QByteArray("txtURL") << QString(147, 'w')
            << "|The address of the statistics page may be at most 150 characters long, "
               "\"http://\" included.";
        // Refused as well: an address a check run could never fetch.
        for (const char* noServer : {"http:///stats", "HTTPS://:81/s", "httpraq/s"})
            QTest::newRow(k + " no server " + noServer)
                << kind << QByteArray("txtURL") << QString(noServer)
                << "|The address of the statistics page must be an http or https address with a "
                   "server name.";
        QTest::newRow(k + " admin page")
            << kind << QByteArray("txtIndiv") << long151
            << "|The address of the site's own admin page may be at most 150 characters long.";
    }
    // Outside the loop, because only frmAddSite2 has these boxes.
    QTest::newRow("frmAddSite2 login") << 2 << QByteArray("txtLogin") << long151
                                       << "|The login may be at most 150 characters long.";
    QTest::newRow("frmAddSite2 password") << 2 << QByteArray("txtPass") << long151
                                          << "|The password may be at most 150 characters long.";
}

void tst_frmAddSite::tooLong()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, boxName);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto dialog = open(kind);
    // Every other box gets a valid value, so the one box changed next is the only reason for the
    // message.
    fill(dialog.get(), QStringLiteral("site"), QStringLiteral("http://raq/"));
    box(dialog.get(), boxName.constData())->setText(text);
    Dialogs::queueAnswer(QMessageBox::Ok);
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    QCOMPARE(Dialogs::asked(), QStringList{message});
    QVERIFY(dialog->isVisible());
    // The dialog stays open and moves focus to the box at fault, so the user can correct it in
    // place.
    QCOMPARE(dialog->focusWidget(), box(dialog.get(), boxName.constData()));
    QCOMPARE(dialog->site().name, QString());
    QCOMPARE(dialog->site().url, QString());
    QCOMPARE(dialog->site().login, QString());
}

void tst_frmAddSite::passwordMaskToggles()
{
    auto dialog = open(2);
    QLineEdit* pass = box(dialog.get(), "txtPass");
    auto* toggle = dialog->findChild<QToolButton*>(QStringLiteral("cmdAst"));
    QVERIFY(toggle);
    QCOMPARE(toggle->accessibleName(), QStringLiteral("Show/Hide \"*\""));
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    // The toggle works by mouse and by Space when focused, switching txtPass between hidden and
    // plain echo each time.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(pass->echoMode(), QLineEdit::Normal);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
}

void tst_frmAddSite::tabOrder_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("frmAddSite") << 1 << QStringList{"txtName",   "txtURL", "txtIndiv",
                                                    "cmdCancel", "cmdOK",  "txtName"};
    QTest::newRow("frmAddSite2") << 2 << QStringList{"txtName",   "txtURL", "txtLogin",
                                                     "txtPass",   "cmdAst", "txtIndiv",
                                                     "cmdCancel", "cmdOK",  "txtName"};
}

void tst_frmAddSite::tabOrder()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, order);
    auto dialog = open(kind);
    box(dialog.get(), "txtName")->setFocus();
    // The last name repeats the first, so the order must wrap from OK back to the name box; with n
    // names, n - 1 Tab presses are made, 5 for frmAddSite.
    QStringList seen{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        // Each Tab goes to whatever holds focus now, as a user's key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, order);
}

void tst_frmAddSite::windowLook_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("labels");
    // Fixed sizes in pixels: frmAddSite2 is 47 pixels taller and has two more labels.
    QTest::newRow("frmAddSite") << 1 << QSize(459, 261) << 3;
    QTest::newRow("frmAddSite2") << 2 << QSize(459, 308) << 5;
}

void tst_frmAddSite::windowLook()
{
    QFETCH(Kind, kind);
    QFETCH(QSize, size);
    QFETCH(int, labels);
    auto dialog = open(kind);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add A Site To The Database"));
    QCOMPARE(dialog->size(), size);
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(
        !(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Every label's whole text fits its fixed place, whatever the desktop's font.
    const QList<QLabel*> found = dialog->findChildren<QLabel*>();
    QCOMPARE(found.size(), labels);
    // heightForWidth gives the height the label's wrapped text needs at its current width; more
    // than the label's own height would cut text off.
    for (const QLabel* label : found)
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(label->objectName()));
}

// QTEST_MAIN creates a QApplication, which the dialogs' widgets need.
QTEST_MAIN(tst_frmAddSite)
#include "tst_frmAddSite.moc"
