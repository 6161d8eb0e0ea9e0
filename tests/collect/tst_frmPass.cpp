/*
 * Drives the password dialog frmPass through its widgets: it types into txtLogin and txtPass,
 * clicks cmdApply and reads back what landed in the System table or in the selected site table.
 * Dialogs records every message box shown and answers each from a queue, so a test queues an Ok
 * before any apply that should show a message, and init clears that record between tests. An Admin
 * installation writes Login and Password of System; any other installation type writes Login and
 * Pass of the site table passed in. A complete save shows the restart message, emits
 * restartRequired once and closes the dialog; a refused one leaves the dialog open and stores
 * nothing.
 */
#include "TestSupport.h"

#include "collect/frmPass.h"
#include "db/SiteDatabase.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace TestSupport;

class tst_frmPass : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void adminStoresSystemLogin();
    void userStoresOnlyTheSelectedSite_data();
    void userStoresOnlyTheSelectedSite();
    void incompleteStoresNothing_data();
    void incompleteStoresNothing();
    void cmdAstTwiceMasksAgain();
    void noSiteSelected_data();
    void noSiteSelected();
    void tooLong_data();
    void tooLong();
    void databaseFailureStoresNothing();

private:
    static QLineEdit* box(QWidget* dialog, const char* name);
    static void type(frmPass& dialog, const QString& login, const QString& pass);
    static void apply(frmPass& dialog);
    static QString field(TempDb& t, const QString& table, const QString& name);
};

QLineEdit* tst_frmPass::box(QWidget* dialog, const char* name)
{
    // A missing child stops the whole run, since every later step would use the pointer.
    auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
    if (!edit)
        qFatal("no box %s", name);
    return edit;
}

void tst_frmPass::type(frmPass& dialog, const QString& login, const QString& pass)
{
    dialog.show();
    QTest::keyClicks(box(&dialog, "txtLogin"), login);
    QTest::keyClicks(box(&dialog, "txtPass"), pass);
}

void tst_frmPass::apply(frmPass& dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdApply")), Qt::LeftButton);
}

QString tst_frmPass::field(TempDb& t, const QString& table, const QString& name)
{
    // Selecting a table puts the cursor on its first record, which in a site table is the site
    // record holding Login and Pass, and in System is its only record.
    t.data().selectTable(table);
    return t.data().field(name).toString();
}

void tst_frmPass::init()
{
    // Recorded messages and queued answers would otherwise carry over from the previous test.
    Dialogs::clear();
}

void tst_frmPass::adminStoresSystemLogin()
{
    TempDb t;
    t.addSite(1, "one", "http://raq/1", true);
    frmPass dialog(t.data(), "Admin", QString(), QString());
    QCOMPARE(dialog.windowTitle(), QString());
    QCOMPARE(dialog.findChild<QLabel*>("lblWarn")->text(), QString());
    QSignalSpy restart(&dialog, &frmPass::restartRequired);
    // The restart message comes before the main window is asked to close.
    QStringList askedAtRestart;
    connect(&dialog, &frmPass::restartRequired, this,
            [&askedAtRestart]() { askedAtRestart = Dialogs::asked(); });

    type(dialog, "admin", "s3cret");
    Dialogs::queueAnswer(QMessageBox::Ok);
    apply(dialog);

    // Admin writes to System, whose password field is Password, not Pass as in a site table.
    QCOMPARE(field(t, "System", "Login"), QStringLiteral("admin"));
    QCOMPARE(field(t, "System", "Password"), QStringLiteral("s3cret"));
    QCOMPARE(askedAtRestart,
             QStringList{"|Program must be re-started for the new login to take effect."});
    QCOMPARE(restart.count(), 1);
    // A successful apply both hides the dialog and accepts it.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_frmPass::userStoresOnlyTheSelectedSite_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("label");
    QTest::newRow("User") << "User"
                          << "Editing: site 2";
    // A missing installation type acts as User but names no site.
    QTest::newRow("missing") << ""
                             << "";
    // Lowercase "user" is not the word User: like a missing type, it still saves to the selected
    // site but leaves the label empty.
    QTest::newRow("unknown word") << "user"
                                  << "";
}

