/*
 * Checks the report window: the report set in init has CRLF line ends, accented letters and a
 * quote, and each test works on a fresh window built from it. Saving must write exactly what the
 * text box shows, as UTF-8 with LF line ends, and must replace any longer file already there. A
 * failed save must show one message naming the path and must leave the target folder as it was.
 * The text box's context menu must end with Save As and Copy All, and Ctrl+Shift+C must copy the
 * whole text.
 */
#include "history/frmDate.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

class tst_frmDate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void savesTheReportAsShown();
    void saveFailureTellsAndKeepsTheFile_data();
    void saveFailureTellsAndKeepsTheFile();
    void contextMenuOffersSaveAndCopy();
    void copyAllFromTheKeyboard();

private:
    static QByteArray read(const QString& path);

    std::unique_ptr<frmDate> m_window;
    QTemporaryDir m_dir;
};

void tst_frmDate::initTestCase()
{
    Dialogs::setStrict(true);
    QVERIFY(m_dir.isValid());
}

void tst_frmDate::init()
{
    Dialogs::clear();
    m_window = std::make_unique<frmDate>(nullptr);
    // Closing must not delete the window, because the unique_ptr owns it and would delete it a
    // second time.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setReport(QStringLiteral("Sunday, May 20, 2001\r\n\r\nsite \u00e9t\u00e9, \"a\": "
                                       "1.50 KB\r\nsite 2: 24 Bytes\r\n"));
}

QByteArray tst_frmDate::read(const QString& path)
{
    QFile file(path);
    // A marker in place of the content makes a failed read show up plainly in the QCOMPARE output
    // rather than as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void tst_frmDate::savesTheReportAsShown()
{
    const QString path = m_dir.filePath(QStringLiteral("report.txt"));
    // A 4096-byte file is put there first, so the compare also proves the save cuts the file down
    // rather than writing over its start.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();
    QVERIFY(m_window->saveReport(path));
    // Each CRLF in the report becomes a single LF, and the accented letters are encoded as UTF-8.
    QCOMPARE(read(path), QStringLiteral("Sunday, May 20, 2001\n\nsite \u00e9t\u00e9, \"a\": "
                                        "1.50 KB\nsite 2: 24 Bytes\n")
                             .toUtf8());
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_frmDate::saveFailureTellsAndKeepsTheFile_data()
{
    QTest::addColumn<QString>("name");
    // Two ways to fail: the parent folder does not exist, or the path names an existing directory.
    QTest::newRow("missing folder") << QStringLiteral("no such folder/report.txt");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void tst_frmDate::saveFailureTellsAndKeepsTheFile()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    const QString path = m_dir.filePath(name);
    Dialogs::queueAnswer(QMessageBox::Ok);
    QVERIFY(!m_window->saveReport(path));
    QCOMPARE(Dialogs::asked().size(), 1);
    // The message starts with "|" followed by the quoted path; the whole message is printed if the
    // check fails.
    QVERIFY2(Dialogs::asked().first().startsWith(
                 QStringLiteral("|The report could not be saved as \"%1\": ").arg(path)),
             qPrintable(Dialogs::asked().first()));
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("folder"))).isDir());
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("folder"))).isEmpty());
}

void tst_frmDate::contextMenuOffersSaveAndCopy()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QGuiApplication::clipboard()->clear();
    // The menu key of the keyboard asks the text box for its menu.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                            m_window->txtDate->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(m_window->txtDate->viewport(), &event);
    QMenu* menu = nullptr;
    // QTRY waits for the menu, which is found by its object name and may only appear once events
    // have been processed.
    QTRY_VERIFY((menu = m_window->findChild<QMenu*>(QStringLiteral("reportMenu"))) &&
                menu->isVisible());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    QVERIFY2(texts.size() >= 3, qPrintable(texts.join(',')));
    // Only the last two entries are fixed; the ones before them are not checked.
    QCOMPARE(texts.mid(texts.size() - 2), (QStringList{"Save As…", "Copy All"}));
    // Copy All takes the whole text whatever is selected.
    QAction* copyAll = menu->actions().last();
    // Clicking at the centre of the action's rectangle triggers it as a user would.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copyAll).center());
    QCOMPARE(QGuiApplication::clipboard()->text(), m_window->txtDate->toPlainText());
    // After the click no menu of that name remains among the window's children.
    QTRY_VERIFY(!m_window->findChild<QMenu*>(QStringLiteral("reportMenu")));
}

void tst_frmDate::copyAllFromTheKeyboard()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QGuiApplication::clipboard()->clear();
    m_window->txtDate->setFocus();
    // Nothing is selected, so the clipboard holding the whole text shows the shortcut copies
    // everything.
    QTest::keyClick(m_window->txtDate, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QLatin1String("Sunday, May 20")));
    QCOMPARE(QGuiApplication::clipboard()->text(), m_window->txtDate->toPlainText());
}

QTEST_MAIN(tst_frmDate)
#include "tst_frmDate.moc"
