/*
 * Routes every message box, text prompt and file chooser through one shared state, so a test can
 * answer them before they appear. Each call first records "title|text" (or "title|filter" for a
 * file chooser) in the asked list, then takes the oldest queued answer of its own kind. With
 * nothing queued, strict mode ends the run; otherwise the real Qt dialog is shown. The three kinds
 * have separate queues, so a queued button never answers an input box.
 */
#include "ui/Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QQueue>

namespace Dialogs {
namespace {
// The queues are first in, first out, one per kind of box; asked keeps every request in the order
// made, whether answered from a queue or shown.
struct State
{
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> inputs;
    QQueue<QString> fileNames;
    QStringList asked;
    bool strict = false;
};

State& state()
{
    // Created on first use and shared by every function here.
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
    // The pair is replaced first so that a two-character line break becomes one newline: "a\r\nb"
    // gives "a\nb", not "a\n\nb".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, title, shown, buttons, parent);
    // Texts quote site names, addresses and pages: never let Qt guess that they are markup.
    box.setTextFormat(Qt::PlainText);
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
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    // Setting plain text on the dialog's own labels keeps the prompt as literal as message texts.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // Cancelling gives a null QString, which an empty queued input also imitates.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString openFile(QWidget* parent, const QString& title, const QString& filter)
{
    state().asked << title + QLatin1Char('|') + filter;
    if (!state().fileNames.isEmpty())
        return state().fileNames.dequeue();
    if (state().strict)
        qFatal("Unanswered file chooser: %s|%s", qPrintable(title), qPrintable(filter));
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

void queueAnswer(QMessageBox::StandardButton answer)
{
    state().answers.enqueue(answer);
}

void queueInput(const QString& text)
{
    state().inputs.enqueue(text);
}

void queueFileName(const QString& path)
{
    state().fileNames.enqueue(path);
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
    // Assigning a fresh State empties all three queues and the record; strict mode is saved first
    // and restored so it survives between tests.
    state() = State();
    state().strict = strict;
}

} // namespace Dialogs
