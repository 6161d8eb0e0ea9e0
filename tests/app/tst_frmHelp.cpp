/*
 * Tests the help window: opening a two-page guide written into a temporary folder, following links
 * and history by keyboard and buttons, the message raised when no guide is found, and that a
 * second request does not open a second window. frmHelp::showGuide is given the folder and a
 * parent widget, and each case finds the window it creates as a child of that parent. Dialogs
 * records the message of the missing-guide case, and init clears it first.
 */
#include "app/HelpFiles.h"
#include "app/frmHelp.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {
// A guide of two pages that link to each other, in FOLDER/html.
void writeGuide(const QString& folder)
{
    QDir(folder).mkpath(QStringLiteral("html"));
    // QVERIFY inside a lambda returns from the lambda only, so a failed open leaves that page
    // unwritten and the later checks fail instead.
    const auto write = [&folder](const char* name, const char* text) {
        QFile page(folder + QStringLiteral("/html/") + QLatin1String(name));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(text);
    };
    write("index.html", "<html><head><title>Guide contents</title></head><body>"
                        "<h1>Contents</h1><p><a href=\"second.html\">Adding a site</a></p>"
                        "</body></html>");
    write("second.html", "<html><head><title>Adding a site</title></head><body>"
                         "<h1>Adding a site</h1><p><a href=\"index.html\">Contents</a></p>"
                         "</body></html>");
}

QString pageName(QTextBrowser* guide)
{
    // Compares by file name alone, since the full path differs with each temporary folder.
    return QFileInfo(guide->source().toLocalFile()).fileName();
}
} // namespace

class tst_frmHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void contentsFirstLinksAndHistory();
    void missingGuideNamesWhereItLooked();
    void oneWindowAtATime();
};

void tst_frmHelp::init()
{
    Dialogs::clear();
}

// The reader follows a link by keyboard, goes back and forward, and Escape closes.
void tst_frmHelp::contentsFirstLinksAndHistory()
{
    QTemporaryDir folder;
    writeGuide(folder.path());
    QWidget parent;
    frmHelp::showGuide(folder.path(), &parent);
    auto* window = parent.findChild<frmHelp*>();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* guide = window->findChild<QTextBrowser*>(QStringLiteral("txtGuide"));
    auto* back = window->findChild<QPushButton*>(QStringLiteral("cmdBack"));
    auto* forward = window->findChild<QPushButton*>(QStringLiteral("cmdForward"));
    auto* contents = window->findChild<QPushButton*>(QStringLiteral("cmdContents"));
    QCOMPARE(pageName(guide), QStringLiteral("index.html"));
    // The title is the page's HTML title followed by " - Help".
    QCOMPARE(window->windowTitle(), QStringLiteral("Guide contents - Help"));
    QVERIFY(guide->toPlainText().contains(QStringLiteral("Contents")));
    // Back and Forward start disabled, as nothing is in the history yet.
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());
    QVERIFY(!guide->accessibleName().isEmpty());

    // Tab moves to the page's link, Return follows it.
    guide->setFocus();
    QTest::keyClick(guide, Qt::Key_Tab);
    QTest::keyClick(guide, Qt::Key_Return);
    QCOMPARE(pageName(guide), QStringLiteral("second.html"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Adding a site - Help"));
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(pageName(guide), QStringLiteral("index.html"));
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(pageName(guide), QStringLiteral("second.html"));
    QTest::mouseClick(contents, Qt::LeftButton);
    QCOMPARE(pageName(guide), QStringLiteral("index.html"));

    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_frmHelp::missingGuideNamesWhereItLooked()
{
    QTemporaryDir folder;
    QWidget parent;
    Dialogs::queueAnswer(QMessageBox::Ok);
    frmHelp::showGuide(folder.path(), &parent);
    // With no guide, showGuide opens no window at all and only raises the message.
    QVERIFY(!parent.findChild<frmHelp*>());
    QCOMPARE(Dialogs::asked().size(), 1);
    const QString message = Dialogs::asked().first();
    QVERIFY2(message.startsWith(QStringLiteral("|The user guide was not found.")),
             qPrintable(message));
    const HelpFiles help = HelpFiles::find(folder.path());
    // HelpFiles::find repeats the search showGuide made, so its two searched places are what the
    // message must name, in the platform's separators.
    QCOMPARE(help.searched.size(), 2);
    for (const QString& place : help.searched)
        QVERIFY2(message.contains(QDir::toNativeSeparators(place)), qPrintable(message));
    QVERIFY(message.contains(QDir::cleanPath(folder.path() + QStringLiteral("/html"))));
}

void tst_frmHelp::oneWindowAtATime()
{
    QTemporaryDir folder;
    writeGuide(folder.path());
    QWidget parent;
    frmHelp::showGuide(folder.path(), &parent);
    frmHelp::showGuide(folder.path(), &parent);
    // Asked twice, only one frmHelp exists under the parent.
    QCOMPARE(parent.findChildren<frmHelp*>().size(), 1);
}

QTEST_MAIN(tst_frmHelp)
#include "tst_frmHelp.moc"
