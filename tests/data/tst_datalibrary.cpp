/*
 * Tests DataLibrary's static text helpers and the queries it runs on a TestDatabase that each test
 * builds for itself, so no state is shared between tests. The text tests are tables of inputs and
 * expected strings. The query tests add posts, events, teams, groups, entries and results, then
 * check the totals, counts, start numbers and in-use descriptions against sums worked out from
 * those inputs. The participant list test also cross-checks its totals against TotalPoints and
 * TotalTime.
 */
#include "data/DataLibrary.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestDataLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In these rows a sort value of 1 gives "absteigend" or "ab", while 2 and 0 both give "auf".
    // An unknown method, or one differing only in case, comes back unchanged, and an empty method
    // stays empty.
    void calcRangberechnung_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("punkteSort");
        QTest::addColumn<int>("zeitSort");
        QTest::addColumn<QString>("text");
        QTest::newRow("points down") << "Nach Punkten" << 1 << 2 << "Nach Punkten (absteigend)";
        QTest::newRow("points up") << "Nach Punkten" << 2 << 1 << "Nach Punkten (aufsteigend)";
        QTest::newRow("points never set")
            << "Nach Punkten" << 0 << 0 << "Nach Punkten (aufsteigend)";
        QTest::newRow("time down") << "Nach Zeit" << 2 << 1 << "Nach Zeit (absteigend)";
        QTest::newRow("time up") << "Nach Zeit" << 1 << 2 << "Nach Zeit (aufsteigend)";
        QTest::newRow("points/time ab/auf")
            << "Punkte/Zeit" << 1 << 2 << "Punkte/Zeit (Punkte ab/Zeit auf)";
        QTest::newRow("points/time auf/ab")
            << "Punkte/Zeit" << 2 << 1 << "Punkte/Zeit (Punkte auf/Zeit ab)";
        QTest::newRow("points/time unset")
            << "Punkte/Zeit" << 0 << 0 << "Punkte/Zeit (Punkte auf/Zeit auf)";
        QTest::newRow("time/points ab/ab")
            << "Zeit/Punkte" << 1 << 1 << "Zeit/Punkte (Zeit ab/Punkte ab)";
        QTest::newRow("time/points auf/ab")
            << "Zeit/Punkte" << 1 << 2 << "Zeit/Punkte (Zeit auf/Punkte ab)";
        QTest::newRow("unknown") << "Nach Lust" << 1 << 1 << "Nach Lust";
        QTest::newRow("case matters") << "nach punkten" << 1 << 1 << "nach punkten";
        QTest::newRow("empty") << "" << 1 << 1 << "";
    }

    void calcRangberechnung()
    {
        QFETCH(QString, method);
        QFETCH(int, punkteSort);
        QFETCH(int, zeitSort);
        QFETCH(QString, text);
        QCOMPARE(DataLibrary::CalcRangberechnung(method, punkteSort, zeitSort), text);
    }

    void calcFullNameAndYesNo()
    {
        QCOMPARE(DataLibrary::CalcFullName(QStringLiteral("Muster"), QStringLiteral("Anna")),
                 QStringLiteral("Muster Anna"));
        // With an empty first name the separating space is still added.
        QCOMPARE(DataLibrary::CalcFullName(QStringLiteral("Wirbelwinde"), QString()),
                 QStringLiteral("Wirbelwinde "));
        QCOMPARE(
            DataLibrary::CalcFullName(QString(50, QLatin1Char('n')), QString(25, QLatin1Char('v')))
                .size(),
            75);
        QCOMPARE(DataLibrary::YesNoText(true), QStringLiteral("Ja"));
        QCOMPARE(DataLibrary::YesNoText(false), QStringLiteral("Nein"));
    }

    void databaseDirectoryFallsBackSilently()
    {
        TestDatabase t;
        QTemporaryDir other;
        // A directory without the event table, or none at all, means the program's own.
        QCOMPARE(t.data.ChooseDatabaseDirectory(other.path()), t.databaseDir());
        QCOMPARE(t.data.ChooseDatabaseDirectory(other.filePath(QStringLiteral("nope"))),
                 t.databaseDir());
        QCOMPARE(t.data.ChooseDatabaseDirectory(QString()), t.databaseDir());
        // A directory that holds "Anlass.dat" is used even when other tables are missing;
        // the open then fails and says why.
        QVERIFY(QFile::copy(QDir(t.databaseDir()).filePath(QStringLiteral("Anlass.dat")),
                            other.filePath(QStringLiteral("Anlass.dat"))));
        // Anlass.dat alone is enough for the directory to be chosen.
        QCOMPARE(t.data.ChooseDatabaseDirectory(other.path()), other.path());
        t.data.OpenDatabase(other.path());
        QVERIFY(!t.data.databaseOpen());
        QVERIFY(t.data.lastOpenError().contains(QStringLiteral("fehlt")));
        // A path that does not exist falls back to the program's own directory, and that open
        // succeeds.
        t.data.OpenDatabase(QStringLiteral("/does/not/exist"));
        QVERIFY(t.data.databaseOpen());
        QCOMPARE(t.data.openedDirectory(), QDir(t.databaseDir()).absolutePath());
    }

    // Worked sums: the group's 11 points are Beat's 8 plus Cleo's 3, its time 11 + 9 = 20, and its
    // additional 1.5 is Beat's. Anna has 6 + 4 = 10 points, 10.5 + 20 = 30.5 time, 2 additional
    // points and 1 additional time. The other event's 100s never count.
    void participantListFields()
    {
        TestDatabase t;
        const int kat = t.addCategory(QStringLiteral("Senioren"));
        const int p1 = t.addPost(QStringLiteral("Slalom"), 2);
        const int p2 = t.addPost(QStringLiteral("Tunnel"), 1);
        const int event = t.addEvent(QStringLiteral("Sommerplausch"), QStringLiteral("Punkte/Zeit"),
                                     1, 2, true, 3, true, QStringLiteral("Plausch"));
        const int other = t.addEvent(QStringLiteral("Herbst"));
        const int anna = t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), kat, false);
        const int beat = t.addTeam(QStringLiteral("Beispiel"), QStringLiteral("Beat"), kat, true);
        const int cleo = t.addTeam(QStringLiteral("Cavelti"), QStringLiteral("Cleo"), 0, false);
        const int group = t.addGroup(QStringLiteral("Wirbelwinde"), kat, false);
        t.addMember(group, beat);
        t.addMember(group, cleo);
        t.addEntry(event, anna, 2, false, 0, true);
        t.addEntry(event, group, 1, true);
        t.addEntry(event, beat, 5, false, group, true, true);
        t.addEntry(event, cleo, 6, false, group, true, true);
        t.addResult(event, p1, anna, 6, 10.5, 2, 1);
        t.addResult(event, p2, anna, 4, 20, 0, 0);
        t.addResult(event, p1, beat, 8, 11, 1.5, 3);
        t.addResult(event, p2, cleo, 3, 9, 0, 0);
        t.addResult(other, p1, anna, 100, 100, 100, 100); // another event's results never count

        const QList<ParticipantRow> rows = t.data.ParticipantList(event);
        QCOMPARE(rows.size(), 2); // member entries are not listed
        // The group comes first here, with start number 1 below Anna's 2.
        const ParticipantRow &g = rows.at(0);
        const ParticipantRow &a = rows.at(1);
        QCOMPARE(g.TeamNr, group);
        QCOMPARE(g.StartNr, 1);
        QCOMPARE(g.CalcFullName, QStringLiteral("Wirbelwinde "));
        QCOMPARE(g.CalcTyp, 2);
        QVERIFY(g.IsGroup);
        QCOMPARE(g.CalcSumOfPoints, 11.0);
        QCOMPARE(g.CalcSumOfTime, 20.0);
        QCOMPARE(g.CalcSumOfPointsAdd, 1.5);
        QCOMPARE(g.CalcZusatz, QStringLiteral("Ja")); // through its member Beat
        QCOMPARE(g.CalcAbgeschlossen, QStringLiteral("Nein"));
        QCOMPARE(a.CalcFullName, QStringLiteral("Muster Anna"));
        QCOMPARE(a.CalcKategorie, QStringLiteral("Senioren"));
        QCOMPARE(a.CalcSumOfPoints, 10.0);
        QCOMPARE(a.CalcSumOfTime, 30.5);
        QCOMPARE(a.CalcSumOfPointsAdd, 2.0);
        QCOMPARE(a.CalcSumOfTimeAdd, 1.0);
        QCOMPARE(a.CalcZusatz, QStringLiteral("Nein"));
        QCOMPARE(a.CalcAbgeschlossen, QStringLiteral("Ja"));
        QCOMPARE(a.CalcGedruckt, QStringLiteral("Nein"));
        QCOMPARE(a.CalcZusatzGedruckt, QStringLiteral("Nein"));
        QCOMPARE(a.Verein, QStringLiteral("HC Test"));
        // The list's totals are those the single totals give.
        for (const ParticipantRow &r : rows) {
            QCOMPARE(r.CalcSumOfPoints, t.data.TotalPoints(event, r.TeamNr, r.IsGroup, false));
            QCOMPARE(r.CalcSumOfTime, t.data.TotalTime(event, r.TeamNr, r.IsGroup, false));
            QCOMPARE(r.CalcSumOfPointsAdd, t.data.TotalPoints(event, r.TeamNr, r.IsGroup, true));
            QCOMPARE(r.CalcSumOfTimeAdd, t.data.TotalTime(event, r.TeamNr, r.IsGroup, true));
        }
        // An event id of 0 gives an empty list.
        QVERIFY(t.data.ParticipantList(0).isEmpty());
        // Finished, unprinted per category: Anna and both finished members.
        QCOMPARE(t.data.NumberOfTeams(event, kat, false), 2);
        QCOMPARE(t.data.NumberOfTeams(event, kat, true), 1);
    }

    // The team's totals are 6 + 8 = 14 points and 1.5 + 2.25 = 3.75 time. A team without results
    // gives 0. A group sums its members, so its total is the team's 14. An empty group gives 0,
    // and so does a group whose member has results only in another event.
    void totals()
    {
        TestDatabase t;
        const int p1 = t.addPost(QStringLiteral("A"), 2);
        const int p2 = t.addPost(QStringLiteral("B"), 2);
        const int event = t.addEvent(QStringLiteral("E"));
        const int other = t.addEvent(QStringLiteral("F"));
        const int team = t.addTeam(QStringLiteral("T"), QStringLiteral("t"), 0);
        const int bare = t.addTeam(QStringLiteral("U"), QStringLiteral("u"), 0);
        const int elsewhere = t.addTeam(QStringLiteral("V"), QStringLiteral("v"), 0);
        const int group = t.addGroup(QStringLiteral("G"), 0);
        const int empty = t.addGroup(QStringLiteral("H"), 0);
        const int far = t.addGroup(QStringLiteral("I"), 0);
        t.addMember(group, team);
        t.addMember(far, elsewhere);
        // Entered points 3 and 4 at factor 2 are stored as 6 and 8.
        t.addResult(event, p1, team, 6, 1.5);
        t.addResult(event, p2, team, 8, 2.25);
        t.addResult(other, p1, elsewhere, 5, 5);
        QCOMPARE(t.data.TotalPoints(event, team, false, false), 14.0);
        QCOMPARE(t.data.TotalTime(event, team, false, false), 3.75);
        QCOMPARE(t.data.TotalPoints(event, bare, false, false), 0.0);
        QCOMPARE(t.data.TotalTime(event, bare, false, true), 0.0);
        QCOMPARE(t.data.TotalPoints(event, group, true, false), 14.0);
        QCOMPARE(t.data.TotalPoints(event, empty, true, false), 0.0);
        QCOMPARE(t.data.TotalPoints(event, far, true, false),
                 0.0); // members' results only elsewhere
    }

    // An event with no entries starts at 1; otherwise the next number is one past the highest,
    // here 7 + 1 = 8, whether that entry is a member's or not.
    void nextStartNr()
    {
        TestDatabase t;
        const int event = t.addEvent(QStringLiteral("E"));
        QCOMPARE(t.data.NextStartNr(event), 1);
        t.addEntry(event, t.addTeam(QStringLiteral("A"), QStringLiteral("a"), 0), 7);
        t.addEntry(event, t.addTeam(QStringLiteral("B"), QStringLiteral("b"), 0), 2);
        const int g = t.addGroup(QStringLiteral("G"), 0);
        t.addEntry(event, t.addTeam(QStringLiteral("C"), QStringLiteral("c"), 0), 3, false, g);
        QCOMPARE(t.data.NextStartNr(event), 8);
    }

    void isTeamInUse()
    {
        TestDatabase t;
        const int post = t.addPost(QStringLiteral("P"));
        // Sized 6 so indices 1 to 5 match the names "Anlass 1" to "Anlass 5"; index 0 stays
        // unused.
        int events[6] = {};
        for (int i = 1; i <= 5; ++i)
            events[i] = t.addEvent(QStringLiteral("Anlass %1").arg(i));
        const int both = t.addTeam(QStringLiteral("Both"), QStringLiteral("b"), 0);
        const int resultsOnly = t.addTeam(QStringLiteral("Results"), QStringLiteral("r"), 0);
        const int groupOnly = t.addTeam(QStringLiteral("Member"), QStringLiteral("m"), 0);
        const int enteredOnly = t.addTeam(QStringLiteral("Entered"), QStringLiteral("e"), 0);
        const int free = t.addTeam(QStringLiteral("Free"), QStringLiteral("f"), 0);
        int groups[3] = {};
        for (int i = 0; i < 3; ++i)
            groups[i] = t.addGroup(QStringLiteral("Gruppe %1").arg(i), 0);
        t.addResult(events[5], post, both, 1, 1);
        t.addResult(events[3], post, both, 1, 1);
        t.addMember(groups[2], both);
        t.addMember(groups[1], both);
        t.addResult(events[2], post, resultsOnly, 0, 0);
        t.addMember(groups[0], groupOnly);
        t.addEntry(events[4], enteredOnly);

        // The description starts as "stale" so each check shows it is overwritten, and cleared
        // when the team is free.
        const auto check = [&t](int team, bool inUse, const QString &text) {
            QString description = QStringLiteral("stale");
            QCOMPARE(t.data.IsTeamInUse(team, description), inUse);
            QCOMPARE(description, text);
        };
        // With results in events 5 and 3 and membership in groups 2 and 1, the description names
        // only Anlass 3 and Gruppe 1.
        check(both, true, QStringLiteral("[Anlass 3, Gruppe 1]"));
        check(resultsOnly, true, QStringLiteral("[Anlass 2]"));
        check(groupOnly, true, QStringLiteral("[Gruppe 0]"));
        // An entry without results still holds the team: deleting it would orphan the entry.
        check(enteredOnly, true, QStringLiteral("[Anlass 4]"));
        check(free, false, QString());
        QCOMPARE(t.data.EventNameOf(events[1]), QStringLiteral("Anlass 1"));
        // Unknown ids give an empty name rather than failing.
        QCOMPARE(t.data.EventNameOf(999), QString());
        QCOMPARE(t.data.TeamNameOf(groups[2]), QStringLiteral("Gruppe 2"));
        QCOMPARE(t.data.TeamNameOf(999), QString());
    }
};

QTEST_GUILESS_MAIN(TestDataLibrary)
#include "tst_datalibrary.moc"
