/*
 * Tests the site-list commands (add, rename, change address, delete, select all and deselect all)
 * against a temporary site database and a real SiteListView. Each test builds a Fixture: it writes
 * sites into a TempDb, fills the list the way start-up does, and builds the commands over the
 * list, the shared data cursor, the database and the site-count label. Dialogs holds scripted
 * answers and typed inputs, and records each question or message shown; the add-site form is
 * answered by a handler registered with answerNextModal. The checks compare list rows, stored
 * records, the label and the recorded prompts.
 */
#include "ModalAnswerer.h"
#include "TestSupport.h"
#include "app/SiteListCommands.h"
#include "app/SiteListView.h"
#include "db/SiteDatabase.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using TestSupport::TempDb;

namespace {

// Name the fixture gives site n; for example, 2 gives "raq2", which the rename and delete
// questions later quote.
QString siteName(int number)
{
    return QStringLiteral("raq%1").arg(number);
}

// Address stored for site n; tests compare unchanged neighbours against it.
QString siteUrl(int number)
{
    return QStringLiteral("http://raq%1.example/stats").arg(number);
}

// A site database with the given sites, the list filled as start-up fills it, and the
// commands over both. Sites whose number is in `unchecked` start unchecked.
struct Fixture
{
    // Members are built in declaration order: temp, parent, list, lblSites, commands. So the
    // database and parent widget exist before the list, label and commands that use them. The
    // label starts as "(? Sites)", and tests expect it to stay so whenever a command adds nothing.
    explicit Fixture(const QList<int>& numbers,
                     const QString& installType = QStringLiteral("Admin"),
                     const QList<int>& unchecked = {})
        : list(new SiteListView(&parent)),
          lblSites(new QLabel(QStringLiteral("(? Sites)"), &parent)),
          commands(*list, temp.data(), temp.db(), *lblSites, installType, &parent)
    {
        // Columns must exist before rows are added.
        list->addColumns();
        for (const int n : numbers)
            temp.addSite(n, siteName(n), siteUrl(n), !unchecked.contains(n));
        // Fills the list from the stored sites, so the commands start from the same rows a real
        // start-up gives.
        load();
    }

    // Rebuilds every row from the site tables in the order siteNumbers returns. It moves the
    // shared cursor through each table and leaves it on "System". refusedWrite calls it again
    // after adding a table by hand, so that table also gets a row.
    void load()
    {
        list->clear();
        for (const int n : SiteDatabase::siteNumbers(temp.db())) {
            const QString table = SiteDatabase::siteTableName(n);
            temp.data().selectTable(table);
            // The row's tag is the table name, for example "Site2", which tests read back through
            // SiteListView::tag.
            QTreeWidgetItem* row =
                list->addRow(value("SiteName").toString(), value("URL").toString(), table);
            const bool checked = value("Checked").toBool();
            // The row's look and its check box both follow the stored Checked value, so unchecked
            // sites start dimmed with the unchecked icons.
            list->applyLook(row, checked);
            list->setChecked(row, checked);
        }
        temp.data().selectTable(QStringLiteral("System"));
    }

    // A field of the current record, or null for a table made without it.
    QVariant value(const char* field)
    {
        // Returns a null QVariant rather than reading a missing field, so a Site2 table made
        // without URL still loads; toString then gives an empty address.
        const QString name = QLatin1String(field);
        return temp.data().hasField(name) ? temp.data().field(name) : QVariant();
    }

    // Positions are 1-based, matching rowTexts and the row(n) calls in the tests.
    void select(int position) { list->setCurrentItem(list->row(position)); }

    // Moves the shared cursor to `table` as a side effect. Tests therefore check recordSource
    // before calling this.
    QVariant record(const QString& table, const QString& field)
    {
        temp.data().selectTable(table);
        return temp.data().field(field);
    }

    // Collects one column of rows 1 to rowCount in display order, so the order of neighbours is
    // checked too.
    QStringList rowTexts(int column) const
    {
        QStringList texts;
        for (int i = 1; i <= list->rowCount(); ++i)
            texts << list->row(i)->text(column);
        return texts;
    }

