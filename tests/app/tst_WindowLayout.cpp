/*
 * Opens one window per WindowTable row through a fresh fixture, shows it, lets pending events run,
 * and then hands it to problems, which visits each visible control that is not one of Qt's own
 * "qt_" parts. Labels, buttons and group boxes go to their own checker, which asks the style or
 * the widget for the rectangle the text gets and measures the caption with the control's font
 * metrics through oneLineFits or a wrapped bounding rectangle. Every control is also checked for
 * placement inside the window. Each finding is one line, and all lines of a window go into a
 * single failure. initTestCase runs first and fixes the font that every measurement depends on.
 */
#include "WindowTable.h"

#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>

// Opens every window under the font setting this run was started with (the environment:
// a private fontconfig that offers only one font, TARVO_TEST_FONT_FAMILY names it;
// TARVO_TEST_FONT_POINTS; QT_SCALE_FACTOR) and
// checks that each caption shows whole in the place the style gives its text, and that no
// control reaches out of its window.
class tst_WindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsFitAndControlsStayInside_data();
    void captionsFitAndControlsStayInside();

private:
    // Returns one line per fault in the window, with the control's object name or, if it has none,
    // its class name; an empty list means the window passes.
    static QStringList problems(QWidget* window);
};

namespace {
// The text as shown: "&x" underlines x, "&&" is one ampersand.
QString shownText(const QString& text)
{
    // Example: "Save && E&xit" gives "Save & Exit". Each "&" that has a character after it is
    // dropped and that character is kept, and a lone "&" at the very end stays as it is.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// Empty when the one-line text fits the rectangle; what is wrong otherwise. A text the
// font would elide in that width counts as cut.
QString oneLineFits(const QFontMetrics& metrics, const QString& text, const QRect& room)
{
    // elidedText returns the line unchanged only when the whole line fits the width, so any change
    // means the line would be cut. The message shows at most 40 characters of the line.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (metrics.elidedText(line, Qt::ElideRight, room.width()) != line)
            return QStringLiteral("\"%1\" needs %2 px, has %3")
                .arg(line.left(40))
                .arg(metrics.horizontalAdvance(line))
                .arg(room.width());
    }
    // Lines are stacked at the font's line height: with a height of 17 px, a text with one newline
    // needs 34 px.
    const int height = metrics.height() * int(text.count(QLatin1Char('\n')) + 1);
    if (height > room.height())
        return QStringLiteral("\"%1\" needs %2 px of height, has %3")
            .arg(text.left(40))
            .arg(height)
            .arg(room.height());
    return QString();
}

QString labelFits(const QLabel* label)
{
    // Rich text is skipped because these metrics measure plain text only, and an empty label has
    // nothing to fit.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
        return QString();
    const int margin = label->margin();
    // The margin is taken from each side and the indent from the left: a 100 px contents rect with
    // margin 2 and indent 5 leaves 91 px.
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    if (label->indent() > 0)
        room.adjust(label->indent(), 0, 0, 0);
    // A label treats "&" as an access-key marker only when it has a buddy; without one the
    // ampersands are shown as written.
    const QString text = label->buddy() ? shownText(label->text()) : label->text();
    const QFontMetrics metrics = label->fontMetrics();
    if (!label->wordWrap())
        return oneLineFits(metrics, text, room);
    // The height of 100000 leaves the wrap unbounded, so the result is the full wrapped height,
    // laid out with the label's own horizontal alignment.
    const QRect needed = metrics.boundingRect(
        QRect(room.topLeft(), QSize(room.width(), 100000)),
        int(label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap, text);
    // The width can exceed the room when one word is wider than the label and cannot be wrapped.
    if (needed.width() > room.width() || needed.height() > room.height())
        return QStringLiteral("\"%1\" wrapped needs %2x%3, has %4x%5")
            .arg(text.left(40))
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
    return QString();
}

QString buttonFits(const QAbstractButton* button)
{
    // The shown text is used to measure and to test for emptiness, while option.text keeps the raw
    // text for the style.
    const QString text = shownText(button->text());
    if (text.isEmpty())
        return QString();
    QStyle* style = button->style();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QRect room;
    // Each button kind is measured in the rectangle the style gives its contents.
    if (qobject_cast<const QCheckBox*>(button)) {
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    } else if (qobject_cast<const QRadioButton*>(button)) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        // The flag is set so the style computes the rectangle for a default button, not for an
        // ordinary one.
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The icon stands before the text in the same rectangle.
        if (!option.icon.isNull())
            room.adjust(option.iconSize.width() + 4, 0, 0, 0);
    } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        // An icon-only tool button with an icon shows no text, so there is nothing to fit.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return QString();
        // The style's button margin is split, half on each side of the contents rect.
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        room = button->contentsRect().adjusted(margin / 2, 0, -margin / 2, 0);
    } else {
        // Any other button kind gets its whole contents rect.
        room = button->contentsRect();
    }
    return oneLineFits(button->fontMetrics(), text, room);
}

