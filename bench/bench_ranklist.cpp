/*
 * Times rank-list work on events of 100, 1,000 and 5,000 participants built by buildEvent: filling
 * the rank table and preparing the single list, the same for the group list, and writing the
 * prepared list as a PDF. fullRun runs every size twice, once with durable set to false. Each
 * benchmark keeps the lowest round per label and size in best through record, and cleanupTestCase
 * prints those times with the growth from each size to the next.
 */
#include "BenchEvent.h"
#include "engine/Statement.h"
#include "engine/Transaction.h"
#include "ranking/RankTable.h"
#include "ranking/Ranking.h"
#include "reportengine/render/ReportRenderer.h"
#include "reports/RankListReport.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Best time in milliseconds per benchmark and size, for the summary at the end.
QMap<QString, QMap<int, double>> best;

// Labels are C strings and become map keys through Latin-1; as elsewhere, only the fastest round
// per label and size is kept.
void record(const char *what, int n, double ms)
{
    QMap<int, double> &times = best[QString::fromLatin1(what)];
    times[n] = times.contains(n) ? qMin(times[n], ms) : ms;
}

} // namespace

class BenchRankList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data()
    {
        QTest::addColumn<int>("participants");
        for (int n : {100, 1000, 5000})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }

    // Two rows per size, e.g. "1000" with durable true and "1000 without fsync" with durable
    // false.
    void fullRun_data()
    {
        QTest::addColumn<int>("participants");
        QTest::addColumn<bool>("durable");
        for (int n : {100, 1000, 5000}) {
            QTest::newRow(qPrintable(QString::number(n))) << n << true;
            // The same without waiting for the disk: what is left is the work itself.
            QTest::newRow(qPrintable(QString::number(n) + u" without fsync"_s)) << n << false;
        }
    }

    // Fill, number and prepare the single list of the whole field, as a run does without
    // its dialogs.
    void fullRun()
    {
        QFETCH(int, participants);
        QFETCH(bool, durable);
        // durable goes to buildEvent; the false rows are recorded under their own label so both
        // appear side by side in the summary.
        const auto t = buildEvent(participants, durable);
        const EventRow event = *t->competition->event();
        Ranking ranking(*t->competition);
        RankListReport &report = ranking.report();
        // Each round builds a temporary RankTable, fills it for (0, true) and prepares the list
        // from it, so every round repeats the whole fill.
        QBENCHMARK
        {
            QElapsedTimer timer;
            timer.start();
            RankTable(t->data, event).FillRankTable(0, true);
            report.PrepareRankList(0, RankListReport::Normal, false);
            record(durable ? "fill, number, prepare" : "the same without fsync", participants,
                   timer.nsecsElapsed() / 1e6);
        }
        // More than half the field must show as rows, with integer division: more than 500 rows
        // for 1,000 participants.
        QVERIFY(report.document().data.rows.size() > participants / 2);
    }

    void groupRun_data() { sizes_data(); }

    void groupRun()
    {
        QFETCH(int, participants);
        // Only durable events here, the default of buildEvent.
        const auto t = buildEvent(participants);
        const EventRow event = *t->competition->event();
        Ranking ranking(*t->competition);
        RankListReport &report = ranking.report();
        QBENCHMARK
        {
            QElapsedTimer timer;
            timer.start();
            RankTable(t->data, event).FillGroupRankTable(0, true);
            report.PrepareRankList(0, RankListReport::Normal, true);
            record("group list", participants, timer.nsecsElapsed() / 1e6);
        }
    }

    void pdf_data() { sizes_data(); }

    // Lay out and write the list as the preview's PDF export does.
    void pdf()
    {
        QFETCH(int, participants);
        const auto t = buildEvent(participants);
        // Filling and preparing happen once outside the loop, so only layout and writing are
        // timed; every round overwrites the same file.
        RankTable(t->data, *t->competition->event()).FillRankTable(0, true);
        Ranking ranking(*t->competition);
        RankListReport &report = ranking.report();
        report.PrepareRankList(0, RankListReport::Normal, false);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"rangliste.pdf"_s);
        int pages = 0;
        QBENCHMARK
        {
            QElapsedTimer timer;
            timer.start();
            Render::ReportRenderer renderer(report.document());
            renderer.writePdf(file);
            pages = renderer.pageCount();
            record("PDF", participants, timer.nsecsElapsed() / 1e6);
        }
        // At least one rendered page shows that the write produced something.
        QVERIFY(pages > 0);
    }

    void cleanupTestCase()
    {
        std::printf("\nBest times (ms) and growth against the next smaller event:\n");
        for (auto it = best.cbegin(); it != best.cend(); ++it) {
            std::printf("  %-24s", qPrintable(it.key()));
            // The first size has no predecessor, so previous stays 0 and no ratio is printed for
            // it.
            double previous = 0;
            int previousN = 0;
            for (auto t = it.value().cbegin(); t != it.value().cend(); ++t) {
                std::printf("  n=%-5d %9.2f", t.key(), t.value());
                if (previous > 0)
                    std::printf(" (x%.1f for x%d)", t.value() / previous, t.key() / previousN);
                previous = t.value();
                previousN = t.key();
            }
            std::printf("\n");
        }
    }
};

QTEST_MAIN(BenchRankList)
#include "bench_ranklist.moc"