    TempDb temp;
    QWidget parent;
    SiteListView* list;
    QLabel* lblSites;
    SiteListCommands commands;
};

// What the user types into the add-site dialog, and how it is closed.
struct Typed
{
    QString name;
    QString url;
    QString indiv;
    QString login;
    QString pass;
    // A raw pointer: the characters must stay alive until the dialog is answered, which is why
    // enterSiteAddsNothing keeps its QByteArray in scope.
    const char* button = "cmdOK";
};

// Answers the coming add-site dialog and remembers which one it was.
void answerAddSite(const Typed& typed, QString* dialogClass)
{
    // Registers a handler for the next modal dialog. It records the dialog's class name, fills the
    // boxes, then clicks the named button.
    TestSupport::answerNextModal([typed, dialogClass](QWidget* dialog) {
        *dialogClass = QString::fromLatin1(dialog->metaObject()->className());
        // A box the dialog lacks is skipped, so one Typed value fits either add-site form,
        // whichever line edits it has.
        const auto type = [dialog](const char* box, const QString& text) {
            if (auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(box)))
                edit->setText(text);
        };
        type("txtName", typed.name);
        type("txtURL", typed.url);
        type("txtIndiv", typed.indiv);
        type("txtLogin", typed.login);
        type("txtPass", typed.pass);
        // Clicking OK or Cancel closes the modal dialog, so mnuEnterSite returns to the test.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(typed.button)),
                          Qt::LeftButton);
    });
}

// Builds the text as Dialogs records a message; for example, "x" becomes "|x".
QString confirmation(const QString& text)
{
    return QLatin1Char('|') + text;
}

// Prompt recorded when the new name is asked for, which happens only after the question is
// answered Yes.
const QString NameInput =
    QStringLiteral("Enter New Name - Tarvo Inc.|Enter the New Name on the line below");
// Prompt recorded when the new address is asked for.
const QString UrlInput =
    QStringLiteral("Enter New URL - Tarvo Inc.|Enter the New URL on the line below");
// Question recorded before any address change.
const QString UrlQuestion = confirmation(
    QStringLiteral("Are you sure you want to change the URL of the highlighted site?"));

} // namespace

class tst_SiteListCommands : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function.
    void init();
    void enterSiteNumbering_data();
    void enterSiteNumbering();
    void enterSiteFields_data();
    void enterSiteFields();
    void enterSiteAddsNothing_data();
    void enterSiteAddsNothing();
    void refusedRecordAddsNothing_data();
    void refusedRecordAddsNothing();
    void refusedTableAddsNothing();
    void renameAndReaddress_data();
    void renameAndReaddress();
    void deleteSite_data();
    void deleteSite();
    void selectAll_data();
    void selectAll();
    void noSelectedRow_data();
    void noSelectedRow();
    void refusedWrite_data();
    void refusedWrite();
};

// Clearing the queues and the record keeps answers left over by one test from being used by the
// next.
void tst_SiteListCommands::init()
{
    Dialogs::clear();
}

// The new site takes the lowest free number, and the label counts all sites afterwards. For
// example, with {2, 3} the new table is "Site1" and the label reads "(3 Sites)"; with {1, 3, 4}
// the new table is "Site2" and the label reads "(4 Sites)".
void tst_SiteListCommands::enterSiteNumbering_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("label");
    QTest::newRow("none") << QList<int>{} << "Site1"
                          << "(1 Sites)";
    QTest::newRow("1, 2, 3") << QList<int>{1, 2, 3} << "Site4"
                             << "(4 Sites)";
    QTest::newRow("2, 3") << QList<int>{2, 3} << "Site1"
                          << "(3 Sites)";
    QTest::newRow("1, 3, 4") << QList<int>{1, 3, 4} << "Site2"
                             << "(4 Sites)";
}

