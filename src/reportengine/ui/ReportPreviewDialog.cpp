/*
 * Shows a modal preview of a rendered report one page at a time, with page navigation, zoom,
 * printing and export. The constructor builds a button bar and a scroll area whose label holds the
 * page image. Each page, zoom or resize change ends in updatePage, which takes the scale from
 * effectiveZoom, renders the current page at that resolution and refreshes the labels and button
 * states. Zoom is either a fixed factor or one of two fit modes that are recomputed from the
 * viewport size. Saving goes through saveTo and printing through ReportPrinting, and both show
 * their errors through the UserInterface.
 */
#include "reportengine/ui/ReportPreviewDialog.h"

#include "reportengine/render/ExportError.h"
#include "reportengine/render/ReportRenderer.h"
#include "reportengine/ui/PrintError.h"
#include "reportengine/ui/ReportPrinting.h"
#include "session/UserInterface.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 4.0;
// zoomIn multiplies by this step and zoomOut divides by it, so 100 % becomes 125 % and then 156 %,
// and one zoomOut brings 125 % back to 100 %.
constexpr double kZoomStep = 1.25;
// effectiveZoom subtracts this margin on both sides of the viewport before fitting the page.
constexpr int kPageMargin = 12; // pixels of background around the page

// Shared by every preview dialog; the next saveAs uses it instead of a file dialog and clears it,
// so it applies to one save only.
QString s_nextSaveFileName;

// Replaces each of the characters \/:*?"<>| and every control character below 0x20 with an
// underscore, so "Runde 1/2" becomes "Runde 1_2". The title is trimmed first, so an empty or
// all-blank title yields "Bericht".
QString suggestedFileName(const QString &title)
{
    QString name = title.trimmed();
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    return name.isEmpty() ? QStringLiteral("Bericht") : name;
}

} // namespace

