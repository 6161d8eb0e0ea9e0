/*
 * Shows a report text in a dialog that deletes itself when closed. It offers "Save As…" and "Copy
 * All" both as shortcuts on the dialog and as items in the text box's context menu. setReport
 * turns the report's line ends into LF before showing it. saveReportAs asks for a path and hands
 * it to saveReport, which writes through QSaveFile, so a failed write leaves any earlier file at
 * that path as it was.
 */
#include "history/frmDate.h"

#include "history/HistoryWindow.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"
#include "ui_frmDate.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

frmDate::frmDate(QWidget* parent)
    : QDialog(parent, HistoryWindow::resizableFlags()), ui(std::make_unique<Ui::frmDate>())
{
    ui->setupUi(this);
    // Once cmdExit closes the dialog it is destroyed, so a caller must not use its pointer after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    Frame1 = ui->Frame1;
    Label1 = ui->Label1;
    txtDate = ui->txtDate;
    cmdExit = ui->cmdExit;
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);

    actSaveAs = new QAction(QStringLiteral("Save As…"), this);
    actSaveAs->setObjectName(QStringLiteral("actSaveAs"));
    actSaveAs->setShortcut(QKeySequence::Save);
    actCopyAll = new QAction(QStringLiteral("Copy All"), this);
    actCopyAll->setObjectName(QStringLiteral("actCopyAll"));
    actCopyAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // The shortcuts work without opening the menu.
    addAction(actSaveAs);
    addAction(actCopyAll);
    connect(actSaveAs, &QAction::triggered, this, &frmDate::saveReportAs);
    connect(actCopyAll, &QAction::triggered, this,
            [this]() { QGuiApplication::clipboard()->setText(txtDate->toPlainText()); });
    txtDate->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(txtDate, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = reportMenu();
        // Each request builds a new menu, and deleting it on close keeps repeated right-clicks
        // from piling up menus. The two actions belong to the dialog, so they survive the menu.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The click position is in the viewport's coordinates, so it is mapped from the viewport
        // rather than from the text box.
        menu->popup(txtDate->viewport()->mapToGlobal(at));
    });
    WindowSize::fit(this, WindowSize::Kind::Resizable);
    WindowSize::centre(this);
}

frmDate::~frmDate() = default;

void frmDate::setReport(const QString& text)
{
    // A plain text box ends lines at LF; the report's CR LF line ends become line breaks.
    QString shown = text;
    // The const text is copied first so that replace can change it; "a\r\nb" is shown as "a", a
    // line break, then "b".
    txtDate->setPlainText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

QMenu* frmDate::reportMenu()
{
    // Qt hands the caller a new standard menu, which is why the caller owns what this returns.
    QMenu* menu = txtDate->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("reportMenu"));
    menu->addSeparator();
    menu->addAction(actSaveAs);
    menu->addAction(actCopyAll);
    return menu;
}

void frmDate::saveReportAs()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save the Report"),
                                     QDir::home().filePath(QStringLiteral("Tarvo report.txt")),
                                     QStringLiteral("Text files (*.txt);;All files (*)"));
    // A cancelled file dialog gives the empty path, and then nothing is written.
    if (!path.isEmpty())
        saveReport(path);
}

bool frmDate::saveReport(const QString& path)
{
    QSaveFile file(path);
    const QByteArray text = txtDate->toPlainText().toUtf8();
    // The && chain stops at the first failing step. A short write skips commit, and the
    // uncommitted QSaveFile is then discarded, so the target file stays as it was.
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    if (!saved)
        Dialogs::message(this,
                         QStringLiteral("The report could not be saved as \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()),
                         QString(), QMessageBox::Warning);
    return saved;
}