void tst_SiteListCommands::enterSiteNumbering()
{
    QFETCH(QList<int>, existing);
    QFETCH(QString, table);
    QFETCH(QString, label);
    Fixture f(existing);
    QString dialogClass;
    // Name and address are filled and the default OK is clicked; indiv, login and pass stay empty.
    answerAddSite({QStringLiteral("new site"), QStringLiteral("http://new.example/s"), QString(),
                   QString(), QString()},
                  &dialogClass);
    // Shows the add-site form, which the handler answers before this call returns.
    f.commands.mnuEnterSite();

    // With install type "Admin", frmAddSite is the form shown.
    QCOMPARE(dialogClass, QStringLiteral("frmAddSite"));
    QCOMPARE(f.lblSites->text(), label);
    QCOMPARE(f.list->rowCount(), existing.size() + 1);
    QCOMPARE(SiteDatabase::siteCount(f.temp.db()), existing.size() + 1);
    // The shared cursor is left on the new site's table.
    QCOMPARE(f.temp.data().recordSource(), table);
    // The new row comes last even when its number fills a gap, as in "2, 3".
    QTreeWidgetItem* row = f.list->row(f.list->rowCount());
    QCOMPARE(SiteListView::tag(row), table);
    QCOMPARE(row->text(SiteListView::ColName), QStringLiteral("new site"));
    QCOMPARE(row->text(SiteListView::ColUrl), QStringLiteral("http://new.example/s"));
    QCOMPARE(row->text(SiteListView::ColStatus), QStringLiteral("Idle ..."));
    QVERIFY(SiteListView::isChecked(row));
    // A checked row has small icon 1, status icon 8 and is not dimmed; selectAll checks the same
    // values.
    QCOMPARE(SiteListView::smallIcon(row), 1);
    QCOMPARE(SiteListView::statusIcon(row), 8);
    QVERIFY(!SiteListView::isDimmed(row));
    QCOMPARE(f.record(table, QStringLiteral("SiteName")).toString(), QStringLiteral("new site"));
    QCOMPARE(f.record(table, QStringLiteral("Checked")), QVariant(true));
    // A successful add shows no message.
    QVERIFY(Dialogs::asked().isEmpty());
    // Used once: a cancelled command after it cannot add the same site again.
    answerAddSite({QStringLiteral("other"), QStringLiteral("http://other/"), QString(), QString(),
                   QString(), "cmdCancel"},
                  &dialogClass);
    // Cancelling the second add leaves both counts at one more than before.
    f.commands.mnuEnterSite();
    QCOMPARE(f.list->rowCount(), existing.size() + 1);
    QCOMPARE(SiteDatabase::siteCount(f.temp.db()), existing.size() + 1);
}

void tst_SiteListCommands::enterSiteFields_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("indiv");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("storedUrl");
    QTest::addColumn<int>("fieldCount");
    QTest::newRow("Admin, http") << "Admin"
                                 << "http://raq/s"
                                 << "http://raq/admin"
                                 << "frmAddSite"
                                 << "http://raq/s" << 6;
    QTest::newRow("Admin, HTTP") << "Admin"
                                 << "HTTP://RAQ/S"
                                 << ""
                                 << "frmAddSite"
                                 << "HTTP://RAQ/S" << 6;
    QTest::newRow("Admin, Http") << "Admin"
                                 << "Http://raq/s"
                                 << ""
                                 << "frmAddSite"
                                 << "http://Http://raq/s" << 6;
    QTest::newRow("User, no scheme") << "User"
                                     << "raq.example/stats"
                                     << "http://raq/admin"
                                     << "frmAddSite2"
                                     << "http://raq.example/stats" << 8;
    // Every type but "Admin" is a per-site installation: the typed login is kept.
    QTest::newRow("missing type") << QString() << "http://raq/s"
                                  << ""
                                  << "frmAddSite2"
                                  << "http://raq/s" << 8;
    QTest::newRow("lower-case user") << "user"
                                     << "http://raq/s"
                                     << ""
                                     << "frmAddSite2"
                                     << "http://raq/s" << 8;
    QTest::newRow("unknown word") << "Manager"
                                  << "http://raq/s"
                                  << ""
                                  << "frmAddSite2"
                                  << "http://raq/s" << 8;
}

void tst_SiteListCommands::enterSiteFields()
{
    QFETCH(QString, installType);
    QFETCH(QString, url);
    QFETCH(QString, indiv);
    QFETCH(QString, dialogClass);
    QFETCH(QString, storedUrl);
    QFETCH(int, fieldCount);
    // One existing site, so the added one is Site2 in row 2.
    Fixture f({1}, installType);
    QString shown;
    answerAddSite(
        {QStringLiteral("two"), url, indiv, QStringLiteral("owner2"), QStringLiteral("pw2")},
        &shown);
    f.commands.mnuEnterSite();

    QCOMPARE(shown, dialogClass);
    QCOMPARE(f.list->row(2)->text(SiteListView::ColUrl), storedUrl);
    DataControl& data = f.temp.data();
    data.selectTable(QStringLiteral("Site2"));
    // 6 or 8 fields, depending on the install type.
    QCOMPARE(data.fieldNames().size(), fieldCount);
    QCOMPARE(data.field(QStringLiteral("SiteName")).toString(), QStringLiteral("two"));
    QCOMPARE(data.field(QStringLiteral("URL")).toString(), storedUrl);
    QCOMPARE(data.field(QStringLiteral("Checked")), QVariant(true));
    // An empty admin-page address is the empty text, not null.
    QVERIFY(data.field(QStringLiteral("Indiv")).isValid());
    QCOMPARE(data.field(QStringLiteral("Indiv")).toString(), indiv);
    // Login exists only in the 8-field table, and only then are the typed login and password
    // checked.
    QCOMPARE(data.hasField(QStringLiteral("Login")), fieldCount == 8);
    if (fieldCount == 8) {
        QCOMPARE(data.field(QStringLiteral("Login")).toString(), QStringLiteral("owner2"));
        QCOMPARE(data.field(QStringLiteral("Pass")).toString(), QStringLiteral("pw2"));
    }
    // The label is rewritten only when a site is added; before that it still reads "(? Sites)".
    QCOMPARE(f.lblSites->text(), QStringLiteral("(2 Sites)"));
}

