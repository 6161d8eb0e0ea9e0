#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmHelp;
}

// The user guide in a window of the program: its contents page first, its links followed, back
// and forward through the pages seen. Needs nothing of the desktop but the installed pages.
class frmHelp : public QDialog
{
    Q_OBJECT

public:
    // indexPage: the guide's contents page, an existing local file.
    explicit frmHelp(const QString& indexPage, QWidget* parent = nullptr);
    ~frmHelp() override;

    // Shows the guide found from the program's folder over parent, the one window of it raised
    // again if it is open; a missing guide is said, naming where it was looked for.
    static void showGuide(const QString& programFolder, QWidget* parent);

private:
    std::unique_ptr<Ui::frmHelp> ui;
};
