#include "TestSupport.h"

#include "app/frmMain.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

using namespace TestSupport;

// The main window's captions whole with the fonts of a minimal desktop (DejaVu only, through
// the fontconfig file the test is started with) at the sizes users pick.
class tst_MainWindowFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsFit_data();
    void captionsFit();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

namespace {
QString withoutMnemonic(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The width the style gives a control's text, or -1 for a control without a caption.
int textRoom(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const int indent = std::max(0, label->indent());
        return label->contentsRect().width() - 2 * label->margin() - indent;
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* button = static_cast<QAbstractButton*>(w);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.iconSize = button->iconSize();
        const bool check = qobject_cast<QCheckBox*>(w);
        const QRect contents = w->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, w);
        return contents.width();
    }
    // A tool button with its text under the picture keeps a small margin on each side.
    if (qobject_cast<QToolButton*>(w))
        return w->width() - 4;
    return -1;
}

QString caption(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return withoutMnemonic(button->text());
    return QString();
}
} // namespace

void tst_MainWindowFonts::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
    // Besides fontconfig's generic names, DejaVu is all there is: asked for a font of their
    // own, windows get DejaVu too.
    const QStringList generic{QStringLiteral("Monospace"), QStringLiteral("Sans Serif"),
                              QStringLiteral("Serif")};
    for (const QString& family : QFontDatabase::families())
        QVERIFY2(family.startsWith(QLatin1String("DejaVu")) || generic.contains(family),
                 qPrintable(family));
    QVERIFY(QFontInfo(QFont(QStringLiteral("Liberation Sans"))).family().startsWith("DejaVu"));
}

void tst_MainWindowFonts::captionsFit_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("DejaVu Sans, 11 points") << 11;
    QTest::newRow("DejaVu Sans, 14 points") << 14;
}

void tst_MainWindowFonts::captionsFit()
{
    QFETCH(int, points);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    TempDb t;
    t.addSite(1, "www.a-rather-long-site-name.example", "http://127.0.0.1:41234/stats/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The design size at the least, more where the font needs it.
    QVERIFY(w.width() >= 523 && w.height() >= 426);

    QStringList cut;
    QStringList outside;
    int checked = 0;
    for (QWidget* control : w.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&w))
            continue;
        const QRect inWindow(control->mapTo(&w, QPoint(0, 0)), control->size());
        if (!w.rect().contains(inWindow))
            outside << control->objectName();
        const QString text = caption(control);
        const int room = textRoom(control);
        if (text.isEmpty() || room < 0)
            continue;
        ++checked;
        QCOMPARE(control->font().pointSize(), points);
        const int needed = control->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            cut << QStringLiteral("%1 \"%2\" needs %3, has %4")
                       .arg(control->objectName(), text)
                       .arg(needed)
                       .arg(room);
    }
    QVERIFY2(checked >= 17, qPrintable(QString::number(checked)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
}

QTEST_MAIN(tst_MainWindowFonts)
#include "tst_MainWindowFonts.moc"