// Cancel in either form, or OK with an empty address or empty name, must add nothing.
void tst_SiteListCommands::enterSiteAddsNothing_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("button");
    QTest::newRow("Admin, Cancel") << "Admin"
                                   << "x"
                                   << "http://x/"
                                   << "cmdCancel";
    QTest::newRow("User, Cancel") << "User"
                                  << "x"
                                  << "http://x/"
                                  << "cmdCancel";
    QTest::newRow("OK without address") << "Admin"
                                        << "x"
                                        << ""
                                        << "cmdOK";
    QTest::newRow("OK without name") << "User"
                                     << ""
                                     << "http://x/"
                                     << "cmdOK";
}

void tst_SiteListCommands::enterSiteAddsNothing()
{
    QFETCH(QString, installType);
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, button);
    Fixture f({1}, installType);
    // The bytes stay alive until the end of the test, after the handler has clicked the button.
    const QByteArray buttonName = button.toLatin1();
    QString shown;
    answerAddSite(
        {name, url, QString(), QStringLiteral("me"), QStringLiteral("pw"), buttonName.constData()},
        &shown);
    f.commands.mnuEnterSite();

    // The form was shown; it was the answer that added nothing.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(f.list->rowCount(), 1);
    QCOMPARE(SiteDatabase::siteNumbers(f.temp.db()), QList<int>{1});
    QCOMPARE(f.lblSites->text(), QStringLiteral("(? Sites)"));
    // An empty name or address is turned away without any message.
    QVERIFY(Dialogs::asked().isEmpty());
}

// A 151-character name (one past the 150 allowed) or an empty login under "User" makes the record
// write fail after the table exists.
void tst_SiteListCommands::refusedRecordAddsNothing_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("login");
    QTest::newRow("name of 151") << "Admin" << QString(151, 'n') << "me";
    QTest::newRow("empty login") << "User"
                                 << "x"
                                 << "";
}

// The record is refused after its table was made: the table goes again.
void tst_SiteListCommands::refusedRecordAddsNothing()
{
    QFETCH(QString, installType);
    QFETCH(QString, name);
    QFETCH(QString, login);
    // Sites 1 and 3 leave 2 as the lowest free number.
    Fixture f({1, 3}, installType);
    // Answers the failure message.
    Dialogs::queueAnswer(QMessageBox::Ok);
    // Calls addSite directly, without the form, so values the form might refuse still reach the
    // record write.
    f.commands.addSite(name, QStringLiteral("http://x/"), QString(), login, QStringLiteral("pw"));

    QCOMPARE(SiteDatabase::siteNumbers(f.temp.db()), (QList<int>{1, 3}));
    QCOMPARE(f.list->rowCount(), 2);
    QCOMPARE(f.lblSites->text(), QStringLiteral("(? Sites)"));
    // Exactly one message: the headline, a blank line, then some detail, shown by the size check
    // below.
    QCOMPARE(Dialogs::asked().size(), 1);
    QVERIFY2(
        Dialogs::asked().first().startsWith(QStringLiteral("|The site could not be added.\n\n")),
        qPrintable(Dialogs::asked().first()));
    QVERIFY(Dialogs::asked().first().size() >
            QStringLiteral("|The site could not be added.\n\n").size());

    // The number is still free for the next site.
    f.commands.addSite(QStringLiteral("ok"), QStringLiteral("http://x/"), QString(),
                       QStringLiteral("me"), QStringLiteral("pw"));
    QCOMPARE(SiteListView::tag(f.list->row(3)), QStringLiteral("Site2"));
    QCOMPARE(f.lblSites->text(), QStringLiteral("(3 Sites)"));
}

