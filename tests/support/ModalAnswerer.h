#pragma once

#include <QApplication>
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

} // namespace TestSupport
