#include "history/frmDate.h"

#include "history/HistoryWindow.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

frmDate::frmDate(QWidget* parent) : QDialog(parent, HistoryWindow::flags())
{
    setObjectName(QStringLiteral("frmDate"));
    setWindowTitle(QStringLiteral("Calendar Information"));
    setAttribute(Qt::WA_DeleteOnClose);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 =
        new QLabel(QStringLiteral("To view only the sites you want to see the data of, uncheck "
                                  "the boxes of sites you don't want to see in the sites list."),
                   Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    txtDate = new QPlainTextEdit(Frame1);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtDate->setAccessibleName(QStringLiteral("Report"));
    txtDate->setReadOnly(true);
    // Read-only, but the keyboard still reaches the text to scroll and copy it.
    txtDate->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    txtDate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDate->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Label1);
    frameLayout->addWidget(txtDate, 1);
    cmdExit = new QPushButton(QStringLiteral("Close"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Frame1, 1);
    // As wide as the window.
    layout->addWidget(cmdExit);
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
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(txtDate->viewport()->mapToGlobal(at));
    });
    HistoryWindow::fixSizeAndCentre(this, QSize(640, 420));
}

void frmDate::setReport(const QString& text)
{
    // A plain text box ends lines at LF; the report's CR LF line ends become line breaks.
    QString shown = text;
    txtDate->setPlainText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

QMenu* frmDate::reportMenu()
{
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
    if (!path.isEmpty())
        saveReport(path);
}

bool frmDate::saveReport(const QString& path)
{
    QSaveFile file(path);
    const QByteArray text = txtDate->toPlainText().toUtf8();
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    if (!saved)
        Dialogs::message(this,
                         QStringLiteral("The report could not be saved as \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()),
                         QString(), QMessageBox::Warning);
    return saved;
}
