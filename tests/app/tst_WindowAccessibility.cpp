#include "WindowTable.h"

#include "ui/Dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QSet>
#include <QTest>

// Walks every window's controls as a screen reader meets them, through QAccessible: each
// must have a name, and a name a person can understand, never an object name.
class tst_WindowAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Dialogs::setStrict(true); }
    void everyControlHasASpokenName_data();
    void everyControlHasASpokenName();
};

namespace {
// Roles that only hold or divide other controls; their own name is not read out.
bool isContainer(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Pane:
    case QAccessible::Client:
    case QAccessible::Grouping:
    case QAccessible::Separator:
    case QAccessible::Border:
    case QAccessible::Window:
    case QAccessible::Dialog:
        return true;
    default:
        return false;
    }
}

// The window's controls with what is wrong with their names. Qt's own parts of a control
// (a calendar's navigation, a text box's scroll bars) are the control's, not the window's.
void walk(QAccessibleInterface* node, const QSet<QString>& objectNames, QStringList* controls,
          QStringList* wrong)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || !child->object() || !child->object()->isWidgetType())
            continue;
        const auto* widget = static_cast<const QWidget*>(child->object());
        if (widget->objectName().startsWith(QLatin1String("qt_")) || !widget->isVisible())
            continue;
        if (!isContainer(child->role())) {
            const QString name = child->text(QAccessible::Name);
            const QString who = QStringLiteral("%1 (%2)").arg(
                widget->objectName().isEmpty()
                    ? QString::fromLatin1(widget->metaObject()->className())
                    : widget->objectName(),
                QString::number(child->role(), 16));
            *controls << who;
            if (name.trimmed().isEmpty())
                *wrong << who + QStringLiteral(": no name");
            else if (objectNames.contains(name))
                *wrong << who + QStringLiteral(": named after an object, \"%1\"").arg(name);
        }
        walk(child, objectNames, controls, wrong);
    }
}
} // namespace

void tst_WindowAccessibility::everyControlHasASpokenName_data()
{
    QTest::addColumn<QByteArray>("window");
    for (const WindowTable::Row& row : WindowTable::rows())
        QTest::newRow(row.name) << QByteArray(row.name);
}

void tst_WindowAccessibility::everyControlHasASpokenName()
{
    QFETCH(QByteArray, window);
    WindowTable::Fixture fixture;
    std::unique_ptr<QWidget> shown = WindowTable::row(window).open(fixture);
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QSet<QString> objectNames;
    for (const QObject* object : shown->findChildren<QObject*>()) {
        if (!object->objectName().isEmpty())
            objectNames << object->objectName();
    }
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(shown.get());
    QVERIFY(root);
    QStringList controls;
    QStringList wrong;
    walk(root, objectNames, &controls, &wrong);
    // A walk that reaches nothing would pass anything.
    QVERIFY(!controls.isEmpty());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(tst_WindowAccessibility)
#include "tst_WindowAccessibility.moc"
