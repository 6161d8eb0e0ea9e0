#include "app/frmPhoneBook.h"

#include "ui/Dialogs.h"
#include "ui/Twips.h"
#include "db/DataControl.h"
#include "db/EngineError.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

frmPhoneBook::frmPhoneBook(DataControl& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_data(data)
{
    setObjectName(QStringLiteral("frmPhoneBook"));
    setWindowTitle(QStringLiteral("PhoneBook"));
    setFixedSize(twips(4500), twips(3300));

    Frame1 = new QGroupBox(QStringLiteral("Select the ISP to use from the list below "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 120, 4260, 3060));
    auto* layout = new QVBoxLayout(Frame1);
    lstEntries = new QListWidget(Frame1);
    lstEntries->setObjectName(QStringLiteral("lstEntries"));
    lstEntries->setAccessibleName(QStringLiteral("Dial-up connections"));
    layout->addWidget(lstEntries);
    lblNone =
        new QLabel(QStringLiteral("No dial-up connections are set up on this computer."), Frame1);
    lblNone->setObjectName(QStringLiteral("lblNone"));
    lblNone->setWordWrap(true);
    lblNone->hide();
    layout->addWidget(lblNone);

    // A click chooses; so do Enter and a double click for those who use the keyboard.
    connect(lstEntries, &QListWidget::itemClicked, this, &frmPhoneBook::lstEntries_Click);
    connect(lstEntries, &QListWidget::itemActivated, this, &frmPhoneBook::lstEntries_Click);
}

void frmPhoneBook::addEntry(const QString& name)
{
    if (!name.isEmpty())
        lstEntries->addItem(name);
}

int frmPhoneBook::exec()
{
    const bool none = lstEntries->count() == 0;
    lblNone->setVisible(none);
    lstEntries->setVisible(!none);
    if (!none)
        lstEntries->setFocus();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return QDialog::exec();
}

void frmPhoneBook::lstEntries_Click(QListWidgetItem* item)
{
    if (!item || !m_chosen.isEmpty())
        return;
    try {
        m_data.selectTable(QStringLiteral("System"));
        m_data.edit();
        m_data.setField(QStringLiteral("ISP"), item->text());
        m_data.update();
    } catch (const EngineError& e) {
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
    if (m_chosen.isEmpty() && lstEntries->count() > 0) {
        Dialogs::message(this, QStringLiteral("Please Select an ISP by clicking it's name."),
                         QString(), QMessageBox::Information);
        return;
    }
    QDialog::done(result);
}
