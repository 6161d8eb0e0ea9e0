/*
 * Shows the installed user guide in a dialog built around a text browser. The constructor opens
 * the contents page and wires the browser's history signals to the Back and Forward buttons, so
 * each button is enabled just when the browser reports history that way. showGuide is the entry
 * point: it brings forward a guide window already under parent, or finds the guide and opens a new
 * window that deletes itself when closed.
 */
#include "app/frmHelp.h"

#include "app/HelpFiles.h"
#include "ui/Dialogs.h"
#include "ui_frmHelp.h"

#include <QUrl>

frmHelp::frmHelp(const QString& indexPage, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmHelp>())
{
    ui->setupUi(this);
    // Captured by the Contents button's handler, so that button returns to the page the window
    // opened on, not to the page now shown.
    const QUrl contents = QUrl::fromLocalFile(indexPage);
    ui->txtGuide->setSource(contents);
    ui->cmdBack->setEnabled(false);
    ui->cmdForward->setEnabled(false);
    connect(ui->txtGuide, &QTextBrowser::backwardAvailable, ui->cmdBack, &QWidget::setEnabled);
    connect(ui->txtGuide, &QTextBrowser::forwardAvailable, ui->cmdForward, &QWidget::setEnabled);
    connect(ui->cmdBack, &QPushButton::clicked, ui->txtGuide, &QTextBrowser::backward);
    connect(ui->cmdForward, &QPushButton::clicked, ui->txtGuide, &QTextBrowser::forward);
    connect(ui->cmdContents, &QPushButton::clicked, ui->txtGuide,
            [this, contents]() { ui->txtGuide->setSource(contents); });
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // The page's title names the window, so that a screen reader says where the reader is.
    connect(ui->txtGuide, &QTextBrowser::sourceChanged, this, [this]() {
        const QString title = ui->txtGuide->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help")
                                       : title + QStringLiteral(" - Help"));
    });
    // The page set above was loaded before the title handler was connected, so the first title is
    // set here; unlike the handler, this has no plain "Help" fallback for an untitled page.
    setWindowTitle(ui->txtGuide->documentTitle() + QStringLiteral(" - Help"));
    ui->txtGuide->setFocus();
}

frmHelp::~frmHelp() = default;

void frmHelp::showGuide(const QString& programFolder, QWidget* parent)
{
    // findChild searches all of parent's descendants, so any guide window under parent counts as
    // the open one; without a parent a new window is always made.
    if (auto* open = parent ? parent->findChild<frmHelp*>() : nullptr) {
        open->raise();
        open->activateWindow();
        return;
    }
    const HelpFiles help = HelpFiles::find(programFolder);
    if (help.index.isEmpty()) {
        Dialogs::message(parent, help.missingMessage(), QString(), QMessageBox::Information);
        return;
    }
    auto* window = new frmHelp(help.index, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