QString groupTitleFits(const QGroupBox* box)
{
    if (box->title().isEmpty())
        return QString();
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // Trailing blanks take no room on screen.
    const int needed = box->fontMetrics().horizontalAdvance(shownText(box->title()).trimmed());
    // The title fails when its label rectangle leaves the box or is narrower than the trimmed
    // shown title.
    if (!box->rect().contains(label) || label.width() < needed)
        return QStringLiteral("title \"%1\" needs %2 px, the box is %3 wide")
            .arg(box->title().left(40))
            .arg(needed)
            .arg(box->width());
    return QString();
}
} // namespace

void tst_WindowLayout::initTestCase()
{
    Dialogs::setStrict(true);
    bool sized = false;
    const double points = qEnvironmentVariable("TARVO_TEST_FONT_POINTS").toDouble(&sized);
    if (sized) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    // The private fontconfig must be in force, or the run proves nothing about that font.
    QVERIFY(qEnvironmentVariableIsSet("FONTCONFIG_FILE"));
    // Only the family named by the environment may be in use, so a fallback font fails here.
    QCOMPARE(QFontInfo(QApplication::font()).family(),
             qEnvironmentVariable("TARVO_TEST_FONT_FAMILY"));
    if (sized)
        // Whole pixels: 14 points come out as 14.25.
        QVERIFY(qAbs(QFontInfo(QApplication::font()).pointSizeF() - points) < 0.5);
    // Logs the family and size actually in force, together with the scale factor, so each run's
    // output records its setting.
    qInfo("font %s %g pt, scale %s", qPrintable(QFontInfo(QApplication::font()).family()),
          QFontInfo(QApplication::font()).pointSizeF(), qgetenv("QT_SCALE_FACTOR").constData());
}

void tst_WindowLayout::captionsFitAndControlsStayInside_data()
{
    QTest::addColumn<QByteArray>("window");
    // One data row per window, named after it so a failure names the window.
    for (const WindowTable::Row& row : WindowTable::rows())
        QTest::newRow(row.name) << QByteArray(row.name);
}

QStringList tst_WindowLayout::problems(QWidget* window)
{
    QStringList found;
    // The window's own rectangle, with its origin at 0,0, is what every control must stay inside.
    const QRect inside = window->rect();
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // isVisibleTo skips controls that stay hidden even while the window is shown.
        if (!control->isVisibleTo(window) || control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString name = control->objectName().isEmpty() ? control->metaObject()->className()
                                                             : control->objectName();
        QString wrong;
        // Other kinds of control get only the placement check below.
        if (const auto* label = qobject_cast<const QLabel*>(control))
            wrong = labelFits(label);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            wrong = buttonFits(button);
        else if (const auto* box = qobject_cast<const QGroupBox*>(control))
            wrong = groupTitleFits(box);
        if (!wrong.isEmpty())
            found << name + QStringLiteral(": ") + wrong;
        // The top-left corner is mapped into window coordinates so nested controls are measured
        // against the window, not their parent: a button at 10,10 in a group box at 300,200 sits
        // at 310,210.
        const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
        if (!inside.contains(place))
            found << QStringLiteral("%1 at %2,%3 %4x%5 leaves the window of %6x%7")
                         .arg(name)
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height())
                         .arg(inside.width())
                         .arg(inside.height());
    }
    return found;
}

void tst_WindowLayout::captionsFitAndControlsStayInside()
{
    QFETCH(QByteArray, window);
    WindowTable::Fixture fixture;
    std::unique_ptr<QWidget> shown = WindowTable::row(window).open(fixture);
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // Pending events are handled before measuring, so the sizes read are the ones the window has
    // after being shown.
    QApplication::processEvents();
    const QStringList found = problems(shown.get());
    // The message names the window and its size, then lists each problem on its own indented line.
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 at %2x%3:\n  ")
                                             .arg(QString::fromLatin1(window))
                                             .arg(shown->width())
                                             .arg(shown->height()) +
                                         found.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_WindowLayout.moc"