// The renderer is owned by the dialog; the printer is not and may be null, in which case printing
// is disabled. The UserInterface is held by reference and must outlive the dialog.
ReportPreviewDialog::ReportPreviewDialog(const Report::ReportDocument &document, QPrinter *printer,
                                         UserInterface &ui, QWidget *parent)
    : QDialog(parent), m_renderer(std::make_unique<Render::ReportRenderer>(document)),
      m_printer(printer), m_ui(ui)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(document.title.isEmpty() ? QStringLiteral("Vorschau") : document.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);

    auto *bar = new QHBoxLayout;
    m_first = addButton(QStringLiteral("previewFirst"), QStringLiteral("|<"),
                        QStringLiteral("Erste Seite"));
    m_previous = addButton(QStringLiteral("previewPrevious"), QStringLiteral("<"),
                           QStringLiteral("Vorherige Seite"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("previewPageLabel"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    // Sized for the widest expected text, so the bar does not shift as the page numbers change.
    m_pageLabel->setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("Seite 888 von 888")));
    m_next = addButton(QStringLiteral("previewNext"), QStringLiteral(">"),
                       QStringLiteral("Nächste Seite"));
    m_last = addButton(QStringLiteral("previewLast"), QStringLiteral(">|"),
                       QStringLiteral("Letzte Seite"));
    QPushButton *zoomOutButton = addButton(QStringLiteral("previewZoomOut"), QStringLiteral("−"),
                                           QStringLiteral("Verkleinern"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("previewZoomLabel"));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_zoomLabel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("888 %")));
    QPushButton *zoomInButton = addButton(QStringLiteral("previewZoomIn"), QStringLiteral("+"),
                                          QStringLiteral("Vergrößern"));
    QPushButton *wholePage =
        addButton(QStringLiteral("previewWholePage"), QStringLiteral("&Ganze Seite"),
                  QStringLiteral("Die ganze Seite zeigen"));
    QPushButton *pageWidth =
        addButton(QStringLiteral("previewPageWidth"), QStringLiteral("Seiten&breite"),
                  QStringLiteral("Die Seite so breit wie das Fenster zeigen"));
    m_print = addButton(QStringLiteral("previewPrint"), QStringLiteral("&Drucken"),
                        QStringLiteral("Auf dem eingestellten Drucker drucken"));
    QPushButton *save =
        addButton(QStringLiteral("previewSave"), QStringLiteral("&Speichern unter ..."),
                  QStringLiteral("Als Datei speichern"));
    QPushButton *close =
        addButton(QStringLiteral("previewClose"), QStringLiteral("S&chließen"), QString());

    // Keys of their own beside the access keys of the captions, which a button's own
    // shortcut would replace: Alt+D and Ctrl+P both print.
    const auto bind = [this](QPushButton *button, const QKeySequence &keys) {
        // The shortcut belongs to the dialog, so it works wherever the focus is. The isEnabled
        // check makes a disabled button, such as "previous" on the first page, ignore its key.
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        // The tooltip gains the key in the platform's notation, for example "Erste Seite
        // (Ctrl+Home)".
        button->setToolTip(button->toolTip() + QStringLiteral(" (")
                           + keys.toString(QKeySequence::NativeText) + u')');
    };
    bind(m_first, QKeySequence(Qt::CTRL | Qt::Key_Home));
    bind(m_previous, QKeySequence(Qt::Key_PageUp));
    bind(m_next, QKeySequence(Qt::Key_PageDown));
    bind(m_last, QKeySequence(Qt::CTRL | Qt::Key_End));
    bind(zoomInButton, QKeySequence::ZoomIn);
    bind(zoomOutButton, QKeySequence::ZoomOut);
    bind(m_print, QKeySequence::Print);
    bind(save, QKeySequence::Save);
    // printReport also returns early when there is no printer, so the key cannot start a print
    // either.
    m_print->setEnabled(m_printer != nullptr);
    // The symbol buttons are reached by their keys; Tab goes to the commands with words and
    // to the page, where the arrows scroll.
    for (QPushButton *b : {m_first, m_previous, m_next, m_last, zoomOutButton, zoomInButton})
        b->setFocusPolicy(Qt::NoFocus);

    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_previous),
                       static_cast<QWidget *>(m_pageLabel), static_cast<QWidget *>(m_next),
                       static_cast<QWidget *>(m_last)})
        bar->addWidget(w);
    bar->addSpacing(16);
    for (QWidget *w : {static_cast<QWidget *>(zoomOutButton), static_cast<QWidget *>(m_zoomLabel),
                       static_cast<QWidget *>(zoomInButton), static_cast<QWidget *>(wholePage),
                       static_cast<QWidget *>(pageWidth)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(m_print);
    bar->addWidget(save);
    bar->addWidget(close);

    // Has no parent here; setWidget below gives it to the scroll area.
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("previewPageView"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("previewScrollArea"));
    // Keeps a page that is smaller than the viewport centred on the dark background.
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_pageView);
    // Lets Tab reach the page so that the arrow keys scroll it.
    m_scroll->setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QPushButton::clicked, this, &ReportPreviewDialog::firstPage);
    connect(m_previous, &QPushButton::clicked, this, &ReportPreviewDialog::previousPage);
    connect(m_next, &QPushButton::clicked, this, &ReportPreviewDialog::nextPage);
    connect(m_last, &QPushButton::clicked, this, &ReportPreviewDialog::lastPage);
    connect(zoomInButton, &QPushButton::clicked, this, &ReportPreviewDialog::zoomIn);
    connect(zoomOutButton, &QPushButton::clicked, this, &ReportPreviewDialog::zoomOut);
    connect(wholePage, &QPushButton::clicked, this, [this] { setZoomMode(ZoomMode::WholePage); });
    connect(pageWidth, &QPushButton::clicked, this, [this] { setZoomMode(ZoomMode::PageWidth); });
    connect(m_print, &QPushButton::clicked, this, &ReportPreviewDialog::printReport);
    connect(save, &QPushButton::clicked, this, &ReportPreviewDialog::saveAs);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // As tall as an A4 page wants, but never beyond the screen.
    QSize size(900, 1000);
    // Uses the parent's screen, or the primary screen without a parent, and leaves 40 by 60 pixels
    // of slack. On an available area of 1920 by 1040 the bound is 1880 by 980, so the dialog
    // becomes 900 by 980.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
    // Renders once before the dialog is shown; showEvent renders again.
    updatePage();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::preview(const Report::ReportDocument &document, QPrinter *printer,
                                  UserInterface &ui, QWidget *parent)
{
    // Blocks until the operator closes the dialog, which lives on the stack for that time only.
    ReportPreviewDialog dialog(document, printer, ui, parent);
    dialog.exec();
}