void tst_frmPass::userStoresOnlyTheSelectedSite()
{
    QFETCH(QString, installType);
    QFETCH(QString, label);
    TempDb t;
    // TempDb fills each site's login fields as login1/pass1 and so on, so the untouched sites can
    // be checked afterwards.
    for (int n : {1, 2, 3})
        t.addSite(n, QStringLiteral("site %1").arg(n), "http://raq/", true, true);
    // Site2 is the table to edit, and "site 2" is the name shown in the label.
    frmPass dialog(t.data(), installType, "Site2", "site 2");
    QSignalSpy restart(&dialog, &frmPass::restartRequired);
    QCOMPARE(dialog.findChild<QLabel*>("lblWarn")->text(), label);
    // The stored values are never shown.
    QCOMPARE(box(&dialog, "txtLogin")->text(), QString());
    QCOMPARE(box(&dialog, "txtPass")->text(), QString());

    type(dialog, "owner2", "pw2");
    Dialogs::queueAnswer(QMessageBox::Ok);
    apply(dialog);

    QCOMPARE(field(t, "Site2", "Login"), QStringLiteral("owner2"));
    QCOMPARE(field(t, "Site2", "Pass"), QStringLiteral("pw2"));
    // SiteName keeps its value, so only the two login fields of the site record change.
    QCOMPARE(field(t, "Site2", "SiteName"), QStringLiteral("site 2"));
    for (int n : {1, 3}) {
        QCOMPARE(field(t, SiteDatabase::siteTableName(n), "Login"),
                 QStringLiteral("login%1").arg(n));
        QCOMPARE(field(t, SiteDatabase::siteTableName(n), "Pass"), QStringLiteral("pass%1").arg(n));
    }
    // System keeps its Blank values, because a non-Admin type never writes to it.
    QCOMPARE(field(t, "System", "Login"), QStringLiteral("Blank"));
    QCOMPARE(field(t, "System", "Password"), QStringLiteral("Blank"));
    QCOMPARE(restart.count(), 1);
}

void tst_frmPass::incompleteStoresNothing_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("pass");
    // Each of the two types gets three rows, and in each row at least one box is empty.
    for (const char* type : {"Admin", "User"}) {
        QTest::addRow("%s only login", type) << type << "newlogin"
                                             << "";
        QTest::addRow("%s only password", type) << type << ""
                                                << "newpass";
        QTest::addRow("%s neither", type) << type << ""
                                          << "";
    }
}

void tst_frmPass::incompleteStoresNothing()
{
    QFETCH(QString, installType);
    QFETCH(QString, login);
    QFETCH(QString, pass);
    TempDb t;
    t.addSite(1, "one", "http://raq/1", true, true);
    frmPass dialog(t.data(), installType, "Site1", "one");
    QSignalSpy restart(&dialog, &frmPass::restartRequired);
    type(dialog, login, pass);
    // No answer is queued, as no message is expected.
    apply(dialog);

    // An incomplete entry still closes the dialog, but shows no message, emits no signal and
    // leaves both stored pairs unchanged.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(restart.count(), 0);
    QVERIFY(Dialogs::asked().isEmpty());
    QCOMPARE(field(t, "System", "Login"), QStringLiteral("Blank"));
    QCOMPARE(field(t, "System", "Password"), QStringLiteral("Blank"));
    QCOMPARE(field(t, "Site1", "Login"), QStringLiteral("login1"));
    QCOMPARE(field(t, "Site1", "Pass"), QStringLiteral("pass1"));
}

void tst_frmPass::cmdAstTwiceMasksAgain()
{
    TempDb t;
    frmPass dialog(t.data(), "Admin", QString(), QString());
    dialog.show();
    QLineEdit* pass = box(&dialog, "txtPass");
    auto* cmdAst = dialog.findChild<QPushButton*>("cmdAst");
    QCOMPARE(cmdAst->text(), QStringLiteral("Show/Hide \"*\""));
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    // The mask character comes from the style, so the test asks the box's own style for it.
    QCOMPARE(pass->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pass),
             int('*'));
    QTest::mouseClick(cmdAst, Qt::LeftButton);
    QCOMPARE(pass->echoMode(), QLineEdit::Normal);
    // A second click brings the mask back.
    QTest::mouseClick(cmdAst, Qt::LeftButton);
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    // Toggling the mask never closes the dialog.
    QVERIFY(dialog.isVisible());
}

void tst_frmPass::noSiteSelected_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("opens");
    QTest::newRow("User without a site") << "User"
                                         << "" << false;
    QTest::newRow("missing type without a site") << ""
                                                 << "" << false;
    QTest::newRow("User with a site") << "User"
                                      << "Site1" << true;
    QTest::newRow("Admin needs no site") << "Admin"
                                         << "" << true;
}

