#pragma once

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace TestSupport {

// Answers the next modal dialog from a timer, once it has appeared: the action gets the
// dialog (for example to fill its boxes and click a button). Gives up after timeoutMs.
inline void answerNextModal(std::function<void(QWidget*)> action, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, action, timeoutMs]() {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || *elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (modal)
                action(modal);
        }
    });
    timer->start(10);
}

// Runs action on the popup menu once it is open; a menu still open a little later is closed
// with Escape, so that a test never waits for a user.
inline void whenMenuOpen(std::function<void(QMenu*)> action)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        const QPointer<QMenu> open(menu);
        action(menu);
        QTimer::singleShot(50, [open]() {
            if (open && open->isVisible())
                QTest::keyClick(open, Qt::Key_Escape);
        });
    });
    timer->start(10);
}

} // namespace TestSupport