void tst_SiteListCommands::refusedTableAddsNothing()
{
    // A one-site fixture; any write now fails at the point of making the table.
    Fixture f({1});
    // SQLite's query_only setting makes the connection refuse every write, so creating Site2
    // fails.
    f.temp.db().exec(QStringLiteral("PRAGMA query_only = 1"));
    Dialogs::queueAnswer(QMessageBox::Ok);
    f.commands.addSite(QStringLiteral("x"), QStringLiteral("http://x/"), QString(), QString(),
                       QString());
    // Writes are allowed again, so the fixture's later work on the database is not refused.
    f.temp.db().exec(QStringLiteral("PRAGMA query_only = 0"));

    // No table was left behind.
    QCOMPARE(SiteDatabase::siteNumbers(f.temp.db()), QList<int>{1});
    QCOMPARE(f.list->rowCount(), 1);
    QCOMPARE(f.lblSites->text(), QStringLiteral("(? Sites)"));
    QCOMPARE(Dialogs::asked().size(), 1);
    QVERIFY(
        Dialogs::asked().first().startsWith(QStringLiteral("|The site could not be added.\n\n")));
}

void tst_SiteListCommands::renameAndReaddress_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("asked");

    const QString renameQuestion =
        confirmation(QStringLiteral("Are you sure you want to change raq2's Name?"));
    const QString nameTooLong =
        confirmation(QStringLiteral("The site name may be at most 150 characters long."));
    const QString urlTooLong = confirmation(QStringLiteral(
        "The address of the statistics page may be at most 150 characters long, \"http://\" "
        "included."));
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const QString oldName = siteName(2);
    const QString oldUrl = siteUrl(2);

    QTest::newRow("rename, Yes") << true << yes << "new name"
                                 << "new name" << QStringList{renameQuestion, NameInput};
    QTest::newRow("rename, No") << true << no << "new name" << oldName
                                << QStringList{renameQuestion};
    QTest::newRow("rename, empty")
        << true << yes << "" << oldName << QStringList{renameQuestion, NameInput};
    QTest::newRow("rename, 150") << true << yes << QString(150, 'n') << QString(150, 'n')
                                 << QStringList{renameQuestion, NameInput};
    QTest::newRow("rename, 151") << true << yes << QString(151, 'n') << oldName
                                 << QStringList{renameQuestion, NameInput, nameTooLong};

    QTest::newRow("address, http") << false << yes << "http://new/s"
                                   << "http://new/s" << QStringList{UrlQuestion, UrlInput};
    QTest::newRow("address, HTTP") << false << yes << "HTTP://NEW/S"
                                   << "HTTP://NEW/S" << QStringList{UrlQuestion, UrlInput};
    QTest::newRow("address, Http") << false << yes << "Http://new/s"
                                   << "http://Http://new/s" << QStringList{UrlQuestion, UrlInput};
    QTest::newRow("address, no scheme")
        << false << yes << "new.example/stats"
        << "http://new.example/stats" << QStringList{UrlQuestion, UrlInput};
    QTest::newRow("address, No") << false << no << "http://new/s" << oldUrl
                                 << QStringList{UrlQuestion};
    QTest::newRow("address, empty")
        << false << yes << "" << oldUrl << QStringList{UrlQuestion, UrlInput};
    QTest::newRow("address, 143 + http://")
        << false << yes << QString(143, 'a') << "http://" + QString(143, 'a')
        << QStringList{UrlQuestion, UrlInput};
    QTest::newRow("address, 144 + http://") << false << yes << QString(144, 'a') << oldUrl
                                            << QStringList{UrlQuestion, UrlInput, urlTooLong};
    QTest::newRow("address, 151 with http")
        << false << yes << "http://" + QString(144, 'a') << oldUrl
        << QStringList{UrlQuestion, UrlInput, urlTooLong};
}