void tst_frmPass::noSiteSelected()
{
    QFETCH(QString, installType);
    QFETCH(QString, table);
    QFETCH(bool, opens);
    // The answer is queued in every row; a row that opens shows no message, so its answer goes
    // unused.
    Dialogs::queueAnswer(QMessageBox::Ok);
    // canOpen is static and is called before any dialog exists; a missing type is refused like
    // User when no table is selected, while Admin needs no table.
    QCOMPARE(frmPass::canOpen(installType, table, nullptr), opens);
    if (opens)
        QVERIFY(Dialogs::asked().isEmpty());
    else
        QCOMPARE(Dialogs::asked(),
                 QStringList{"|Please select a site in the list first: the login and password "
                             "that will be changed are that site's own."});
}

void tst_frmPass::tooLong_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("message");
    // One character over the limit of 150 named in the messages.
    const QString long151(151, 'x');
    for (const char* type : {"Admin", "User"}) {
        QTest::addRow("%s login", type) << type << long151 << "pw"
                                        << "|The login may be at most 150 characters long.";
        QTest::addRow("%s password", type)
            << type << "me" << long151 << "|The password may be at most 150 characters long.";
    }
}

void tst_frmPass::tooLong()
{
    QFETCH(QString, installType);
    QFETCH(QString, login);
    QFETCH(QString, pass);
    QFETCH(QString, message);
    TempDb t;
    t.addSite(1, "one", "http://raq/1", true, true);
    frmPass dialog(t.data(), installType, "Site1", "one");
    QSignalSpy restart(&dialog, &frmPass::restartRequired);
    dialog.show();
    box(&dialog, "txtLogin")->setText(login);
    box(&dialog, "txtPass")->setText(pass);
    Dialogs::queueAnswer(QMessageBox::Ok);
    apply(dialog);

    // Exactly one message names the box that is too long; the dialog stays open for correction and
    // nothing is written.
    QCOMPARE(Dialogs::asked(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(restart.count(), 0);
    QCOMPARE(field(t, "System", "Login"), QStringLiteral("Blank"));
    QCOMPARE(field(t, "Site1", "Login"), QStringLiteral("login1"));

    // The longest login a site table holds is taken.
    box(&dialog, "txtLogin")->setText(QString(150, 'l'));
    box(&dialog, "txtPass")->setText(QString(150, 'p'));
    // A second Ok is queued for the restart message that the accepted save shows.
    Dialogs::queueAnswer(QMessageBox::Ok);
    apply(dialog);
    QCOMPARE(restart.count(), 1);
    // Admin stores in System, every other type in the selected site table.
    const QString table = installType == QLatin1String("Admin") ? "System" : "Site1";
    QCOMPARE(field(t, table, "Login"), QString(150, 'l'));
}

void tst_frmPass::databaseFailureStoresNothing()
{
    // A site table from before its installation kept logins: it has Login but no Pass.
    TempDb t;
    // siteTableFields(false) is the layout without login fields, so adding Login alone gives the
    // older shape.
    QList<FieldDef> fields = SiteDatabase::siteTableFields(false);
    fields.insert(2, FieldDef{"Login", FieldType::Text, 150, false});
    t.db().createTable("Site1", fields);
    t.data().selectTable("Site1");
    t.data().addNew();
    t.data().setField("SiteName", "one");
    t.data().setField("URL", "http://raq/1");
    t.data().setField("Login", "old");
    t.data().update();

    // The missing field would be added with the login; the database refuses every write.
    t.db().exec(QStringLiteral("PRAGMA query_only = 1"));
    frmPass dialog(t.data(), "User", "Site1", "one");
    QSignalSpy restart(&dialog, &frmPass::restartRequired);
    type(dialog, "new", "pw");
    Dialogs::queueAnswer(QMessageBox::Ok);
    apply(dialog);

    // One message is shown: a fixed first part, then the database's own error after the blank
    // line.
    QCOMPARE(Dialogs::asked().size(), 1);
    QVERIFY2(Dialogs::asked().first().startsWith("|The new login could not be saved.\n\n"),
             qPrintable(Dialogs::asked().first()));
    // Writes are allowed again before the checks, so the table is read as it now stands.
    t.db().exec(QStringLiteral("PRAGMA query_only = 0"));
    t.data().selectTable("Site1");
    // Pass was not added, so the failed schema change was not kept either.
    QVERIFY(!t.data().hasField("Pass"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(restart.count(), 0);
    QCOMPARE(field(t, "Site1", "Login"), QStringLiteral("old"));
    // The shared cursor is not left in the middle of an edit.
    QVERIFY_THROWS_EXCEPTION(EngineError, t.data().update());
}

QTEST_MAIN(tst_frmPass)
#include "tst_frmPass.moc"
