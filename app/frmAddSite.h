#pragma once

#include "app/NewSite.h"

#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// What the two add-site dialogs share: the boxes for the name, the statistics page and the
// site's own admin page, the Cancel and OK buttons, the Enter key and the unload rule. A
// successful OK leaves the site in result(); every other way of closing leaves it empty, so
// that nothing is added.
class AddSiteDialog : public QDialog
{
    Q_OBJECT

public:
    // The OK step, as the button and the Enter key run it.
    void cmdOK_Click();
    // Every way of closing passes here: the unload rule.
    void done(int result) override;
    // The site of a completed OK; empty otherwise.
    NewSite::Site site() const { return m_site; }

protected:
    // innerHeight in twips; the first two labels and boxes are made here.
    AddSiteDialog(int innerHeight, QWidget* parent);

    struct TextLimit
    {
        QLineEdit* box;
        QString value;
        QString message;
    };

    // Places are left, top, width and height in twips; the boxes go into the frame.
    QLabel* addLabel(const char* name, const QString& text, int left, int top, int width,
                     int height);
    QLineEdit* addTextBox(const char* name, int left, int top, int width, int height);
    // Makes Label3, txtIndiv and the buttons; called by each dialog after its own boxes, so
    // that the tab order follows the boxes from top to bottom.
    void addLowerPart(int label3Top, int txtIndivTop, int buttonsTop);

    // Whether the dialog's own boxes let OK go on; false keeps the dialog open.
    virtual bool ownBoxesComplete() { return true; }
    virtual QList<TextLimit> ownLimits() const { return {}; }
    // Adds the dialog's own results to the common ones.
    virtual void takeOwnResults(NewSite::Site&) {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QFrame* Frame1;
    QLabel* Label1;
    QLineEdit* txtName;
    QLabel* Label2;
    QLineEdit* txtURL;
    QLabel* Label3 = nullptr;
    QLineEdit* txtIndiv = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void fitFont();
    bool withinLimits();

    NewSite::Site m_site;
};

// The add-site dialog of an Admin installation: name, statistics page and admin page.
class frmAddSite : public AddSiteDialog
{
    Q_OBJECT

public:
    explicit frmAddSite(QWidget* parent = nullptr);
};
