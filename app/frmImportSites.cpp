/*
 * Builds the preview shown before a site-list import is stored. The summary names the file, with
 * OutsideText::prefix applied to it, repeats the report's last line (its counts) and says whether
 * there is anything to import. The full report fills a text box, and Import is enabled only when
 * toAdd is above zero.
 */
#include "app/frmImportSites.h"

#include "base/OutsideText.h"
#include "ui/WindowSize.h"
#include "ui_frmImportSites.h"

#include <QFileInfo>

frmImportSites::frmImportSites(const QString& file, const QStringList& report, int toAdd,
                               QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmImportSites>())
{
    ui->setupUi(this);
    const QString name = OutsideText::prefix(QFileInfo(file).fileName());
    // An empty report leaves the counts blank instead of reading a line that is not there.
    const QString counts = report.isEmpty() ? QString() : report.last();
    ui->lblSummary->setText(
        toAdd > 0
            ? QStringLiteral("%1: %2 Nothing is stored until you choose Import.").arg(name, counts)
            : QStringLiteral("%1: %2 There is nothing to import.").arg(name, counts));
    ui->txtReport->setPlainText(report.join(QLatin1Char('\n')));
    ui->txtReport->setAccessibleName(QStringLiteral("Import report"));
    ui->cmdImport->setEnabled(toAdd > 0);
    // Storing is a decision: Enter alone must not do it while the report is read.
    ui->cmdImport->setAutoDefault(false);
    ui->cmdCancel->setDefault(true);
    ui->cmdCancel->setFocus();
    WindowSize::fit(this, WindowSize::Kind::Resizable);
}

frmImportSites::~frmImportSites() = default;
