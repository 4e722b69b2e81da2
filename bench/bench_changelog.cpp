/*
 * Measures, with QtTest, what writing a change-log line costs inside an update and what taking a
 * snapshot costs, each next to a floor of comparable work. Each benchmark builds a fresh event
 * with buildEvent and times its variants inside QBENCHMARK through timed. record keeps the lowest
 * time per label and size in the shared map best. cleanupTestCase prints that map after the last
 * benchmark, and because QMap sorts its keys, labels appear alphabetically and sizes in ascending
 * order.
 */
#include "engine/Snapshots.h"
#include "engine/Statement.h"
#include "engine/Transaction.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Results per participant; with n participants buildEvent writes n × 10 result rows, e.g. 10,000
// rows for 1,000 participants.
constexpr int PostCount = 10;

// An event of n participants with a result row at each of ten posts.
std::unique_ptr<TestDatabase> buildEvent(int n)
{
    // The category, the posts and the event go through the helper one by one. The bulk rows are
    // then written by three set-based statements in one transaction, so that building 10,000
    // participants stays cheap next to what is measured.
    auto t = std::make_unique<TestDatabase>();
    const int kat = t->addCategory(u"Senioren"_s);
    for (int p = 1; p <= PostCount; ++p)
        t->addPost(u"Posten %1"_s.arg(p));
    const int event = t->addEvent(u"Grossanlass"_s);
    Transaction transaction(t->db());
    // The recursive CTE counts i from 1 to n, and each i becomes a team named 'Team i' with start
    // number i, all in the one category; with n = 1000 that is 1,000 Team rows.
    t->db().exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "INSERT INTO Team (Typ, Name, KatNr, StartNr) SELECT 1, 'Team ' || i, %2, i "
                 "FROM n"_s.arg(n)
                     .arg(kat));
    // Every row of Team is entered into the event with its start number copied, so the entries
    // match the teams just inserted one to one.
    t->db().exec(u"INSERT INTO TeamsProAnlass (AnlassNr, TeamNr, StartNr) SELECT %1, TeamNr, "
                 "StartNr FROM Team"_s.arg(event));
    // The cross join gives one Parcours row per team and post. Points are TeamNr % 7, so they run
    // from 0 to 6, e.g. team 10 scores 3 at every post.
    t->db().exec(u"INSERT INTO Parcours (AnlassNr, PostenNr, TeamNr, Punkte) SELECT %1, "
                 "p.PostenNr, t.TeamNr, t.TeamNr % 7 FROM Team t, Posten p"_s.arg(event));
    transaction.commit();
    t->open(event);
    return t;
}

// Lowest time in milliseconds per label and participant count, filled by every benchmark of this
// file and printed by cleanupTestCase.
QMap<QString, QMap<int, double>> best;

// The first time for a label and size is stored as it is; later ones replace it only when faster.
// QBENCHMARK may run its body several times, so this keeps the best round.
void record(const QString &what, int n, double ms)
{
    QMap<int, double> &times = best[what];
    // E.g. rounds of 12.5, 11.8 and 13.0 ms leave 11.8.
    times[n] = times.contains(n) ? qMin(times[n], ms) : ms;
}

// Runs work once and returns its wall time in milliseconds: 2,500,000 ns elapsed give 2.5.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

