/*
 * Lists dial-up entry names that addEntry feeds in one at a time; exec then shows either the list
 * or the "none" label. A click or activation writes the name to the ISP field of the System table
 * and closes with Accepted. done refuses any other close while entries remain unchosen, so the
 * user must pick one unless the list is empty.
 */
#include "app/frmPhoneBook.h"

#include "db/DataControl.h"
#include "db/EngineError.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"
#include "ui_frmPhoneBook.h"

frmPhoneBook::frmPhoneBook(DataControl& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmPhoneBook>()), m_data(data)
{
    ui->setupUi(this);
    Frame1 = ui->Frame1;
    lstEntries = ui->lstEntries;
    lblNone = ui->lblNone;
    lblNone->hide();
    WindowSize::fit(this, WindowSize::Kind::Fixed);

    // A click chooses; so do Enter and a double click for those who use the keyboard.
    connect(lstEntries, &QListWidget::itemClicked, this, &frmPhoneBook::lstEntries_Click);
    connect(lstEntries, &QListWidget::itemActivated, this, &frmPhoneBook::lstEntries_Click);
}

frmPhoneBook::~frmPhoneBook() = default;

void frmPhoneBook::addEntry(const QString& name)
{
    if (!name.isEmpty())
        lstEntries->addItem(name);
}

int frmPhoneBook::exec()
{
    // With no entries the label takes the list's place, and done then lets the dialog close
    // without a choice.
    const bool none = lstEntries->count() == 0;
    lblNone->setVisible(none);
    lstEntries->setVisible(!none);
    if (!none)
        lstEntries->setFocus();
    WindowSize::centre(this);
    return QDialog::exec();
}

void frmPhoneBook::lstEntries_Click(QListWidgetItem* item)
{
    // Once a choice is stored, a further click or activation, such as the second signal of a
    // double click, does nothing.
    if (!item || !m_chosen.isEmpty())
        return;
    try {
        m_data.selectTable(QStringLiteral("System"));
        m_data.edit();
        m_data.setField(QStringLiteral("ISP"), item->text());
        m_data.update();
    } catch (const EngineError& e) {
        // A failed write is cancelled so the record is not left in edit, and the dialog stays open
        // for another try.
        m_data.cancelUpdate();
        Dialogs::message(this,
                         QStringLiteral("The choice could not be stored: %1").arg(e.description()),
                         QString(), QMessageBox::Critical);
        return;
    }
    m_chosen = item->text();
    QDialog::done(Accepted);
}

void frmPhoneBook::done(int result)
{
    // Escape, the close button and reject all end up here; while entries are listed and none is
    // chosen, the close is refused with a message.
    if (m_chosen.isEmpty() && lstEntries->count() > 0) {
        Dialogs::message(this, QStringLiteral("Please Select an ISP by clicking it's name."),
                         QString(), QMessageBox::Information);
        return;
    }
    QDialog::done(result);
}
