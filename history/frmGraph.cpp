#include "history/frmGraph.h"

#include "base/Clock.h"
#include "history/HistoryWindow.h"
#include "history/MonthChart.h"
#include "history/MonthGraph.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"
#include "ui_frmGraph.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>

PageLabel::PageLabel(QWidget* parent) : QLabel(parent)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(24);
    setFrameShape(QFrame::StyledPanel);
}

void PageLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void PageLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

frmGraph::frmGraph(QWidget* parent)
    : QDialog(parent, HistoryWindow::resizableFlags()), ui(std::make_unique<Ui::frmGraph>()),
      m_printer(QPrinter::HighResolution)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_printer.setPageOrientation(QPageLayout::Landscape);
    TChart1 = ui->TChart1;
    Frame1 = ui->Frame1;
    Frame2 = ui->Frame2;
    lbl1 = ui->lbl1;
    lbl2 = ui->lbl2;
    lbl3 = ui->lbl3;
    lbl4 = ui->lbl4;
    Label1 = ui->Label1;
    cmdPrint = ui->cmdPrint;
    cmdExit = ui->cmdExit;
    buildToolbar();
    // The toolbar stands between the page labels and the hint.
    ui->bottomRow->insertWidget(1, TeeCommander1);
    // The chart takes every pixel the window gains.
    ui->layout->setStretchFactor(TChart1, 1);
    ui->bottomRow->setStretchFactor(Label1, 1);

    connect(lbl1, &PageLabel::clicked, TChart1, [this]() { TChart1->setPage(0); });
    connect(lbl2, &PageLabel::clicked, TChart1, &MonthChart::previousPage);
    connect(lbl3, &PageLabel::clicked, TChart1, &MonthChart::nextPage);
    connect(lbl4, &PageLabel::clicked, TChart1,
            [this]() { TChart1->setPage(TChart1->paging().pageCount()); });
    connect(TChart1, &MonthChart::pageChanged, this,
            [this]() { Frame2->setTitle(TChart1->paging().caption()); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmGraph::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    WindowSize::fit(this, WindowSize::Kind::Resizable);
    WindowSize::centre(this);
}

frmGraph::~frmGraph() = default;

void frmGraph::buildToolbar()
{
    TeeCommander1 = new QToolBar(Frame1);
    TeeCommander1->setObjectName(QStringLiteral("TeeCommander1"));
    TeeCommander1->setAccessibleName(QStringLiteral("Chart tools"));
    TeeCommander1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The desktop's icon when it has one, a drawn sign otherwise.
    const auto icon = [this](const char* themeName, const QString& sign) {
        QPixmap picture(QSize(24, 24) * devicePixelRatio());
        picture.setDevicePixelRatio(devicePixelRatio());
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QFont font = this->font();
        font.setBold(true);
        font.setPixelSize(sign.size() > 1 ? 11 : 18);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, sign);
        painter.end();
        return QIcon::fromTheme(QLatin1String(themeName), QIcon(picture));
    };
    const auto tool = [this](const char* name, const QString& text, const QIcon& icon,
                             const QKeySequence& key) {
        QAction* action = TeeCommander1->addAction(icon, text);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        return action;
    };
    actZoomIn = tool("actZoomIn", QStringLiteral("Zoom in"), icon("zoom-in", QStringLiteral("+")),
                     QKeySequence::ZoomIn);
    actZoomOut = tool("actZoomOut", QStringLiteral("Zoom out"),
                      icon("zoom-out", QString(QChar(0x2212))), QKeySequence::ZoomOut);
    actZoomReset =
        tool("actZoomReset", QStringLiteral("Reset zoom"),
             icon("zoom-original", QStringLiteral("1:1")), QKeySequence(Qt::CTRL | Qt::Key_0));
    actSaveImage = tool("actSaveImage", QStringLiteral("Save as image..."),
                        style()->standardIcon(QStyle::SP_DialogSaveButton), QKeySequence::Save);
    actPrintPreview = tool("actPrintPreview", QStringLiteral("Print preview..."),
                           icon("document-print-preview", QStringLiteral("Pre")),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    actPreviousMonth = tool("actPreviousMonth", QStringLiteral("Previous month"),
                            icon("go-previous", QStringLiteral("\u25C0")),
                            QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    actNextMonth =
        tool("actNextMonth", QStringLiteral("Next month"),
             icon("go-next", QStringLiteral("\u25B6")), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    for (QAction* action : {actZoomIn, actZoomOut, actZoomReset, actSaveImage, actPrintPreview,
                            actPreviousMonth, actNextMonth})
        action->setShortcutContext(Qt::WindowShortcut);
    connect(actZoomIn, &QAction::triggered, TChart1, [this]() { TChart1->chart()->zoomIn(); });
    connect(actZoomOut, &QAction::triggered, TChart1, [this]() { TChart1->chart()->zoomOut(); });
    connect(actZoomReset, &QAction::triggered, TChart1,
            [this]() { TChart1->chart()->zoomReset(); });
    connect(actSaveImage, &QAction::triggered, this, &frmGraph::saveImageAs);
    connect(actPrintPreview, &QAction::triggered, this, &frmGraph::printPreview);
    connect(actPreviousMonth, &QAction::triggered, this, &frmGraph::previousMonth);
    connect(actNextMonth, &QAction::triggered, this, &frmGraph::nextMonth);
}

bool frmGraph::Form_Load(Database& db, int rowCount, const QStringList& checkedTables)
{
    m_db = &db;
    m_rowCount = rowCount;
    m_checkedTables = checkedTables;
    try {
        showMonth(Clock::today());
        return true;
    } catch (const std::exception&) {
        Dialogs::message(parentWidget(),
                         QStringLiteral("There was an error loading the graphical data. Please try "
                                        "clicking the button again to reload it."),
                         QString(), QMessageBox::Information);
        return false;
    }
}

void frmGraph::showMonth(const QDate& day)
{
    const MonthGraph graph = MonthGraph::load(*m_db, m_rowCount, m_checkedTables, day);
    m_month = QDate(day.year(), day.month(), 1);
    TChart1->clearBars();
    TChart1->setPointsPerPage(12);
    TChart1->setTitleText(graph.title());
    for (const GraphBar& bar : graph.bars())
        TChart1->addBar(bar.value, bar.label);
    TChart1->updateAverage();
    Frame2->setTitle(QStringLiteral("Pages"));
    const QDate today = Clock::today();
    actNextMonth->setEnabled(m_month < QDate(today.year(), today.month(), 1));
}

void frmGraph::previousMonth()
{
    stepMonth(-1);
}

void frmGraph::nextMonth()
{
    stepMonth(1);
}

void frmGraph::stepMonth(int months)
{
    const QDate today = Clock::today();
    const QDate wanted = m_month.addMonths(months);
    if (!m_db || wanted > QDate(today.year(), today.month(), 1))
        return;
    try {
        showMonth(wanted);
    } catch (const std::exception&) {
        Dialogs::message(this,
                         QStringLiteral("The figures of %1 %2 could not be read.")
                             .arg(MonthGraph::monthName(wanted.month()))
                             .arg(wanted.year()),
                         QString(), QMessageBox::Warning);
    }
}

void frmGraph::cmdPrint_Click()
{
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (dialog.exec() == QDialog::Accepted)
        TChart1->printTo(&m_printer);
}

void frmGraph::printPreview()
{
    QPrintPreviewDialog preview(&m_printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, TChart1, &MonthChart::printTo);
    preview.exec();
}

void frmGraph::saveImageAs()
{
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save the Chart as an Image"),
        QDir::home().filePath(QStringLiteral("Tarvo chart.png")),
        QStringLiteral("PNG image (*.png);;JPEG image (*.jpg *.jpeg);;BMP image (*.bmp)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    saveImage(path);
}

bool frmGraph::saveImage(const QString& path)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    QSaveFile file(path);
    const bool saved = QImageWriter::supportedImageFormats().contains(format) &&
                       file.open(QIODevice::WriteOnly) &&
                       TChart1->grab().save(&file, format.constData()) && file.commit();
    if (!saved)
        Dialogs::message(this,
                         QStringLiteral("The chart could not be saved as \"%1\".")
                             .arg(QDir::toNativeSeparators(path)),
                         QString(), QMessageBox::Warning);
    return saved;
}