void tst_SiteListCommands::renameAndReaddress()
{
    QFETCH(bool, rename);
    QFETCH(int, answer);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    QFETCH(QStringList, asked);
    Fixture f({1, 2, 3});
    f.select(2);
    // Queued in use order: the reply to the question, Ok for a possible too-long message, then the
    // typed text. Any of these left unused is cleared by init.
    Dialogs::queueAnswer(QMessageBox::StandardButton(answer));
    Dialogs::queueAnswer(QMessageBox::Ok);
    Dialogs::queueInput(input);
    if (rename)
        f.commands.mnuChangeName();
    else
        f.commands.mnuChangeURL();

    // Prompts must match exactly and in order, so an extra or missing dialog fails the test.
    QCOMPARE(Dialogs::asked(), asked);
    const int column = rename ? SiteListView::ColName : SiteListView::ColUrl;
    const QString field = rename ? QStringLiteral("SiteName") : QStringLiteral("URL");
    // List and record both hold the expected value; for refused input this is the old one.
    QCOMPARE(f.list->row(2)->text(column), stored);
    QCOMPARE(f.record(QStringLiteral("Site2"), field).toString(), stored);
    // The neighbours stay as they were.
    const QStringList expected = rename ? QStringList{siteName(1), stored, siteName(3)}
                                        : QStringList{siteUrl(1), stored, siteUrl(3)};
    QCOMPARE(f.rowTexts(column), expected);
    // Site1's stored value is also unchanged.
    QCOMPARE(f.record(QStringLiteral("Site1"), field).toString(), expected.first());
}

void tst_SiteListCommands::deleteSite_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("tables");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("label");
    // Yes removes Site2 and its row, leaving "(2 Sites)". No keeps all three, and the label
    // becomes "(3 Sites)", so it is rewritten even when nothing is removed.
    QTest::newRow("Yes") << int(QMessageBox::Yes) << QList<int>{1, 3}
                         << QStringList{siteName(1), siteName(3)} << "(2 Sites)";
    QTest::newRow("No") << int(QMessageBox::No) << QList<int>{1, 2, 3}
                        << QStringList{siteName(1), siteName(2), siteName(3)} << "(3 Sites)";
}

void tst_SiteListCommands::deleteSite()
{
    QFETCH(int, answer);
    QFETCH(QList<int>, tables);
    QFETCH(QStringList, names);
    QFETCH(QString, label);
    Fixture f({1, 2, 3});
    // Site 2 is given stored data besides its own record before the delete.
    f.temp.addDay(2, QDate(2001, 5, 1), 1000);
    f.select(2);
    Dialogs::queueAnswer(QMessageBox::StandardButton(answer));
    // Deletes the highlighted row 2 after the queued answer to the question.
    f.commands.mnuDelete();

    QCOMPARE(Dialogs::asked(),
             QStringList{confirmation(QStringLiteral("Are you sure you want to remove raq2?"))});
    // After Yes the cursor ends on "System"; after No it rests on "Site2".
    QCOMPARE(f.temp.data().recordSource(),
             answer == QMessageBox::Yes ? QStringLiteral("System") : QStringLiteral("Site2"));
    QCOMPARE(SiteDatabase::siteNumbers(f.temp.db()), tables);
    QCOMPARE(f.rowTexts(SiteListView::ColName), names);
    QCOMPARE(f.lblSites->text(), label);

    // The freed number goes to the next site, whose row comes last.
    f.commands.addSite(QStringLiteral("new"), QStringLiteral("http://new/"), QString(), QString(),
                       QString());
    QCOMPARE(SiteListView::tag(f.list->row(f.list->rowCount())),
             answer == QMessageBox::Yes ? QStringLiteral("Site2") : QStringLiteral("Site4"));
}

void tst_SiteListCommands::selectAll_data()
{
    // Each case mixes starting states, including rows that already have the target state.
    QTest::addColumn<bool>("select");
    QTest::addColumn<QList<int>>("unchecked");
    QTest::newRow("select all, mixed") << true << QList<int>{2};
    QTest::newRow("select all, all checked already") << true << QList<int>{};
    QTest::newRow("deselect all, mixed") << false << QList<int>{1, 3};
    QTest::newRow("deselect all, none checked") << false << QList<int>{1, 2, 3};
}

