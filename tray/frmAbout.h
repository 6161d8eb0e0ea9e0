#pragma once

#include <QDialog>
#include <QLabel>
#include <memory>

class QFrame;

namespace Ui {
class frmAbout;
}

// A link of the About window. Moving the mouse over it highlights it; the window ends the
// highlight. A click, or Enter or Space while it has the focus, activates it.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget* parent = nullptr);

    // Underlined white text.
    void highlight();
    // Drops the underline and turns white text black; a link never highlighted keeps its
    // default colour.
    void endHighlight();

signals:
    void activated();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTextColour(const QColor& colour);
};

// The About window: the maker's website and support e-mail address as links, and the legal
// notice.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    static inline const QString WebAddress = QStringLiteral("http://www.tarvo.example/");
    static inline const QString MailAddress = QStringLiteral("support@tarvo.example");

    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void lblWeb_Click();
    void lblMail_Click();
    void Frame1_MouseMove();

    std::unique_ptr<Ui::frmAbout> ui;
    QFrame* Frame1;
    LinkLabel* lblWeb;
    LinkLabel* lblMail;
};