void ReportPreviewDialog::setNextSaveFileName(const QString &fileName)
{
    s_nextSaveFileName = fileName;
}

QStringList ReportPreviewDialog::saveFilters()
{
    QStringList filters;
    for (Render::ExportFormat format : Render::ReportExport::formats())
        filters.append(Render::ReportExport::filter(format));
    return filters;
}

int ReportPreviewDialog::pageCount() const
{
    return m_renderer->pageCount();
}

int ReportPreviewDialog::currentPage() const
{
    return m_page;
}

void ReportPreviewDialog::setCurrentPage(int page)
{
    // Clamps to the existing pages: page 7 of a 5-page report becomes index 4. An unchanged page
    // returns before any render, and the scroll position is kept.
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == m_page)
        return;
    m_page = page;
    updatePage();
    // A new page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

double ReportPreviewDialog::zoomFactor() const
{
    // Also in the fit modes, this returns the scale actually in use, not the stored factor.
    return effectiveZoom();
}

void ReportPreviewDialog::setZoomFactor(double factor)
{
    m_zoom = std::clamp(factor, kMinZoom, kMaxZoom);
    // In Factor mode a resize no longer changes the scale.
    m_zoomMode = ZoomMode::Factor;
    updatePage();
}

void ReportPreviewDialog::setZoomMode(ZoomMode mode)
{
    // Freezes the scale that the fit mode currently gives, so the page does not jump when the mode
    // changes.
    if (mode == ZoomMode::Factor)
        m_zoom = effectiveZoom();
    m_zoomMode = mode;
    updatePage();
}

bool ReportPreviewDialog::saveTo(const QString &fileName,
                                 std::optional<Render::ExportFormat> format)
{
    QString target = fileName;
    // Without a format, as for a name set through setNextSaveFileName, PDF is assumed.
    Render::ExportFormat chosen = format.value_or(Render::ExportFormat::Pdf);
    // A suffix the operator typed wins over the chosen filter; a dot that starts no known
    // suffix ("Runde 3.Lauf") is part of the name.
    if (const auto bySuffix = Render::ReportExport::formatForFileName(fileName))
        chosen = *bySuffix;
    else
        target += u'.' + Render::ReportExport::defaultSuffix(chosen);
    try {
        Render::ReportExport::exportDocument(*m_renderer, target, chosen);
    } catch (const Render::ExportError &error) {
        // The error is shown and m_lastSaveDir stays unchanged.
        m_ui.information(error.message());
        return false;
    }
    // The next file dialog opens in this folder.
    m_lastSaveDir = QFileInfo(target).absolutePath();
    return true;
}

// Returns false when there is no printer, when the operator cancelled, or after a PrintError has
// been shown. Other exceptions pass on to the caller.
bool ReportPreviewDialog::printReport()
{
    if (!m_printer)
        return false;
    try {
        // Follows the engine-wide progress switch.
        return ReportPrinting::print(*m_renderer, m_printer, ReportPrinting::progressShown(), this);
    } catch (const Render::PrintError &error) {
        m_ui.information(error.message());
    }
    return false;
}

void ReportPreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the fit modes depend on the viewport size.
    if (m_zoomMode != ZoomMode::Factor)
        updatePage();
}

void ReportPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updatePage();
    // Gives the focus to the page, so the arrow and page keys act on it at once.
    m_scroll->setFocus();
}

void ReportPreviewDialog::firstPage()
{
    setCurrentPage(0);
}

void ReportPreviewDialog::previousPage()
{
    // On the first page the index clamps back to 0 and nothing changes.
    setCurrentPage(m_page - 1);
}