void tst_SiteListCommands::selectAll()
{
    QFETCH(bool, select);
    QFETCH(QList<int>, unchecked);
    Fixture f({1, 2, 3}, QStringLiteral("Admin"), unchecked);
    // Counts itemCheck signals; the commands must set check boxes without emitting it.
    QSignalSpy checks(f.list, &SiteListView::itemCheck);
    if (select)
        f.commands.mnuSelectAll();
    else
        f.commands.mnuDeselect();

    // The cursor is left on Site3, the last site written.
    QCOMPARE(f.temp.data().recordSource(), QStringLiteral("Site3"));
    QCOMPARE(checks.size(), 0);
    QVERIFY(Dialogs::asked().isEmpty());
    for (int n = 1; n <= 3; ++n) {
        QTreeWidgetItem* row = f.list->row(n);
        QCOMPARE(SiteListView::isChecked(row), select);
        // Checked rows show icons 1 and 8; unchecked rows show 2 and 9 and are dimmed.
        QCOMPARE(SiteListView::smallIcon(row), select ? 1 : 2);
        QCOMPARE(SiteListView::statusIcon(row), select ? 8 : 9);
        QCOMPARE(SiteListView::isDimmed(row), !select);
        // Each site's record follows the command, and rows that already matched stay the same.
        QCOMPARE(f.record(SiteDatabase::siteTableName(n), QStringLiteral("Checked")),
                 QVariant(select));
    }
}

void tst_SiteListCommands::noSelectedRow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("afterDelete");
    // Builds six rows, such as "delete, selected site deleted".
    for (const char* command : {"rename", "address", "delete"}) {
        QTest::addRow("%s, nothing selected yet", command) << command << false;
        QTest::addRow("%s, selected site deleted", command) << command << true;
    }
}

void tst_SiteListCommands::noSelectedRow()
{
    QFETCH(QString, command);
    QFETCH(bool, afterDelete);
    Fixture f({1, 2, 3});
    // Deleting the highlighted row leaves the list with no current row. Dialogs::clear then drops
    // that delete's question, so only what follows is checked.
    if (afterDelete) {
        f.select(2);
        Dialogs::queueAnswer(QMessageBox::Yes);
        f.commands.mnuDelete();
        QCOMPARE(f.list->rowCount(), 2);
        Dialogs::clear();
    }
    const QStringList names = f.rowTexts(SiteListView::ColName);
    const QStringList urls = f.rowTexts(SiteListView::ColUrl);
    const QString label = f.lblSites->text();
    // Answers are queued so a command that did ask would go ahead. An empty record shows each
    // command returned before any dialog.
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueInput(QStringLiteral("http://changed/"));
    if (command == QLatin1String("rename"))
        f.commands.mnuChangeName();
    else if (command == QLatin1String("address"))
        f.commands.mnuChangeURL();
    else
        f.commands.mnuDelete();

    // Nothing was asked and nothing changed in the list, the label or the stored records.
    QVERIFY(Dialogs::asked().isEmpty());
    QCOMPARE(f.rowTexts(SiteListView::ColName), names);
    QCOMPARE(f.rowTexts(SiteListView::ColUrl), urls);
    QCOMPARE(f.lblSites->text(), label);
    QCOMPARE(f.record(QStringLiteral("Site1"), QStringLiteral("SiteName")).toString(), siteName(1));
    QCOMPARE(f.record(QStringLiteral("Site3"), QStringLiteral("URL")).toString(), siteUrl(3));
}

void tst_SiteListCommands::refusedWrite_data()
{
    // "drop" removes Site2's table after the list is loaded. "URL" makes the table without its URL
    // field, so only the address write fails. Select and deselect report a list of the sites they
    // could not change.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sabotage");
    QTest::addColumn<QString>("headline");
    QTest::newRow("rename, table gone") << "rename"
                                        << "drop"
                                        << "The site's name could not be changed.";
    QTest::newRow("address, table gone") << "address"
                                         << "drop"
                                         << "The site's address could not be changed.";
    QTest::newRow("address, no URL field") << "address"
                                           << "URL"
                                           << "The site's address could not be changed.";
    QTest::newRow("delete, table gone") << "delete"
                                        << "drop"
                                        << "The site could not be removed.";
    QTest::newRow("select all, table gone")
        << "select"
        << "drop"
        << "These sites could not be changed and keep their check boxes:";
    QTest::newRow("deselect all, table gone")
        << "deselect"
        << "drop"
        << "These sites could not be changed and keep their check boxes:";
}

