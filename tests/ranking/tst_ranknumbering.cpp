/*
 * Checks how rank numbering orders and numbers rows: rows put straight into the Rang table are
 * read back through RankNumbering under each method and pair of sort codes, and ranks written by
 * RankTable's fills are compared for ties, unfinished participants, category choice, printed marks
 * and group members. Each test builds a RankFixture, adds teams, entries and results, opens the
 * event with f.t.open, and only then builds a RankTable over f.t.data and fills it. The ranks are
 * read back per participant with f.ranks. A rank of 999 marks an unfinished participant that the
 * numbering saw; -1 and 0 are ranks the fills left alone.
 */
#include "RankFixture.h"
#include "engine/Statement.h"
#include "ranking/RankNumbering.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestRankNumbering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rank order read back from a rank table whose rows are in no sorted order under any
    // key: each row gives the keys the order must follow ("-" before a column: descending);
    // no key, the table's own order. The two-key orders are fully determined (no pair of
    // rows ties on both), a one-key order up to its ties.
    void rankOrder_data()
    {
        QTest::addColumn<int>("katNr");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("punkteSort");
        QTest::addColumn<int>("zeitSort");
        QTest::addColumn<QStringList>("keys");
        // Adds one data row: the category to order, the method text, the points and time sort
        // codes put on the event, and the keys the order must follow.
        const auto row = [](const char *name, int katNr, const char *method, int p, int z,
                            QStringList keys) {
            QTest::newRow(name) << katNr << QString::fromUtf8(method) << p << z << keys;
        };
        // Across these rows code 1 makes a key descending and code 2 ascending; any other code,
        // such as 0 or 7, drops its key, and the other key alone orders the rows.
        row("Punkte/Zeit desc, asc, category 3", 3, "Punkte/Zeit", 1, 2, {u"-Punkte"_s, u"Zeit"_s});
        row("Punkte/Zeit asc, desc", 0, "Punkte/Zeit", 2, 1, {u"Punkte"_s, u"-Zeit"_s});
        row("Nach Punkten desc", 0, "Nach Punkten", 1, 2, {u"-Punkte"_s});
        row("Nach Punkten asc", 0, "Nach Punkten", 2, 1, {u"Punkte"_s});
        row("Zeit/Punkte asc, desc", 0, "Zeit/Punkte", 1, 2, {u"Zeit"_s, u"-Punkte"_s});
        row("Zeit/Punkte desc, asc", 0, "Zeit/Punkte", 2, 1, {u"-Zeit"_s, u"Punkte"_s});
        row("Nach Zeit asc", 0, "Nach Zeit", 1, 2, {u"Zeit"_s});
        row("Nach Zeit desc, category 3", 3, "Nach Zeit", 2, 1, {u"-Zeit"_s});
        // An unknown method, and a known one in other letter case, give no keys, so the rows must
        // come back in the order they were inserted.
        row("unknown method", 3, "Nach Laune", 1, 2, {});
        row("case matters", 0, "nach punkten", 1, 2, {});
        row("second code unknown", 0, "Punkte/Zeit", 1, 0, {u"-Punkte"_s});
        row("first code unknown: second key alone", 0, "Punkte/Zeit", 7, 2, {u"Zeit"_s});
        // A category of -1, like 0, keeps every row of the table, as the filter in rankOrder
        // shows.
        row("negative category is all", -1, "Nach Zeit", 1, 1, {u"-Zeit"_s});
    }

    void rankOrder()
    {
        QFETCH(int, katNr);
        QFETCH(QString, method);
        QFETCH(int, punkteSort);
        QFETCH(int, zeitSort);
        QFETCH(QStringList, keys);
        RankFixture f;
        struct Row
        {
            int teamNr, katNr;
            double punkte, zeit;
        };
        // Worked case for "-Punkte, Zeit" in category 3: teams 1 (20, 5) and 5 (20, 9) lead on
        // points, then teams 4 (10, 5) and 2 (10, 7) by time, so the expected text is 20/5, 20/9,
        // 10/5, 10/7.
        const QList<Row> table{
            {1, 3, 20, 5}, {2, 3, 10, 7}, {3, 1, 30, 1}, {4, 3, 10, 5}, {5, 3, 20, 9}};
        for (const Row &r : table) {
            // The rows go straight into Rang, not through a fill, so only the ordering of
            // OpenRankOrder is under test.
            Statement s(f.t.db(),
                        u"INSERT INTO Rang (TeamNr, KatNr, Punkte, Zeit) "
                        "VALUES (:t, :k, :p, :z)"_s);
            s.bind("t", r.teamNr).bind("k", r.katNr).bind("p", r.punkte).bind("z", r.zeit);
            s.exec();
        }
        EventRow event = f.eventRow();
        // The sort codes are set on the event row handed to RankNumbering, which overrides
        // whatever the fixture stored.
        event.PunkteSort = punkteSort;
        event.ZeitSort = zeitSort;
        RankNumbering numbering(f.t.data, event);
        numbering.OpenRankOrder(katNr, method);

        // What the keys tell apart, row by row: the keys' values, or the row itself.
        const auto describe = [&](int teamNr, double punkte, double zeit) {
            // With no keys there is no ordering to check by value, so the team number is compared
            // and the exact inserted order is required.
            if (keys.isEmpty())
                return QString::number(teamNr);
            QStringList values;
            for (const QString &key : keys)
                values << QString::number(key.endsWith(u"Punkte"_s) ? punkte : zeit);
            return values.join(u'/');
        };
        QList<Row> expected;
        for (const Row &r : table) {
            // A category of 0 or below means all categories; team 3 of category 1 drops out for
            // category 3.
            if (katNr <= 0 || r.katNr == katNr)
                expected << r;
        }
        // A one-key order fixes rows only up to their ties, and tied rows describe as the same
        // text, so the order the sort leaves among them does not affect the comparison.
        std::stable_sort(expected.begin(), expected.end(), [&](const Row &a, const Row &b) {
            for (const QString &key : keys) {
                const bool punkte = key.endsWith(u"Punkte"_s);
                const double x = punkte ? a.punkte : a.zeit;
                const double y = punkte ? b.punkte : b.zeit;
                if (x != y)
                    return key.startsWith(u'-') ? x > y : x < y;
            }
            // Rows equal on every key are not less than each other, which keeps the comparator a
            // strict ordering for std::stable_sort.
            return false;
        });
        QStringList want;
        for (const Row &r : expected)
            want << describe(r.teamNr, r.punkte, r.zeit);
        QStringList got;
        for (const RankOrderRow &r : numbering.orderedRows())
            got << describe(r.TeamNr, r.Punkte, r.Zeit);
        QCOMPARE(got, want);
    }

    // Every statement the order lines build must run, in every combination.
    void everyOrderRuns()
    {
        RankFixture f;
        // Four methods plus an unknown one, each with codes 0 to 3 for both keys, give 80
        // statements.
        for (const QString &method :
             {u"Punkte/Zeit"_s, u"Nach Punkten"_s, u"Zeit/Punkte"_s, u"Nach Zeit"_s, u"?"_s})
            for (int p = 0; p <= 3; ++p)
                for (int z = 0; z <= 3; ++z) {
                    // Each statement is built for category 2 and stepped through to its end; the
                    // rows it returns are not checked, only that it runs.
                    Statement s(f.t.db(), RankNumbering::RankOrderLines(2, method, p, z));
                    while (s.next()) { }
                }
    }

    void workedExample_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QList<int>>("expected");
        // Points descending then time ascending: A and B tie at 30 and 50 and share 1, C has the
        // same points but more time and is 3, E is 4 after three finished rows, and unfinished D
        // gets 999.
        QTest::newRow("Punkte/Zeit") << u"Punkte/Zeit"_s << QList<int>{1, 1, 3, 999, 4};
        // On points alone A, B and C all tie at 30 and share 1; E still takes 4, the position
        // after three rows.
        QTest::newRow("Nach Punkten") << u"Nach Punkten"_s << QList<int>{1, 1, 1, 999, 4};
        // No order and no sharing: the rows come as filled, each finished one numbered.
        QTest::newRow("unknown method") << u"Nach Gefühl"_s << QList<int>{1, 2, 3, 999, 4};
    }

    void workedExample()
    {
        QFETCH(QString, method);
        QFETCH(QList<int>, expected);
        RankFixture f(method, 1, 2);
        const QList<int> teams{f.team("A", f.katA, 30, 50, true), f.team("B", f.katA, 30, 50, true),
                               f.team("C", f.katA, 30, 55, true),
                               f.team("D", f.katA, 25, 40, false),
                               f.team("E", f.katA, 20, 60, true)};
        f.t.open(f.event);
        RankTable table(f.t.data, f.eventRow());
        // Unfinished D must be in the table for the numbering to see it.
        table.FillGroupRankTable(0, true);
        QCOMPARE(f.ranks(teams), expected);
    }

    void unfinishedAheadOfFinished()
    {
        RankFixture f(QStringLiteral("Nach Zeit"), 1, 2);
        const QList<int> teams{f.team("Noch", f.katA, 0, 0, false),
                               f.team("Fix", f.katA, 10, 30, true),
                               f.team("Flott", f.katA, 10, 40, true)};
        f.t.open(f.event);
        RankTable(f.t.data, f.eventRow()).FillGroupRankTable(0, true);
        // Noch, unfinished, comes first but gets 999 and does not take rank 1; Fix at time 30 is 1
        // and Flott at 40 is 2.
        QCOMPARE(f.ranks(teams), (QList<int>{999, 1, 2}));
    }

    void categoryAgainstAll_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("Alle (Gemischt)") << true;
        QTest::newRow("one category") << false;
    }

    void categoryAgainstAll()
    {
        QFETCH(bool, all);
        RankFixture f;
        const QList<int> teams{
            f.team("A1", f.katA, 30, 10, true), f.team("B1", f.katB, 25, 10, true),
            f.team("A2", f.katA, 20, 10, true), f.team("B2", f.katB, 10, 10, false)};
        f.t.open(f.event);
        // A category of 0 numbers the whole field; katA numbers only A1 and A2.
        RankTable(f.t.data, f.eventRow()).FillRankTable(all ? 0 : f.katA, true);
        // One sequence over all categories; with one chosen, the others keep the empty rank.
        QCOMPARE(f.ranks(teams), all ? (QList<int>{1, 2, 3, -1}) : (QList<int>{1, 0, 2, -1}));
    }

    void automaticModePassesPrinted_data()
    {
        QTest::addColumn<bool>("additionalGame");
        QTest::newRow("main game") << false;
        QTest::newRow("additional game") << true;
    }

    void automaticModePassesPrinted()
    {
        QFETCH(bool, additionalGame);
        RankFixture f(QStringLiteral("Nach Punkten"), 1, 2, true, 0, true);
        // The printed mark lives in a different column for each game, so it is set on the column
        // that the fill under test reads.
        const char *printed = additionalGame ? "ZusatzRangBerechnet" : "RangBerechnet";
        // By points the order is T0 30 (printed, 0), T1 28 (numbered 1), T2 28 (printed but tied
        // with T1, shares 1), T4 25 (printed, 0), T3 20 (numbered 3, since T2 took a place).
        const QList<double> points{30, 28, 28, 20, 25};
        const QList<bool> isPrinted{true, false, true, false, true};
        QList<int> teams;
        for (int i = 0; i < points.size(); ++i) {
            const double p = points.at(i);
            // The same points, time and finished state are given for both games, so the two data
            // rows expect the same ranks.
            teams << f.team(QStringLiteral("T%1").arg(i), f.katA, p, 10, true, p, 10, true);
            f.setFlag(teams.last(), printed, isPrinted.at(i));
        }
        f.t.open(f.event);
        RankTable table(f.t.data, f.eventRow());
        if (additionalGame)
            table.FillAddGameRankTable(0);
        else
            table.FillRankTable(0, true);
        // Printed rows are passed over, except a printed row tied with a numbered one: it
        // shares the rank and pushes the next number on.
        QCOMPARE(f.ranks(teams), (QList<int>{0, 1, 1, 3, 0}));
    }

    void membersFollowTheirGroup()
    {
        RankFixture f;
        const int done = f.t.addGroup(QStringLiteral("Fertig"), f.katA);
        const int open = f.t.addGroup(QStringLiteral("Offen"), f.katA);
        const int m1 = f.t.addTeam(QStringLiteral("M1"), QString(), f.katA);
        const int m2 = f.t.addTeam(QStringLiteral("M2"), QString(), f.katA);
        f.t.addMember(done, m1);
        f.t.addMember(open, m2);
        // The group Fertig is entered finished and Offen unfinished; the members' own entries
        // below are all finished.
        f.t.addEntry(f.event, done, 1, true, 0, true, true);
        f.t.addEntry(f.event, open, 2, true, 0, false, false);
        for (int m : {m1, m2}) {
            f.t.addEntry(f.event, m, 0, false, m == m1 ? done : open, true, true);
            const double v = m == m1 ? 5 : 3; // no tie, which would share the rank
            f.t.addResult(f.event, f.post, m, v, v, v, v);
        }
        f.t.open(f.event);
        RankTable table(f.t.data, f.eventRow());
        // A member is judged by its group: m2's own entry is finished, yet it counts as unfinished
        // because Offen is.
        QVERIFY(table.IsParticipantFinished(m1, false));
        QVERIFY(!table.IsParticipantFinished(m2, true));
        QCOMPARE(table.GroupNrOf(m2), open);
        // The group's entry is a group entry and the member's is not, which is how the numbering
        // tells members apart from their groups.
        QVERIFY(table.IsGroupEntry(open));
        QVERIFY(!table.IsGroupEntry(m2));
        table.FillAddGameRankTable(0);
        // The member's own entry is stored finished; its open group makes it 999.
        QCOMPARE(f.ranks({m1, m2, done, open}), (QList<int>{1, 999, -1, -1}));
    }
};

QTEST_GUILESS_MAIN(TestRankNumbering)
#include "tst_ranknumbering.moc"