void ReportPreviewDialog::nextPage()
{
    setCurrentPage(m_page + 1);
}

void ReportPreviewDialog::lastPage()
{
    setCurrentPage(pageCount() - 1);
}

void ReportPreviewDialog::zoomIn()
{
    // Starts from the scale in use, so from a fitted 0.8 this gives 1.0 and switches to Factor
    // mode.
    setZoomFactor(effectiveZoom() * kZoomStep);
}

void ReportPreviewDialog::zoomOut()
{
    setZoomFactor(effectiveZoom() / kZoomStep);
}

void ReportPreviewDialog::saveAs()
{
    if (!s_nextSaveFileName.isEmpty()) {
        const QString fileName = s_nextSaveFileName;
        s_nextSaveFileName.clear();
        saveTo(fileName);
        return;
    }
    // Opens the home folder until a save has succeeded.
    const QString dir = m_lastSaveDir.isEmpty() ? QDir::homePath() : m_lastSaveDir;
    QFileDialog dialog(this, QStringLiteral("Speichern unter"), dir);
    dialog.setObjectName(QStringLiteral("previewSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(saveFilters());
    // The suggested name always ends in .pdf, whichever filter the operator later picks.
    dialog.selectFile(suggestedFileName(m_renderer->document().title) + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The filter's format applies only when the typed name has no known suffix.
    saveTo(dialog.selectedFiles().constFirst(),
           Render::ReportExport::formatForFilter(dialog.selectedNameFilter()));
}

QPushButton *ReportPreviewDialog::addButton(const QString &objectName, const QString &text,
                                            const QString &toolTip)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    // Keeps any bar button from becoming the dialog's default, so Enter does not trigger it.
    button->setAutoDefault(false);
    return button;
}

// In the fit modes, converts the page size from millimetres to pixels and divides the viewport by
// it. Take an A4 page at 96 dpi: it is 793.7 by 1122.5 pixels. A viewport of 876 by 900 gives a
// width zoom of (876 - 24) / 793.7 = 1.07, and WholePage lowers that to (900 - 24) / 1122.5 =
// 0.78.
double ReportPreviewDialog::effectiveZoom() const
{
    if (m_zoomMode == ZoomMode::Factor)
        return m_zoom;
    const QSizeF pageMm = m_renderer->pageSize();
    const double pageWidth = pageMm.width() / 25.4 * logicalDpiX();
    const double pageHeight = pageMm.height() / 25.4 * logicalDpiY();
    // This is the size the viewport would have without scroll bars.
    const QSize viewport = m_scroll->maximumViewportSize();
    const double availableWidth = viewport.width() - 2 * kPageMargin;
    double zoom = availableWidth / pageWidth;
    if (m_zoomMode == ZoomMode::WholePage) {
        zoom = std::min(zoom, (viewport.height() - 2 * kPageMargin) / pageHeight);
    } else if (zoom * pageHeight > viewport.height()) {
        // The page will scroll, so the vertical scroll bar takes part of the width.
        zoom = (availableWidth - m_scroll->verticalScrollBar()->sizeHint().width()) / pageWidth;
    }
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

void ReportPreviewDialog::updatePage()
{
    const double zoom = effectiveZoom();
    const double ratio = devicePixelRatioF();
    // Renders at physical pixels: 96 dpi at 100 % on a screen of ratio 2 gives 192 dpi. Setting
    // the ratio on the image makes it display at its logical size.
    QImage image = m_renderer->renderPage(m_page, logicalDpiX() * zoom * ratio);
    image.setDevicePixelRatio(ratio);
    m_pageView->setPixmap(QPixmap::fromImage(image));
    // The label takes the logical size, so the scroll area's scroll bars match the page.
    m_pageView->resize(image.deviceIndependentSize().toSize());

    const int count = pageCount();
    m_pageLabel->setText(QStringLiteral("Seite %1 von %2").arg(m_page + 1).arg(count));
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(zoom * 100)));
    // On a single-page report all four navigation buttons are disabled.
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < count - 1);
    m_last->setEnabled(m_page < count - 1);
}
