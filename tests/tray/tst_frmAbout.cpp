/*
 * Checks the About window: its fixed size and look, and its two link labels, which turn underlined
 * white while hovered and go back to plain black once the pointer reaches the background. Clicking
 * or pressing a key on a link opens its address. Each test gets a new, active window from init.
 * init also swaps in a UrlOpener handler that records addresses in m_opened instead of opening
 * them, and cleanup destroys the window and removes that handler.
 */
#include "tray/frmAbout.h"
#include "ui/UrlOpener.h"

#include <QFrame>
#include <QTest>
#include <QUrl>

class tst_frmAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowLook();
    void hoverHighlightsTheLink();
    void straightFromLinkToLinkKeepsBoth();
    void backgroundEndsTheHover_data();
    void backgroundEndsTheHover();
    void clicksOpenTheAddresses_data();
    void clicksOpenTheAddresses();
    void otherButtonsOpenNothing();
    void keyboardOpensTheLinks();
    void escapeCloses();

private:
    // A link counts as highlighted when it is underlined and drawn white. plainBlack requires the
    // opposite: no underline and a black foreground.
    static bool highlighted(const QLabel* link);
    static bool plainBlack(const QLabel* link);
    // Finds a child label by its object name.
    QLabel* link(const char* name) const { return m_about->findChild<QLabel*>(name); }

    std::unique_ptr<frmAbout> m_about;
    // Collects every address passed to the replacement UrlOpener handler, in order.
    QList<QUrl> m_opened;
};

bool tst_frmAbout::highlighted(const QLabel* link)
{
    return link->font().underline() &&
           link->palette().color(link->foregroundRole()) == QColor(0xFF, 0xFF, 0xFF);
}

bool tst_frmAbout::plainBlack(const QLabel* link)
{
    return !link->font().underline() &&
           link->palette().color(link->foregroundRole()) == QColor(0, 0, 0);
}

void tst_frmAbout::init()
{
    m_opened.clear();
    // The handler reports success for every address and opens nothing.
    UrlOpener::setHandler([this](const QUrl& url) {
        m_opened << url;
        return true;
    });
    m_about = std::make_unique<frmAbout>();
    m_about->show();
    m_about->activateWindow();
    // Mouse and key events in the tests rely on the window being active.
    QVERIFY(QTest::qWaitForWindowActive(m_about.get()));
    // Every test's window stands where the last one stood, and a move to the pointer's
    // current place is no move: start each test from a corner no test uses.
    QTest::mouseMove(m_about.get(), QPoint(445, 200));
}

void tst_frmAbout::cleanup()
{
    // The handler captures this, so it is removed after the window is gone, to stop later code
    // from reaching the recorded list.
    m_about.reset();
    UrlOpener::setHandler(nullptr);
}