// Site 2's table is taken away, or made without one field, behind the commands' back.
void tst_SiteListCommands::refusedWrite()
{
    // Site 2's table is made here by hand rather than by the fixture, so it can be built without
    // one field.
    QFETCH(QString, command);
    QFETCH(QString, sabotage);
    QFETCH(QString, headline);
    const bool select = command == QLatin1String("select");
    // For select all, sites 1 and 3 start unchecked. Site 2 is stored with Checked = !select, so
    // every site starts opposite to what the command sets.
    Fixture f({1, 3}, QStringLiteral("Admin"), select ? QList<int>{1, 3} : QList<int>{});
    // The fields siteTableFields(false) gives, minus the one named by `sabotage`. "drop" names no
    // field, so the full set is kept.
    QList<FieldDef> fields = SiteDatabase::siteTableFields(false);
    fields.removeIf([&sabotage](const FieldDef& field) { return field.name == sabotage; });
    f.temp.db().createTable(QStringLiteral("Site2"), fields);
    DataControl& data = f.temp.data();
    data.selectTable(QStringLiteral("Site2"));
    data.addNew();
    // Only fields the table has are written, so the URL-less table gets a name and a check value
    // only.
    for (const FieldDef& field : fields) {
        if (field.name == QLatin1String("SiteName"))
            data.setField(field.name, siteName(2));
        else if (field.name == QLatin1String("URL"))
            data.setField(field.name, siteUrl(2));
        else if (field.name == QLatin1String("Checked"))
            data.setField(field.name, !select);
    }
    // Writes the record; load then gives the list three rows, the middle one for Site2.
    data.update();
    f.load();
    // Dropped after loading, so the row stays while its table is gone.
    if (sabotage == QLatin1String("drop"))
        f.temp.db().dropTable(QStringLiteral("Site2"));
    // Row 2 is the highlighted row for rename, address and delete.
    f.select(2);
    const QStringList names = f.rowTexts(SiteListView::ColName);
    const QStringList urls = f.rowTexts(SiteListView::ColUrl);

    // Yes for the question, Ok for the failure message, and the text for the input prompt.
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Ok);
    Dialogs::queueInput(QStringLiteral("http://changed/"));
    if (command == QLatin1String("rename"))
        f.commands.mnuChangeName();
    else if (command == QLatin1String("address"))
        f.commands.mnuChangeURL();
    else if (command == QLatin1String("delete"))
        f.commands.mnuDelete();
    else if (select)
        f.commands.mnuSelectAll();
    else
        f.commands.mnuDeselect();

    if (sabotage != QLatin1String("drop")) {
        // No half-made edit is left on the shared cursor for a later write to complete.
        QCOMPARE(data.recordSource(), QStringLiteral("Site2"));
        // Setting a field with no edit begun must throw EngineError, so the failed command left no
        // edit open.
        QVERIFY_THROWS_EXCEPTION(
            EngineError, data.setField(QStringLiteral("SiteName"), QStringLiteral("stray")));
    }
    // The failure message is the last text shown.
    const QString refusal = Dialogs::asked().constLast();
    QVERIFY2(refusal.startsWith(QLatin1Char('|') + headline + QLatin1Char('\n')),
             qPrintable(refusal));
    // The message is "|", the headline and a newline; the size check requires at least two more
    // characters of detail.
    QVERIFY(refusal.size() > headline.size() + 3);
    if (select || command == QLatin1String("deselect"))
        QVERIFY2(refusal.contains(siteName(2) + QStringLiteral(": ")), qPrintable(refusal));
    QCOMPARE(f.rowTexts(SiteListView::ColName), names);
    QCOMPARE(f.rowTexts(SiteListView::ColUrl), urls);
    QCOMPARE(f.list->rowCount(), 3);
    // Site 2 keeps its check box and icon, while the list keeps all three rows with unchanged
    // texts.
    QCOMPARE(SiteListView::isChecked(f.list->row(2)), !select);
    QCOMPARE(SiteListView::smallIcon(f.list->row(2)), select ? 2 : 1);
    if (command == QLatin1String("delete"))
        QCOMPARE(f.lblSites->text(), QStringLiteral("(3 Sites)"));
    // The other sites still follow select all and deselect all.
    if (select || command == QLatin1String("deselect")) {
        for (const int n : {1, 3}) {
            QCOMPARE(SiteListView::isChecked(f.list->row(n)), select);
            QCOMPARE(f.record(SiteDatabase::siteTableName(n), QStringLiteral("Checked")),
                     QVariant(select));
        }
    }
    // When only URL was missing, Site 2's stored name is untouched.
    if (sabotage != QLatin1String("drop"))
        QCOMPARE(f.record(QStringLiteral("Site2"), QStringLiteral("SiteName")).toString(),
                 siteName(2));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the test class is declared in this file.
QTEST_MAIN(tst_SiteListCommands)
#include "tst_SiteListCommands.moc"
