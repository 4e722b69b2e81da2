/*
 * Sends report pages to a QPrinter without a print dialog. printPages does the work for one
 * renderer: it picks the pages from the printer's range, sets the document name, full-page mode
 * and page layout, then paints each page through one QPainter. Before each page it asks an
 * optional Progress callback, and a false answer aborts the job. The print overloads wrap
 * printPages and add a progress dialog when asked. printBatch prints many documents as one job
 * through a PageSequence. Failures become PrintError with German messages that name the printer or
 * the output file.
 */
#include "reportengine/ui/ReportPrinting.h"

#include "reportengine/render/PageSequence.h"
#include "reportengine/render/ReportRenderer.h"
#include "reportengine/ui/PrintError.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <atomic>

namespace {

// Atomic, so reading and setting it from different threads is defined; the default is on.
std::atomic<bool> s_progressShown{true};

// A printer named in a message: a print to a file by the file's name.
QString printerName(const QPrinter *printer)
{
    return printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
}

Render::PrintError cannotOpen(const QPrinter *printer)
{
    return Render::PrintError(
        QStringLiteral("Der Drucker „%1“ konnte nicht geöffnet werden.").arg(printerName(printer)));
}

Render::PrintError printFailed(const QPrinter *printer)
{
    return Render::PrintError(
        QStringLiteral("Der Druck auf „%1“ ist fehlgeschlagen.").arg(printerName(printer)));
}

} // namespace

bool ReportPrinting::printPages(const Render::ReportRenderer &renderer, QPrinter *printer,
                                const Progress &progress)
{
    if (!printer)
        throw Render::PrintError(QStringLiteral("Es ist kein Drucker eingerichtet."));

    // The range is clamped to the report: with 5 pages, fromPage 2 and toPage 9 give indices 1 to
    // 4, so count is 4. A fromPage of 0 means all pages, and a fromPage of 8 gives only the last
    // page.
    int first = 0;
    int last = renderer.pageCount() - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = std::min(printer->fromPage() - 1, last);
        if (printer->toPage() > 0)
            last = std::min(printer->toPage() - 1, last);
    }
    const int count = last - first + 1;

    // The first question comes before the painter opens the job, so cancelling here leaves no job
    // behind.
    if (progress && !progress(1, count))
        return false;
    printer->setDocName(renderer.document().title);
    printer->setFullPage(true);
    // A printer that does not offer the paper keeps its own; the page is still painted at true
    // size.
    printer->setPageLayout(Render::ReportRenderer::pageLayoutFor(renderer.document().page));

    QPainter painter;
    // begin starts the print job; if it fails, the printer is reported as not openable.
    if (!painter.begin(printer))
        throw cannotOpen(printer);
    for (int page = first; page <= last; ++page) {
        // newPage only separates pages, so the first page needs none.
        if (page > first) {
            if (progress && !progress(page - first + 1, count)) {
                // The job is aborted before the painter ends, so it is discarded rather than
                // finished.
                printer->abort();
                painter.end();
                return false;
            }
            if (!printer->newPage()) {
                painter.end();
                throw printFailed(printer);
            }
        }
        renderer.paintPage(&painter, page);
    }
    // Ending the painter completes the job, and a failure at that point still counts as a failed
    // print.
    if (!painter.end())
        throw printFailed(printer);
    return true;
}

bool ReportPrinting::print(const Report::ReportDocument &document, QPrinter *printer,
                           bool showProgress, QWidget *parent)
{
    const Render::ReportRenderer renderer(document);
    return print(renderer, printer, showProgress, parent);
}

bool ReportPrinting::print(const Report::ReportDocument &document, QPrinter *printer,
                           QWidget *parent)
{
    return print(document, printer, progressShown(), parent);
}

bool ReportPrinting::print(const Render::ReportRenderer &renderer, QPrinter *printer,
                           bool showProgress, QWidget *parent)
{
    if (!showProgress)
        return printPages(renderer, printer);

    const std::unique_ptr<QProgressDialog> dialog =
        progressDialog(renderer.document().title, parent);
    QProgressDialog &progress = *dialog;
    // The value counts the pages already done, so page 3 of 10 shows 2. processEvents lets a click
    // on cancel arrive before wasCanceled is read.
    const bool done = printPages(renderer, printer, [&progress](int page, int pageCount) {
        progress.setMaximum(pageCount);
        progress.setLabelText(QStringLiteral("Drucke Seite %1 von %2").arg(page).arg(pageCount));
        progress.setValue(page - 1);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Fills the bar also after a cancel; the dialog is destroyed when the function returns.
    progress.setValue(progress.maximum());
    return done;
}

bool ReportPrinting::printBatch(QPrinter *printer, const QString &title, int count,
                                const Source &source, QWidget *parent)
{
    if (!printer)
        throw Render::PrintError(QStringLiteral("Es ist kein Drucker eingerichtet."));
    const std::unique_ptr<QProgressDialog> dialog = progressDialog(title, parent);
    QProgressDialog &progress = *dialog;
    progress.setMaximum(count);

    printer->setDocName(title);
    printer->setFullPage(true);
    // The sequence receives the abort as a callback, so it can drop the job when printing stops
    // early.
    Render::PageSequence pages(printer, [printer] { printer->abort(); });
    for (int i = 0; i < count; ++i) {
        progress.setLabelText(QStringLiteral("Drucke Bogen %1 von %2").arg(i + 1).arg(count));
        progress.setValue(i);
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            return false; // the sequence discards the job
        const Report::ReportDocument *document = source(i);
        // A null document is skipped. A failed add before any page has printed means the printer
        // never opened; a later one is a failed print.
        if (document && !pages.add(Render::ReportRenderer(*document)))
            throw pages.pageCount() == 0 ? cannotOpen(printer) : printFailed(printer);
    }
    progress.setValue(count);
    if (!pages.finish())
        throw printFailed(printer);
    return true;
}

std::unique_ptr<QProgressDialog> ReportPrinting::progressDialog(const QString &title,
                                                                QWidget *parent)
{
    auto progress = std::make_unique<QProgressDialog>(parent);
    progress->setObjectName(QStringLiteral("printProgress"));
    progress->setWindowTitle(title);
    progress->setCancelButtonText(QStringLiteral("&Abbrechen"));
    // Blocks input to the other windows while processEvents runs, so the cancel button is the only
    // control that responds.
    progress->setWindowModality(Qt::ApplicationModal);
    // Appears only after 500 ms, so short jobs show no dialog. With auto close and auto reset off,
    // reaching the maximum neither hides nor resets the dialog.
    progress->setMinimumDuration(500);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    return progress;
}

void ReportPrinting::setProgressShown(bool shown)
{
    s_progressShown = shown;
}

bool ReportPrinting::progressShown()
{
    return s_progressShown;
}
