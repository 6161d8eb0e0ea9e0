/*
 * Builds a chart window's toolbar and carries out its tools on one QChartView. The constructor
 * makes the actions through add and icon and wires zoom and print preview, while the window calls
 * saving, printing and byte labelling itself. The QPrinter is a member, so settings chosen in one
 * print or preview dialog carry over to the next. The object is owned by the window and the
 * toolbar by parent.
 */
#include "history/ChartTools.h"

#include "history/ByteAxis.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCategoryAxis>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>

ChartTools::ChartTools(QChartView* chart, QWidget* window, QWidget* parent)
    : QObject(window), m_chart(chart), m_window(window), m_toolbar(new QToolBar(parent)),
      m_printer(QPrinter::HighResolution)
{
    // Each print or preview dialog opens on landscape pages unless the user has changed them.
    m_printer.setPageOrientation(QPageLayout::Landscape);
    m_toolbar->setObjectName(QStringLiteral("TeeCommander1"));
    m_toolbar->setAccessibleName(QStringLiteral("Chart tools"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each tool takes the desktop theme's icon when there is one and a drawn sign otherwise; the
    // zoom-out sign is a minus-sign character.
    actZoomIn = add("actZoomIn", QStringLiteral("Zoom in"), icon("zoom-in", QStringLiteral("+")),
                    QKeySequence::ZoomIn);
    actZoomOut = add("actZoomOut", QStringLiteral("Zoom out"),
                     icon("zoom-out", QString(QChar(0x2212))), QKeySequence::ZoomOut);
    actZoomReset =
        add("actZoomReset", QStringLiteral("Reset zoom"),
            icon("zoom-original", QStringLiteral("1:1")), QKeySequence(Qt::CTRL | Qt::Key_0));
    actSaveImage =
        add("actSaveImage", QStringLiteral("Save as image..."),
            window->style()->standardIcon(QStyle::SP_DialogSaveButton), QKeySequence::Save);
    actPrintPreview = add("actPrintPreview", QStringLiteral("Print preview..."),
                          icon("document-print-preview", QStringLiteral("Pre")),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(actZoomIn, &QAction::triggered, chart, [chart]() { chart->chart()->zoomIn(); });
    connect(actZoomOut, &QAction::triggered, chart, [chart]() { chart->chart()->zoomOut(); });
    connect(actZoomReset, &QAction::triggered, chart, [chart]() { chart->chart()->zoomReset(); });
    connect(actPrintPreview, &QAction::triggered, this, &ChartTools::printPreview);
}

QAction* ChartTools::add(const char* name, const QString& text, const QIcon& icon,
                         const QKeySequence& key)
{
    QAction* action = m_toolbar->addAction(icon, text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    // WindowShortcut lets the key work anywhere in the chart window, not only while the toolbar
    // has focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // The tool tip is the text followed by the shortcut, in brackets and in the platform's own
    // notation.
    action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    return action;
}

QIcon ChartTools::icon(const char* themeName, const QString& sign) const
{
    const qreal ratio = m_window->devicePixelRatio();
    // The pixmap holds device pixels while painting uses 24 by 24 logical ones, so the sign stays
    // sharp on high-density screens.
    QPixmap picture(QSize(24, 24) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QFont font = m_window->font();
    font.setBold(true);
    // A sign of more than one character, such as "1:1" or "Pre", gets the smaller font so that it
    // fits the 24-pixel square.
    font.setPixelSize(sign.size() > 1 ? 11 : 18);
    painter.setFont(font);
    painter.setPen(m_window->palette().color(QPalette::ButtonText));
    painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, sign);
    painter.end();
    return QIcon::fromTheme(QLatin1String(themeName), QIcon(picture));
}

void ChartTools::saveImageAs(const QString& suggestedName)
{
    QString path = QFileDialog::getSaveFileName(
        m_window, QStringLiteral("Save the Chart as an Image"),
        QDir::home().filePath(suggestedName),
        QStringLiteral("PNG image (*.png);;JPEG image (*.jpg *.jpeg);;BMP image (*.bmp)"));
    if (path.isEmpty())
        return;
    // A name without a suffix becomes a PNG file, the first format the filter offers.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    saveImage(path);
}

bool ChartTools::saveImage(const QString& path)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    QSaveFile file(path);
    // The && chain stops at the first failing step, so an unsupported suffix opens no file.
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    const bool saved = QImageWriter::supportedImageFormats().contains(format) &&
                       file.open(QIODevice::WriteOnly) &&
                       m_chart->grab().save(&file, format.constData()) && file.commit();
    if (!saved)
        Dialogs::message(m_window,
                         QStringLiteral("The chart could not be saved as \"%1\".")
                             .arg(QDir::toNativeSeparators(path)),
                         QString(), QMessageBox::Warning);
    return saved;
}

void ChartTools::print()
{
    QPrintDialog dialog(&m_printer, m_window);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // A cancelled dialog prints nothing.
    if (dialog.exec() == QDialog::Accepted)
        printTo(m_chart, &m_printer);
}

void ChartTools::printPreview()
{
    QPrintPreviewDialog preview(&m_printer, m_window);
    preview.setObjectName(QStringLiteral("printPreview"));
    // The preview asks for its pages each time it repaints, and each request renders the chart
    // anew.
    connect(&preview, &QPrintPreviewDialog::paintRequested, m_chart,
            [this](QPrinter* printer) { printTo(m_chart, printer); });
    preview.exec();
}

void ChartTools::printTo(QChartView* chart, QPrinter* printer)
{
    QPainter painter(printer);
    // The viewport is the printable page in the printer's device units.
    const QRect page = painter.viewport();
    QSizeF size = chart->viewport()->size();
    // Example: a viewport of 800 by 400 on a page of 4000 by 3000 becomes 4000 by 2000, placed at
    // the page's top left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    // Rendering the view's viewport, rather than the whole chart, keeps the present zoom on paper.
    chart->render(&painter, QRectF(page.topLeft(), size), chart->viewport()->rect());
}

void ChartTools::labelInBytes(QCategoryAxis* axis)
{
    // ByteAxis reads the axis's present range, so relabelling after a zoom fits the new range.
    const ByteAxis bytes(axis->min(), axis->max());
    axis->setTitleText(bytes.title());
    // Every old label goes first, since the ticks of the new range replace them all.
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    // A category ends where its label stands; the first one starts below the range so that a
    // label can stand on the range's lower end.
    axis->setStartValue(axis->min() - 1);
    for (const ByteAxis::Tick& tick : bytes.ticks())
        axis->append(tick.label, tick.value);
}
