#pragma once

#include <QDialog>
#include <memory>

class DataControl;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace Ui {
class frmPhoneBook;
}

// The chooser of the dial-up entry: a click on an entry stores it as the ISP to dial and
// closes the chooser; it cannot be closed without a choice unless there is nothing to choose.
class frmPhoneBook : public QDialog
{
    Q_OBJECT

public:
    explicit frmPhoneBook(DataControl& data, QWidget* parent = nullptr);
    ~frmPhoneBook() override;

    // The dial-up component's entry event: one name; empty names are passed over.
    void addEntry(const QString& name);
    // The entry chosen, or the empty text when there was none to choose.
    QString chosen() const { return m_chosen; }

    int exec() override;
    void done(int result) override;

    QGroupBox* Frame1;
    QListWidget* lstEntries;
    QLabel* lblNone;

private:
    void lstEntries_Click(QListWidgetItem* item);

    std::unique_ptr<Ui::frmPhoneBook> ui;

    DataControl& m_data;
    QString m_chosen;
};
