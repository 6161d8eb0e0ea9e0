// The message and input boxes show the texts they are given as plain text: a site name that
// holds markup is shown as the characters it is, never as a link or in bold.
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class tst_Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void init() { Dialogs::clear(); }
    void shownAsText_data();
    void shownAsText();

private:
    // The texts of the visible labels of the box open now, and closes it.
    static void readAndClose(QStringList& labels, bool& plain);
};

void tst_Dialogs::readAndClose(QStringList& labels, bool& plain)
{
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) {
        QTimer::singleShot(20, [&labels, &plain]() { readAndClose(labels, plain); });
        return;
    }
    plain = true;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        labels << label->text();
        plain = plain && label->textFormat() == Qt::PlainText;
    }
    box->reject();
}

void tst_Dialogs::shownAsText_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<QString>("text");
    const QString link = "Are you sure you want to remove <a href=\"http://x.test/\">site</a>?";
    const QString bold = "<b>off</b> & <i>on</i>";
    QTest::newRow("message with a link") << false << link;
    QTest::newRow("message in bold") << false << bold;
    QTest::newRow("input prompt with a link") << true << link;
}

void tst_Dialogs::shownAsText()
{
    QFETCH(bool, input);
    QFETCH(QString, text);
    QStringList labels;
    bool plain = false;
    QTimer::singleShot(0, [&labels, &plain]() { readAndClose(labels, plain); });
    if (input)
        QCOMPARE(Dialogs::input(nullptr, text, "Title"), QString());
    else
        Dialogs::message(nullptr, text, "Title", QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(labels, QStringList{text});
    QVERIFY(plain);
    QCOMPARE(Dialogs::asked(), QStringList{"Title|" + text});
}

QTEST_MAIN(tst_Dialogs)
#include "tst_Dialogs.moc"
