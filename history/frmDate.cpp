#include "history/frmDate.h"

#include "history/HistoryWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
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
    HistoryWindow::fixSizeAndCentre(this, QSize(640, 420));
}

void frmDate::setReport(const QString& text)
{
    // A plain text box ends lines at LF; the report's CR LF line ends become line breaks.
    QString shown = text;
    txtDate->setPlainText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}