void tst_frmAbout::windowLook()
{
    QCOMPARE(m_about->windowTitle(), QStringLiteral("About Tarvo Cobalt Server Monitor"));
    QCOMPARE(m_about->size(), QSize(450, 206));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(m_about->minimumSize(), m_about->maximumSize());
    QVERIFY(
        !(m_about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    for (const char* name : {"lblWeb", "lblMail"}) {
        QCOMPARE(link(name)->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(link(name)->font().bold());
        QVERIFY(!link(name)->font().underline());
        // Each label is at least as wide as its text needs, so no part of the address is cut off.
        QVERIFY(link(name)->sizeHint().width() <= link(name)->width());
    }
    QCOMPARE(link("lblWeb")->text(), QStringLiteral("http://www.tarvo.example/"));
    QCOMPARE(link("lblMail")->text(), QStringLiteral("support@tarvo.example"));
    // The whole notice fits its place.
    const QLabel* notice = link("lblDisclaim");
    // The notice needs no more height at its current width than it has.
    QVERIFY(notice->heightForWidth(notice->width()) <= notice->height());
}

void tst_frmAbout::hoverHighlightsTheLink()
{
    QTest::mouseMove(link("lblWeb"), QPoint(10, 5));
    QVERIFY(highlighted(link("lblWeb")));
    QVERIFY(!link("lblMail")->font().underline());
    QVERIFY(!highlighted(link("lblMail")));
}

void tst_frmAbout::straightFromLinkToLinkKeepsBoth()
{
    QTest::mouseMove(link("lblWeb"), QPoint(10, 5));
    // Moving straight from one link to the other keeps the first one highlighted; only the
    // background ends a hover.
    QTest::mouseMove(link("lblMail"), QPoint(10, 5));
    QVERIFY(highlighted(link("lblWeb")));
    QVERIFY(highlighted(link("lblMail")));
}

void tst_frmAbout::backgroundEndsTheHover_data()
{
    QTest::addColumn<QPoint>("where");
    // Four background spots, from beside the links down to over the notice, where the pointer must
    // clear both highlights.
    QTest::newRow("beside the links") << QPoint(300, 30);
    QTest::newRow("between the lines") << QPoint(200, 100);
    QTest::newRow("on a line") << QPoint(200, 64);
    QTest::newRow("over the notice") << QPoint(50, 170);
}

void tst_frmAbout::backgroundEndsTheHover()
{
    QFETCH(QPoint, where);
    QTest::mouseMove(link("lblWeb"), QPoint(10, 5));
    QTest::mouseMove(link("lblMail"), QPoint(10, 5));
    // The pointer leaves the mail link straight for the background, so both links must go back to
    // plain black.
    QTest::mouseMove(m_about.get(), where);
    QVERIFY(plainBlack(link("lblWeb")));
    QVERIFY(plainBlack(link("lblMail")));
    // Hovering again after the background highlights again.
    QTest::mouseMove(link("lblWeb"), QPoint(12, 6));
    QVERIFY(highlighted(link("lblWeb")));
    QVERIFY(plainBlack(link("lblMail")));
}

void tst_frmAbout::clicksOpenTheAddresses_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QUrl>("address");
    QTest::newRow("web") << QByteArray("lblWeb") << QUrl("http://www.tarvo.example/");
    QTest::newRow("mail") << QByteArray("lblMail") << QUrl("mailto:support@tarvo.example");
}

void tst_frmAbout::clicksOpenTheAddresses()
{
    QFETCH(QByteArray, name);
    QFETCH(QUrl, address);
    // Clicks land inside the label. The mail link opens its address with a mailto: scheme.
    QTest::mouseClick(link(name.constData()), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(m_opened, QList<QUrl>{address});
    // Opening a link leaves the window open.
    QVERIFY(m_about->isVisible());
}

void tst_frmAbout::otherButtonsOpenNothing()
{
    QTest::mouseClick(link("lblWeb"), Qt::RightButton, {}, QPoint(10, 5));
    // A press on the link released outside it is no click.
    QTest::mousePress(link("lblMail"), Qt::LeftButton, {}, QPoint(10, 5));
    // The release falls well below the label, so press and release do not make a click.
    QTest::mouseRelease(link("lblMail"), Qt::LeftButton, {}, QPoint(10, 100));
    QVERIFY(m_opened.isEmpty());
}

void tst_frmAbout::keyboardOpensTheLinks()
{
    link("lblWeb")->setFocus();
    QVERIFY(link("lblWeb")->hasFocus());
    // Return on the web link opens it, Tab moves focus to the mail link, and Space opens that one,
    // so the two addresses are recorded in this order.
    QTest::keyClick(link("lblWeb"), Qt::Key_Return);
    QTest::keyClick(link("lblWeb"), Qt::Key_Tab);
    QVERIFY(link("lblMail")->hasFocus());
    QTest::keyClick(link("lblMail"), Qt::Key_Space);
    QCOMPARE(m_opened, (QList<QUrl>{QUrl("http://www.tarvo.example/"),
                                    QUrl("mailto:support@tarvo.example")}));
    QVERIFY(m_about->isVisible());
}

void tst_frmAbout::escapeCloses()
{
    // Escape goes to the focused child when there is one, otherwise to the window, and must close
    // the window without opening any address.
    QTest::keyClick(m_about->focusWidget() ? m_about->focusWidget() : m_about.get(),
                    Qt::Key_Escape);
    QVERIFY(!m_about->isVisible());
    QVERIFY(m_opened.isEmpty());
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
