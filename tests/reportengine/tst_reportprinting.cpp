/*
 * Checks that ReportPrinting::printPages prints each page of a three-page rank list into a PDF
 * printer, calls the progress callback once per page with the page number counted from 1 and the
 * page count, names the print job after the report title, and returns false once the callback
 * returns false.
 */
#include "reportengine/render/ReportRenderer.h"
#include "reportengine/ui/ReportPrinting.h"
#include "support/ReportTestUtil.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTestUtil;

class TestReportPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsAllPagesWithProgressAndCancel();
};

void TestReportPrinting::printsAllPagesWithProgressAndCancel()
{
    QTemporaryDir dir;
    const Render::ReportRenderer renderer(rankListDocument(120));
    QCOMPARE(renderer.pageCount(), 3);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    QList<QPair<int, int>> calls;
    // Returning true from the callback on every page lets the job run to its end.
    QVERIFY(ReportPrinting::printPages(renderer, &printer, [&calls](int page, int count) {
        calls.append({page, count});
        return true;
    }));
    QCOMPARE(calls, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    QCOMPARE(pdfPageCount(printer.outputFileName()), 3);
    QCOMPARE(printer.docName(), renderer.document().title);

    QPrinter cancelled(QPrinter::HighResolution);
    cancelled.setOutputFormat(QPrinter::PdfFormat);
    cancelled.setOutputFileName(dir.filePath(QStringLiteral("cancelled.pdf")));
    calls.clear();
    // The callback returns false on page 2, so printPages stops after the second call and page 3
    // is never reported.
    QVERIFY(!ReportPrinting::printPages(renderer, &cancelled, [&calls](int page, int count) {
        calls.append({page, count});
        return page < 2;
    }));
    QCOMPARE(calls.size(), 2);
}

QTEST_MAIN(TestReportPrinting)
#include "tst_reportprinting.moc"
