#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class frmImportSites;
}

// Shows what an import of a site list would add and skip, row by row, before anything is
// stored: Import goes on, Cancel (and Escape, and the close box) stores nothing.
class frmImportSites : public QDialog
{
    Q_OBJECT

public:
    // report: the import's lines, the counts last; toAdd: how many sites Import would add.
    frmImportSites(const QString& file, const QStringList& report, int toAdd,
                   QWidget* parent = nullptr);
    ~frmImportSites() override;

private:
    std::unique_ptr<Ui::frmImportSites> ui;
};
