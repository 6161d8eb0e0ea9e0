#include "app/frmAddSite.h"

#include "app/NewSite.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace {
constexpr int InnerWidth = 6885;
constexpr qreal MinFontSize = 6.5;

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

AddSiteDialog::AddSiteDialog(int innerHeight, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Add A Site To The Database"));
    setFixedSize(QSize(twips(InnerWidth), twips(innerHeight)));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    Label1 = addLabel("Label1",
                      QStringLiteral("Enter the Websites Name (i.e. tarvo.example): (Required)"),
                      120, 240, 6615, 255);
    txtName = addTextBox("txtName", 120, 480, 6615, 285);
    Label2 = addLabel(
        "Label2",
        QStringLiteral("Enter the URL for the statistic's page. You must go to that page and "
                       "right-click in it's frame, choose \"Properties\" and then copy and paste "
                       "that URL here: (Required)"),
        120, 960, 6615, 495);
    txtURL = addTextBox("txtURL", 120, 1440, 6615, 285);
    Label1->setBuddy(txtName);
    Label2->setBuddy(txtURL);
}

QLabel* AddSiteDialog::addLabel(const char* name, const QString& text, int left, int top, int width,
                                int height)
{
    auto* label = new QLabel(text, Frame1);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(twipsRect(left, top, width, height));
    return label;
}

QLineEdit* AddSiteDialog::addTextBox(const char* name, int left, int top, int width, int height)
{
    auto* box = new QLineEdit(Frame1);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(twipsRect(left, top, width, height));
    return box;
}

void AddSiteDialog::addLowerPart(int label3Top, int txtIndivTop, int buttonsTop)
{
    Label3 = addLabel(
        "Label3",
        QStringLiteral("Enter the URL from the browser's URLbar that will take you directly to "
                       "this individual sites admin page. (Not the admin page for ALL of your "
                       "hosted sites. Read the help file to be sure your putting in the correct "
                       "urls for each of these lines. (Optional)"),
        120, label3Top, 6615, 615);
    txtIndiv = addTextBox("txtIndiv", 120, txtIndivTop, 6615, 285);
    Label3->setBuddy(txtIndiv);
    // The frame reaches down to just above the buttons.
    Frame1->setGeometry(twipsRect(0, 0, InnerWidth, buttonsTop - 75));

    cmdCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsRect(0, buttonsTop, 3375, 615));
    cmdOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"),
                            this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(3600, buttonsTop, 3255, 615));
    cmdOK->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOK, &QPushButton::clicked, this, &AddSiteDialog::cmdOK_Click);

    fitFont();

    // The dialog sees every key before its controls do.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void AddSiteDialog::fitFont()
{
    // The places were laid out for a narrow 8-point font; a wider font is made smaller until
    // every label's text fits its place.
    const QList<QLabel*> labels = Frame1->findChildren<QLabel*>();
    QFont candidate = font();
    for (qreal size = 8; size >= MinFontSize; size -= 0.5) {
        candidate.setPointSizeF(size);
        setFont(candidate);
        if (std::all_of(labels.cbegin(), labels.cend(), [](const QLabel* label) {
                return label->heightForWidth(label->width()) <= label->height();
            }))
            return;
    }
}

bool AddSiteDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        // Taken here, so that it cannot also press the focused button (Cancel, say) or the
        // default button a second time.
        cmdOK_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AddSiteDialog::cmdOK_Click()
{
    if (!txtName->text().isEmpty() && !txtURL->text().isEmpty()) {
        if (!ownBoxesComplete() || !withinLimits())
            return;
        NewSite::Site site;
        site.name = txtName->text();
        site.indiv = txtIndiv->text();
        site.url = NewSite::withScheme(txtURL->text());
        takeOwnResults(site);
        m_site = site;
    }
    accept();
}

bool AddSiteDialog::withinLimits()
{
    QList<TextLimit> limits{
        {txtName, txtName->text(),
         QStringLiteral("The site name may be at most %1 characters long.")},
        {txtURL, NewSite::withScheme(txtURL->text()),
         QStringLiteral("The address of the statistics page may be at most %1 characters long, "
                        "\"http://\" included.")},
    };
    limits += ownLimits();
    limits << TextLimit{txtIndiv, txtIndiv->text(),
                        QStringLiteral("The address of the site's own admin page may be at most "
                                       "%1 characters long.")};
    for (const TextLimit& limit : limits) {
        if (limit.value.size() > NewSite::MaxTextLength) {
            Dialogs::message(this, limit.message.arg(NewSite::MaxTextLength), QString(),
                             QMessageBox::Warning);
            limit.box->setFocus();
            limit.box->selectAll();
            return false;
        }
    }
    return true;
}

void AddSiteDialog::done(int result)
{
    // Only a completed OK hands a site back; Cancel, Escape and the close box add nothing,
    // even when both boxes hold text.
    if (result != Accepted)
        m_site = NewSite::Site();
    QDialog::done(result);
}

void AddSiteDialog::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

frmAddSite::frmAddSite(QWidget* parent) : AddSiteDialog(3915, parent)
{
    addLowerPart(1920, 2640, 3240);
}