// What the change log and the snapshots cost, each beside its floor: the same rows written
// without a logged column, and a plain byte copy of the same files.
class BenchChangeLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One data row per size, named by its number; each benchmark's _data function reuses this
    // table.
    void sizes_data()
    {
        QTest::addColumn<int>("participants");
        for (int n : {1000, 10000})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }

    void setBasedUpdate_data() { sizes_data(); }

    // Resetting the printed marks of every entry logs a line per entry inside the statement.
    void setBasedUpdate()
    {
        QFETCH(int, participants);
        const auto t = buildEvent(participants);
        // 1 - column turns a 0/1 flag over, so every entry's row is written on each call and the
        // next call turns it back. The same statement serves the logged column and the unlogged
        // one, so only the logging differs.
        const auto flip = [&](const QString &column) {
            Transaction transaction(t->db());
            t->db().exec(u"UPDATE TeamsProAnlass SET %1 = 1 - %1"_s.arg(column));
            transaction.commit();
        };
        // The same lines written by one INSERT ... SELECT beside the unlogged update.
        const auto setBased = [&] {
            Transaction transaction(t->db());
            t->db().exec(u"UPDATE TeamsProAnlass SET IsGroup = 1 - IsGroup"_s);
            // The INSERT reads TeamsProAnlass after the update, so Alt is the value before (1 -
            // IsGroup) and Neu the value after; one line per entry, with post 0.
            t->db().exec(u"INSERT INTO Protokoll (Zeitpunkt, Quelle, AnlassNr, TeamNr, PostenNr, "
                         "Feld, Alt, Neu) SELECT velunda_moment(), velunda_source(), AnlassNr, "
                         "TeamNr, 0, 'IsGroup', 1 - IsGroup, IsGroup FROM TeamsProAnlass"_s);
            transaction.commit();
        };
        // All three variants run on the same database in each round; since the flips alternate,
        // consecutive rounds write the opposite value.
        QBENCHMARK
        {
            record(u"flags, logged"_s, participants, timed([&] { flip(u"RangBerechnet"_s); }));
            record(u"floor: same rows, not logged"_s, participants,
                   timed([&] { flip(u"IsGroup"_s); }));
            record(u"floor: logged by INSERT SELECT"_s, participants, timed(setBased));
        }
        // The comparison inside SQL yields 1 when Protokoll holds at least n rows; one round of
        // the INSERT SELECT variant alone writes n.
        QCOMPARE(t->count(u"SELECT count(*) >= %1 FROM Protokoll"_s.arg(participants)), 1);
    }

    void resultsUpdate_data() { sizes_data(); }

    // Every round updates all n × 10 result rows in one transaction: Punkte grows by 1 in the
    // logged variant, while the floor turns a flag over.
    void resultsUpdate()
    {
        QFETCH(int, participants);
        const auto t = buildEvent(participants);
        const auto change = [&](const QString &assignment) {
            Transaction transaction(t->db());
            // No WHERE clause: every result row in the database is written, which here is the one
            // event built above.
            t->db().exec(u"UPDATE Parcours SET "_s + assignment);
            transaction.commit();
        };
        QBENCHMARK
        {
            record(u"results, logged"_s, participants,
                   timed([&] { change(u"Punkte = Punkte + 1"_s); }));
            // A flag, as a number would break its check: the same rows written, none logged.
            record(u"floor: results not logged"_s, participants,
                   timed([&] { change(u"SatzVerarbeitet = 1 - SatzVerarbeitet"_s); }));
        }
    }

    void snapshot_data() { sizes_data(); }

    void snapshot()
    {
        QFETCH(int, participants);
        const auto t = buildEvent(participants);
        // Target directory for the byte copies, removed with its contents when the benchmark
        // returns.
        QTemporaryDir copies;
        int round = 0;
        QBENCHMARK
        {
            record(u"snapshot"_s, participants, timed([&] {
                       // The time is now plus round seconds, so successive snapshots never share a
                       // time even when taken within one second; the byte copy then reuses the
                       // same round number as its directory name.
                       Snapshots::take(t->db(), u"Bench"_s,
                                       QDateTime::currentDateTime().addSecs(++round));
                   }));
            record(u"floor: byte copy of the files"_s, participants, timed([&] {
                       // Each file of the database directory is read whole into memory and written
                       // out; a file that either side fails to open is skipped.
                       const QDir from(t->databaseDir());
                       const QString to = copies.filePath(QString::number(round));
                       QDir().mkpath(to);
                       for (const QString &f : from.entryList(QDir::Files)) {
                           QFile source(from.filePath(f));
                           QFile target(QDir(to).filePath(f));
                           if (source.open(QIODevice::ReadOnly)
                               && target.open(QIODevice::WriteOnly))
                               target.write(source.readAll());
                       }
                   }));
        }
    }

    // Runs after the last benchmark: one line per label, with n and the best time for each size.
    void cleanupTestCase()
    {
        std::printf("\nBest times (ms):\n");
        for (auto it = best.cbegin(); it != best.cend(); ++it) {
            // The label is padded to 32 columns so that the times line up.
            std::printf("  %-32s", qPrintable(it.key()));
            for (auto t = it.value().cbegin(); t != it.value().cend(); ++t)
                std::printf("  n=%-6d %9.2f", t.key(), t.value());
            std::printf("\n");
        }
    }
};

QTEST_GUILESS_MAIN(BenchChangeLog)
#include "bench_changelog.moc"
