/*
 * Tests ResultSheet, the grid of one participant's post results. It loads one row per result row
 * from the test database and shows points divided by the post factor, with two German decimals.
 * Typed values reach the sheet through setValue, and SaveResults writes them back in one go. Each
 * test builds data through TeamFixture, loads a sheet from the participant's listed row, edits it,
 * saves it, and reads Parcours directly to compare. Other tests cover how the grid is laid out,
 * group sheets that list members, totals, the question asked when all points are entered, and
 * rollback when a write is refused.
 */
#include "engine/DatabaseError.h"
#include "engine/Statement.h"
#include "results/ResultSheet.h"
#include "support/TestDatabase.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// One event with the given posts, one team entered with a result row per post.
struct TeamFixture
{
    // Owned by the fixture, so the database lives exactly as long as one test's fixture.
    TestDatabase t;
    int kat = 0;
    int event = 0;
    int team = 0;
    QList<int> posts;

    // The factors give one post each, in order, so posts[i] carries factors[i]. The two flags go
    // to the event and to the team respectively.
    explicit TeamFixture(const QList<double> &factors, bool eventAddGame = false,
                         bool teamAddGame = false)
    {
        kat = t.addCategory(QStringLiteral("Senioren"));
        for (int i = 0; i < factors.size(); ++i)
            posts << t.addPost(QStringLiteral("Posten %1").arg(i + 1), factors.at(i));
        event = t.addEvent(QStringLiteral("Herbst"), QStringLiteral("Punkte/Zeit"), 1, 2, false, 0,
                           eventAddGame);
        team = t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), kat, teamAddGame, 1);
        t.addEntry(event, team, 1);
        // Every post gets a zero row. Tests that call addResult again for the same post and team
        // expect a single row with the new values, as the rowCount check in weightingRoundTrip
        // shows.
        for (int p : posts)
            t.addResult(event, p, team, 0, 0);
        // Opened last, so the competition's participant list already contains the team and its
        // entry.
        t.open(event);
    }

    // A teamNr of 0 means the fixture's own team. The row is returned by copy, and qFatal ends the
    // run if the team is not listed.
    ParticipantRow participant(int teamNr = 0) const
    {
        const int wanted = teamNr ? teamNr : team;
        for (const ParticipantRow &p : t.competition->participants()) {
            if (p.TeamNr == wanted)
                return p;
        }
        qFatal("participant %d not listed", wanted);
    }

    // The column name is spliced into the SQL text while the keys are bound. A result of -1 means
    // no row matched, which keeps a deleted row apart from a stored zero.
    double stored(const char *column, int postenNr, int teamNr = 0)
    {
        Statement s(t.db(),
                    QStringLiteral("SELECT %1 FROM Parcours WHERE AnlassNr = :a AND "
                                   "PostenNr = :p AND TeamNr = :t")
                        .arg(QLatin1String(column)));
        s.bind("a", event).bind("p", postenNr).bind("t", teamNr ? teamNr : team);
        return s.next() ? s.real(0) : -1;
    }
};

QStringList texts(const char *joined) // "|"-separated, for short tables
{
    return QString::fromUtf8(joined).split(QLatin1Char('|'));
}

// Formats with a German comma and two decimals, e.g. 10.02 becomes "10,02", the form formatTotal
// is compared against.
QString de(double value)
{
    return QLocale(QLocale::German).toString(value, 'f', 2);
}

} // namespace

class TestResultSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A German default locale makes the sheet's cells use comma decimals, which every expected
    // text below assumes.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Each row gives the post factor, the stored points, the expected factor and points cells, the
    // typed value and the points stored after saving. For example, factor 1.5 with 10.5 stored
    // shows 10.5 / 1.5 = 7,00, and typing 8 stores 8 × 1.5 = 12.
    void weightingRoundTrip_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shownFactor");
        QTest::addColumn<QString>("shownPoints");
        QTest::addColumn<double>("typed"); // NaN: left as shown
        QTest::addColumn<double>("storedAfter");

        const double asShown = std::nan("");
        QTest::newRow("1.5 shows unweighted") << 1.5 << 10.5 << "1,50"
                                              << "7,00" << asShown << 10.5;
        QTest::newRow("1.5 stores weighted") << 1.5 << 10.5 << "1,50"
                                             << "7,00" << 8.0 << 12.0;
        // Not a multiple of the factor: the display rounds, the stored value must not.
        QTest::newRow("3 unedited no drift") << 3.0 << 10.0 << "3,00"
                                             << "3,33" << asShown << 10.0;
        // 10 / 3 shows as 3,33, and retyping exactly that keeps the stored 10 instead of 3.33 × 3
        // = 9.99.
        QTest::newRow("3 retyped as shown") << 3.0 << 10.0 << "3,00"
                                            << "3,33" << 3.33 << 10.0;
        // A real change is weighted: 3.34 × 3 = 10.02.
        QTest::newRow("3 edited") << 3.0 << 10.0 << "3,00"
                                  << "3,33" << 3.34 << 10.02;
        // The stored factor, not the two-decimal text of its cell.
        QTest::newRow("1.234 exact") << 1.234 << 0.0 << "1,23"
                                     << "0,00" << 10.0 << 12.34;
        // Zero and negative factors show as 1,00 and store the typed value unweighted.
        QTest::newRow("zero factor is 1") << 0.0 << 5.0 << "1,00"
                                          << "5,00" << 6.0 << 6.0;
        QTest::newRow("negative factor is 1") << -2.0 << 5.0 << "1,00"
                                              << "5,00" << 6.5 << 6.5;
    }

    void weightingRoundTrip()
    {
        QFETCH(double, factor);
        QFETCH(double, stored);
        QFETCH(QString, shownFactor);
        QFETCH(QString, shownPoints);
        QFETCH(double, typed);
        QFETCH(double, storedAfter);

        TeamFixture f({factor});
        // Replaces the fixture's zero row. The time of 42.5 is not weighted, so it shows as 42,50.
        f.t.addResult(f.event, f.posts[0], f.team, stored, 42.5);
        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(), false);
        QCOMPARE(sheet.rowCount(), 1);
        // On a team sheet, column 1 holds the factor, 2 the points and 3 the time.
        QCOMPARE(sheet.cell(0, 1), shownFactor);
        QCOMPARE(sheet.cell(0, 2), shownPoints);
        QCOMPARE(sheet.cell(0, 3), QStringLiteral("42,50"));
        if (!std::isnan(typed))
            QVERIFY(sheet.setValue(0, ResultSheet::Points, typed));

        // The total is the sum a save stores, not factor text times points text.
        QCOMPARE(ResultSheet::formatTotal(sheet.totals().points), de(storedAfter));

        // Starting as finished keeps the all-points question from being asked, as the "already
        // finished" rows of allPointsQuestion show.
        bool finished = true;
        sheet.SaveResults(f.t.ui, finished);
        QCOMPARE(f.stored("Punkte", f.posts[0]), storedAfter);
        QCOMPARE(f.stored("Zeit", f.posts[0]), 42.5);
    }

    // The additional game is hidden when either the event or the team lacks it.
    void hiddenAdditionalGameKeepsStoredValues_data()
    {
        QTest::addColumn<bool>("eventAddGame");
        QTest::addColumn<bool>("teamAddGame");
        QTest::newRow("event without") << false << true;
        QTest::newRow("team without") << true << false;
    }

    void hiddenAdditionalGameKeepsStoredValues()
    {
        QFETCH(bool, eventAddGame);
        QFETCH(bool, teamAddGame);
        TeamFixture f({3.0}, eventAddGame, teamAddGame);
        // The row holds points 3, time 1, additional points 10 and additional time 7.125, with a
        // factor of 3.
        f.t.addResult(f.event, f.posts[0], f.team, 3, 1, 10, 7.125);
        ResultSheet sheet(f.t.data);
        // Load is told whether the event has the additional game, and the team's flag still
        // decides whether it is shown.
        sheet.Load(f.participant(), eventAddGame);
        QVERIFY(!sheet.showsAddGame());
        QVERIFY(!sheet.isColumnShown(sheet.columnOf(ResultSheet::AddPoints)));
        QVERIFY(!sheet.takesCursor(sheet.columnOf(ResultSheet::AddTime)));
        // Hidden columns refuse values and return false.
        QVERIFY(!sheet.setValue(0, ResultSheet::AddPoints, 1));
        QVERIFY(!sheet.setValue(0, ResultSheet::AddTime, 1));
        QVERIFY(sheet.setValue(0, ResultSheet::Points, 2));
        bool finished = true;
        sheet.SaveResults(f.t.ui, finished);
        // 2 × 3 = 6 is stored, while the hidden columns keep 10 and 7.125 through the save.
        QCOMPARE(f.stored("Punkte", f.posts[0]), 6.0);
        QCOMPARE(f.stored("ZusatzspielPunkte", f.posts[0]), 10.0);
        QCOMPARE(f.stored("ZusatzspielZeit", f.posts[0]), 7.125);
    }

    // The one way a value reaches the sheet, from any front-end: refused cells keep what
    // they held, and nothing refused is stored.
    void numberPath_data()
    {
        QTest::addColumn<bool>("addGame"); // the team plays the event's additional game
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("storedAfter");

        // Non-finite inputs, which the sheet must refuse.
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::nan("");
        const int points = ResultSheet::Points;
        const int addPoints = ResultSheet::AddPoints;
        const int addTime = ResultSheet::AddTime;
        // stored before: points 3, time 1, additional points 12, time 7.125; factor 3
        QTest::newRow("points weighted") << false << points << 2.5 << true << 7.5;
        QTest::newRow("time unweighted") << false << int(ResultSheet::Time) << 2.5 << true << 2.5;
        QTest::newRow("negative") << false << points << -1.0 << true << -3.0;
        // 3 / 3 shows as 1, so typing 1 stores 3 again.
        QTest::newRow("as shown keeps stored") << false << points << 1.0 << true << 3.0;
        QTest::newRow("NaN") << false << points << nan << false << 3.0;
        QTest::newRow("inf") << false << points << inf << false << 3.0;
        QTest::newRow("-inf") << false << int(ResultSheet::Time) << -inf << false << 1.0;
        // The typed value is finite, but 1e308 × 3 overflows to infinity, so it is refused.
        QTest::newRow("too large weighted") << false << points << 1e308 << false << 3.0;
        QTest::newRow("hidden add points") << false << addPoints << 5.0 << false << 12.0;
        QTest::newRow("hidden add time") << false << addTime << 5.0 << false << 7.125;
        // Shown additional points are weighted as well: 5 × 3 = 15.
        QTest::newRow("shown add points") << true << addPoints << 5.0 << true << 15.0;
        QTest::newRow("shown add time NaN") << true << addTime << nan << false << 7.125;
    }

    void numberPath()
    {
        QFETCH(bool, addGame);
        QFETCH(int, field);
        QFETCH(double, value);
        QFETCH(bool, accepted);
        QFETCH(double, storedAfter);
        // Indexed by the same int as the field, so this relies on Points, Time, AddPoints and
        // AddTime being 0 to 3 in that order.
        static const char *const columns[] = {"Punkte", "Zeit", "ZusatzspielPunkte",
                                              "ZusatzspielZeit"};

        // The event always has the additional game, so only the team's flag decides whether it is
        // shown.
        TeamFixture f({3.0}, true, addGame);
        f.t.addResult(f.event, f.posts[0], f.team, 3, 1, 12, 7.125);
        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(), true);
        QCOMPARE(sheet.showsAddGame(), addGame);
        const ResultSheet::Field which = ResultSheet::Field(field);
        const double before = sheet.value(0, which);
        QCOMPARE(sheet.setValue(0, which, value), accepted);
        // Accepted or not, the cell never holds a non-finite number.
        QVERIFY(std::isfinite(sheet.value(0, which)));
        if (!accepted)
            QCOMPARE(sheet.value(0, which), before);
        // With one post the sheet has only row 0.
        QVERIFY(!sheet.setValue(1, which, 1.0)); // no such row
        bool finished = true;
        sheet.SaveResults(f.t.ui, finished);
        QCOMPARE(f.stored(columns[field], f.posts[0]), storedAfter);
    }

    void layouts_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("addGame");
        QTest::addColumn<QStringList>("visibleHeadings");

        // The headings start with a space, and the strings keep it.
        const QStringList team = texts(" Posten| Faktor| Punkte| Zeit");
        const QStringList group = texts(" Wer") + team;
        const QStringList add = texts(" Z-Punkte| Z-Zeit");
        QTest::newRow("team with") << false << true << team + add;
        QTest::newRow("team without") << false << false << team;
        QTest::newRow("group with") << true << true << group + add;
        QTest::newRow("group without") << true << false << group;
    }

    void layouts()
    {
        QFETCH(bool, group);
        QFETCH(bool, addGame);
        QFETCH(QStringList, visibleHeadings);
        // Where the dialog puts the grid, and below the second check box.
        const int gridLeft = 8;
        const int gridWidth = 518;
        const int checkBoxesBottom = 61;

        // Two posts with factors 2 and 1 on an event that has the additional game.
        TeamFixture f({2.0, 1.0}, true, addGame);
        int participant = f.team;
        if (group) {
            participant = f.t.addGroup(QStringLiteral("Wirbelwinde"), f.kat, false, 2);
            f.t.addMember(participant, f.team);
            f.t.addEntry(f.event, participant, 2, true);
            // the team becomes the group's member entry
            f.t.addEntry(f.event, f.team, 1, false, participant, true);
            // Reopened so the list includes the group and its member entry.
            f.t.open(f.event);
        }
        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(participant), true);

        const ResultGridLayout l = sheet.layout();
        QCOMPARE(l.visibleColumns, int(visibleHeadings.size()));
        QCOMPARE(sheet.headings().mid(0, l.visibleColumns), visibleHeadings);
        // One width for each visible column and none for the hidden ones.
        QCOMPARE(int(l.columnWidths.size()), l.visibleColumns);
        // The shown columns fit the grid: no horizontal scrolling.
        int right = 0;
        for (int width : l.columnWidths)
            right += width;
        // The visible columns together must stay narrower than the 518-pixel grid.
        QVERIFY(right < gridWidth);
        // Each total stands beneath its own column, the caption before the first.
        QCOMPARE(int(l.totalLabelLefts.size()), addGame ? 4 : 2);
        // The caption must sit left of the first number column, found by adding the widths of the
        // columns before it to the grid's left edge.
        int columnLeft = gridLeft;
        for (int c = 0; c < sheet.firstCursorColumn(); ++c)
            columnLeft += l.columnWidths.at(c);
        QVERIFY(l.totalCaptionLeft < columnLeft);
        for (int i = 0; i < l.totalLabelLefts.size(); ++i) {
            const int width = l.columnWidths.at(sheet.firstCursorColumn() + i);
            // Each total's left edge lies in [columnLeft, columnLeft + width) of its column, with
            // the totals taken in order from the first cursor column.
            QVERIFY2(l.totalLabelLefts.at(i) >= columnLeft
                         && l.totalLabelLefts.at(i) < columnLeft + width,
                     qPrintable(QString::number(i)));
            columnLeft += width;
        }
        // The grid starts below the check boxes shown and ends where the totals line is,
        // the same in every layout.
        QVERIFY(l.gridTop >= (addGame ? checkBoxesBottom : checkBoxesBottom - 20));
        // The bottom is fixed at 356 in every layout.
        QCOMPARE(l.gridTop + l.gridHeight, 356);

        // The key lies beyond every other column and is never shown.
        const int key = group ? 7 : 6;
        QCOMPARE(sheet.keyColumn(), key);
        QCOMPARE(sheet.columnCount(), key + 1);
        QCOMPARE(sheet.headings().at(key), QStringLiteral(" Key"));
        QVERIFY(!sheet.isColumnShown(key));
        // The key text is event@post$team, e.g. event 4, post 7 and team 9 give "4@7$9".
        QCOMPARE(sheet.cell(0, key),
                 QStringLiteral("%1@%2$%3").arg(f.event).arg(f.posts[0]).arg(f.team));

        // Only the number columns take the cursor.
        const int firstNumber = group ? 3 : 2;
        QCOMPARE(sheet.firstCursorColumn(), firstNumber);
        for (int column = 0; column <= key; ++column)
            QCOMPARE(sheet.takesCursor(column), column >= firstNumber && column < l.visibleColumns);
    }

    void groupGridListsMembersAndStoresUnderThem()
    {
        TeamFixture f({2.0, 1.0}, true);
        const int second =
            f.t.addTeam(QStringLiteral("Beispiel"), QStringLiteral("Ben"), f.kat, true);
        const int idle = f.t.addTeam(QStringLiteral("Zuschauer"), QStringLiteral("Zoe"), f.kat);
        const int g = f.t.addGroup(QStringLiteral("Wirbelwinde"), f.kat, false, 2);
        for (int member : {f.team, second, idle})
            f.t.addMember(g, member);
        f.t.addEntry(f.event, g, 2, true);
        f.t.addEntry(f.event, f.team, 0, false, g, true);
        f.t.addEntry(f.event, second, 0, false, g, true);
        for (int p : f.posts)
            f.t.addResult(f.event, p, second, 4, 1, 6, 2);
        // the idle member has no result rows in this event, only in another one
        const int other = f.t.addEvent(QStringLiteral("Frühling"));
        f.t.addResult(other, f.posts[0], idle, 99, 99);
        f.t.open(f.event);

        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(g), true);
        QVERIFY(!sheet.isTeam());
        // The group was added without the additional game, so the flag comes from its members.
        QVERIFY(sheet.groupPlaysAddGame()); // through the second member alone
        QVERIFY(sheet.showsAddGame());
        QCOMPARE(sheet.groupBoxCaption(), QStringLiteral("Ergebnisse der Gruppe Wirbelwinde "));
        QCOMPARE(sheet.checkBox1Caption(),
                 QStringLiteral(
                     "&Alle Ergebisse sind bei dieser Gruppe eingegeben (Gruppe ist fertig)"));
        // Two rows for each member with result rows. The idle member gets none, despite its row in
        // another event.
        QCOMPARE(sheet.rowCount(), 4);
        QStringList who;
        QStringList where;
        for (int r = 0; r < sheet.rowCount(); ++r) {
            who << sheet.cell(r, 0);
            where << sheet.cell(r, 1);
        }
        // A member's name is shown only on its first row.
        QCOMPARE(who, texts("Muster Anna||Beispiel Ben|"));
        QCOMPARE(where, texts("Posten 1|Posten 2|Posten 1|Posten 2"));
        // Column 3 shows points and column 5 additional points: 4 / 2 = 2,00 and 6 / 2 = 3,00.
        QCOMPARE(sheet.cell(2, 3), QStringLiteral("2,00")); // 4 stored at factor 2
        QCOMPARE(sheet.cell(2, 5), QStringLiteral("3,00"));

        // Row 1 is Anna's second post with factor 1, so 5 is stored. Row 2 is Ben's first post
        // with factor 2, so 1 stores 2.
        QVERIFY(sheet.setValue(1, ResultSheet::Points, 5));
        QVERIFY(sheet.setValue(2, ResultSheet::AddPoints, 1));
        bool finished = true;
        sheet.SaveResults(f.t.ui, finished);
        QCOMPARE(f.stored("Punkte", f.posts[1], f.team), 5.0);
        QCOMPARE(f.stored("ZusatzspielPunkte", f.posts[0], second), 2.0);
        QCOMPARE(f.stored("Punkte", f.posts[0], second), 4.0);
        // Nothing is stored under the group's number, and the idle member keeps only its other
        // event's row.
        QCOMPARE(
            f.t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE TeamNr = %1").arg(g)), 0);
        QCOMPARE(
            f.t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE TeamNr = %1").arg(idle)),
            1);
    }

    // A refused value leaves the cell's last number in its own total only.
    void totalsFollowAcceptedValues()
    {
        // Post 1 stores points 2 (factor 2) and time 3. Totals add stored, weighted values: 2 +
        // 1.5 = 3.5 points.
        TeamFixture f({2.0, 1.0});
        f.t.addResult(f.event, f.posts[0], f.team, 2, 3);
        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(), false);
        QVERIFY(sheet.setValue(1, ResultSheet::Points, 1.5));
        // The refused value leaves the time total at 3 + 0.
        QVERIFY(!sheet.setValue(1, ResultSheet::Time, std::nan("")));
        QCOMPARE(sheet.totals().points, 3.5);
        QCOMPARE(sheet.totals().time, 3.0);
        QVERIFY(sheet.setValue(1, ResultSheet::Time, 4));
        QCOMPARE(sheet.totals().points, 3.5);
        QCOMPARE(sheet.totals().time, 7.0);
        QCOMPARE(sheet.totals().addPoints, 0.0); // not shown

        // A large total is rounded to whole units before the two decimals are added, while
        // 12345.678 keeps rounded cents.
        QCOMPARE(ResultSheet::formatTotal(1234567.891), QStringLiteral("1234568,00"));
        QCOMPARE(ResultSheet::formatTotal(12345.678), QStringLiteral("12345,68"));
        QCOMPARE(ResultSheet::formatTotal(0.004), QStringLiteral("0,00"));
    }

    // The question is asked only when the participant is not finished yet and no stored points are
    // zero, including the case with no rows at all.
    void allPointsQuestion_data()
    {
        QTest::addColumn<QList<double>>("points"); // stored, factor 1
        QTest::addColumn<bool>("finishedBefore");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("finishedAfter");

        QTest::newRow("all entered, yes")
            << QList<double>{3, 4} << false << QList<bool>{true} << true << true;
        QTest::newRow("all entered, no")
            << QList<double>{3, 4} << false << QList<bool>{false} << true << false;
        QTest::newRow("one zero") << QList<double>{3, 0} << false << QList<bool>{} << false
                                  << false;
        QTest::newRow("already finished")
            << QList<double>{3, 4} << true << QList<bool>{} << false << true;
        QTest::newRow("zero, already finished")
            << QList<double>{0} << true << QList<bool>{} << false << true;
        QTest::newRow("no result rows")
            << QList<double>{} << false << QList<bool>{true} << true << true;
    }

    void allPointsQuestion()
    {
        QFETCH(QList<double>, points);
        QFETCH(bool, finishedBefore);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, finishedAfter);

        // A factor of 1 makes shown points equal stored points.
        QList<double> factors(points.size(), 1.0);
        TeamFixture f(factors);
        for (int i = 0; i < points.size(); ++i)
            f.t.addResult(f.event, f.posts[i], f.team, points[i], 1);
        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(), false);
        QCOMPARE(sheet.rowCount(), int(points.size()));
        // The scripted answers reply to the yes/no question in order.
        f.t.ui.answers = answers;
        bool finished = finishedBefore;
        sheet.SaveResults(f.t.ui, finished);
        QCOMPARE(finished, finishedAfter);
        // Only yes/no questions are counted.
        const QStringList questions = f.t.ui.texts(QStringLiteral("yesno"));
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(questions.first(),
                     QStringLiteral("Sie haben bei allen Posten die Punkte eingegeben. "
                                    "Soll das Team auf \"Fertig\" gesetzt werden?"));
    }

    // The trigger aborts the update of the third post, so SaveResults throws DatabaseError and the
    // first two rows keep their 1 as well.
    void saveIsAllOrNothing()
    {
        TeamFixture f({1.0, 1.0, 1.0});
        for (int p : f.posts)
            f.t.addResult(f.event, p, f.team, 1, 1);
        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(), false);
        for (int r = 0; r < 3; ++r)
            QVERIFY(sheet.setValue(r, ResultSheet::Points, 9));
        // The last row cannot be written.
        Statement(
            f.t.db(),
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON Parcours "
                           "WHEN NEW.PostenNr = %1 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
                .arg(f.posts[2]))
            .exec();
        bool finished = true;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, sheet.SaveResults(f.t.ui, finished));
        for (int p : f.posts)
            QCOMPARE(f.stored("Punkte", p), 1.0);
    }

    // The row is deleted after Load. The save skips it without inserting it again, and stored
    // returns -1 because no row exists.
    void vanishedRowIsSkippedNotRecreated()
    {
        TeamFixture f({1.0, 1.0});
        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(), false);
        Statement(f.t.db(),
                  QStringLiteral("DELETE FROM Parcours WHERE PostenNr = %1").arg(f.posts[0]))
            .exec();
        QVERIFY(sheet.setValue(0, ResultSheet::Points, 5));
        QVERIFY(sheet.setValue(1, ResultSheet::Points, 6));
        bool finished = true;
        sheet.SaveResults(f.t.ui, finished);
        QCOMPARE(f.stored("Punkte", f.posts[0]), -1.0); // still gone
        QCOMPARE(f.stored("Punkte", f.posts[1]), 6.0);
    }

    // The inactive post keeps its row in the sheet. The post added afterwards has no result row
    // for the team, so there are still two rows.
    void inactivePostKeepsItsRowsAndNewPostHasNone()
    {
        TeamFixture f({1.0, 1.0});
        PostRow old = *f.t.data.ReadPost(f.posts[0]);
        old.Aktiv = false;
        f.t.data.SavePost(old);
        f.t.addPost(QStringLiteral("Neu"), 1.0, true);
        ResultSheet sheet(f.t.data);
        sheet.Load(f.participant(), false);
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.cell(0, 0), QStringLiteral("Posten 1"));
    }
};

QTEST_GUILESS_MAIN(TestResultSheet)
#include "tst_resultsheet.moc"
