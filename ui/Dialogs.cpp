#include "ui/Dialogs.h"

#include <QInputDialog>
#include <QQueue>

namespace Dialogs {
namespace {
struct State
{
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> inputs;
    QStringList asked;
    bool strict = false;
};

State& state()
{
    static State s;
    return s;
}
} // namespace

QMessageBox::StandardButton message(QWidget* parent, const QString& text, const QString& title,
                                    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    state().asked << title + QLatin1Char('|') + text;
    if (!state().answers.isEmpty())
        return state().answers.dequeue();
    if (state().strict)
        qFatal("Unanswered message box: %s|%s", qPrintable(title), qPrintable(text));
    // Texts break their lines with a bare carriage return, which a Qt label would not show.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, title, shown, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

QString input(QWidget* parent, const QString& prompt, const QString& title)
{
    state().asked << title + QLatin1Char('|') + prompt;
    if (!state().inputs.isEmpty())
        return state().inputs.dequeue();
    if (state().strict)
        qFatal("Unanswered input box: %s|%s", qPrintable(title), qPrintable(prompt));
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

void queueAnswer(QMessageBox::StandardButton answer)
{
    state().answers.enqueue(answer);
}

void queueInput(const QString& text)
{
    state().inputs.enqueue(text);
}

QStringList asked()
{
    return state().asked;
}

void setStrict(bool strict)
{
    state().strict = strict;
}

void clear()
{
    const bool strict = state().strict;
    state() = State();
    state().strict = strict;
}

} // namespace Dialogs
