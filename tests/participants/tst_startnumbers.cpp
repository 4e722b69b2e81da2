/*
 * Tests start-number renumbering and clearing for the open event through StartNumbers, each time
 * against a freshly built TestDatabase. Before every call, the test queues the answer to the
 * confirmation question in t.ui.answers. The checks then cover the numbers stored per entry
 * (TeamsProAnlass) and on the team itself (Team.StartNr). They also check the RandomNum column
 * used for the draw, the busy indicator's nesting depth and the participant grid of the open
 * competition.
 */
#include "engine/DatabaseError.h"
#include "engine/Statement.h"
#include "participants/StartNumbers.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <QTest>

class TestStartNumbers : public QObject
{
    Q_OBJECT

private:
    // Two teams and a group of three, all entered (members too), plus a team of another event.
    struct Fixture
    {
        // Test database; its ui member records questions, messages and busy calls.
        TestDatabase t;
        // Row numbers of the event under test and of a second event that must stay untouched.
        int event = 0, other = 0;
        int solo1 = 0, solo2 = 0, group = 0, outsider = 0;
        // Team numbers of the three group members, in insertion order.
        QList<int> members;

        Fixture()
        {
            event = t.addEvent(QStringLiteral("Sommer"));
            other = t.addEvent(QStringLiteral("Herbst"));
            solo1 = t.addTeam(QStringLiteral("Solo"), QStringLiteral("Eins"), 0, false, 40);
            solo2 = t.addTeam(QStringLiteral("Solo"), QStringLiteral("Zwei"), 0, false, 41);
            group = t.addGroup(QStringLiteral("Wirbel"), 0, false, 42);
            for (const char *name : {"Aebi", "Brun", "Caduff"}) {
                // members.size() is read before the append, so the members get standing numbers
                // 43, 44 and 45.
                const int m = t.addTeam(QLatin1String(name), QStringLiteral("x"), 0, false,
                                        43 + int(members.size()));
                members << m;
                t.addMember(group, m);
            }
            outsider = t.addTeam(QStringLiteral("Fremd"), QStringLiteral("F"), 0, false, 77);
            // Entries in the open event: 40, 41, the group entry 42, and every member 43 with the
            // group number passed. The other event gets solo1 with 9 and outsider with 77.
            t.addEntry(event, solo1, 40);
            t.addEntry(event, solo2, 41);
            t.addEntry(event, group, 42, true);
            for (int m : members)
                t.addEntry(event, m, 43, false, group, true);
            t.addEntry(other, solo1, 9);
            t.addEntry(other, outsider, 77);
            // Opens the event; StartNumbers works only on this event.
            t.open(event);
        }

        // Entry number in the event under test; the optional is dereferenced, so the team must be
        // entered.
        int entryNr(int teamNr) { return t.data.ReadEntry(event, teamNr)->StartNr; }
        // Number stored on the team row itself, independent of any event.
        int standingNr(int teamNr) { return t.data.ReadTeam(teamNr)->StartNr; }
        // Snapshot of every entry of every event as "team:entry/standing", ordered by event and
        // team, so two calls can be compared as strings.
        QString numbers()
        {
            Statement s(
                t.db(),
                QStringLiteral("SELECT e.TeamNr, e.StartNr, t.StartNr FROM TeamsProAnlass e "
                               "JOIN Team t ON t.TeamNr = e.TeamNr ORDER BY e.AnlassNr, e.TeamNr"));
            QStringList all;
            while (s.next())
                all << QStringLiteral("%1:%2/%3")
                           .arg(s.integer(0))
                           .arg(s.integer(1))
                           .arg(s.integer(2));
            return all.join(QLatin1Char(' '));
        }
    };

private Q_SLOTS:
    // Five team entries (two solos, three members) are drawn into 1..5. The group comes next as 6,
    // and each member's entry and standing number take the group's 6.
    void renumberingGivesTeamsThenGroupsAndSharesTheGroupNumber()
    {
        Fixture f;
        // One queued "yes" for the single confirmation question.
        f.t.ui.answers = {true};
        QVERIFY(StartNumbers(*f.t.competition).NewStrNrBtnClick());
        QCOMPARE(f.t.ui.texts(QStringLiteral("yesno")),
                 QStringList{QStringLiteral("Wollen Sie wirklich die Startnummern aller Teams und "
                                            "Gruppen dieses Anlasses neu vergeben?")});

        // Five team entries got 1..5 in the team pass; the group came after them.
        QCOMPARE(f.entryNr(f.group), 6);
        QCOMPARE(f.standingNr(f.group), 6);
        for (int m : f.members) {
            QCOMPARE(f.entryNr(m), 6);
            QCOMPARE(f.standingNr(m), 6);
        }
        // A set of two values proves the two solos got different numbers.
        const QSet<int> solos{f.entryNr(f.solo1), f.entryNr(f.solo2)};
        QCOMPARE(solos.size(), 2);
        for (int n : solos)
            QVERIFY(n >= 1 && n <= 5);
        QCOMPARE(f.standingNr(f.solo1), f.entryNr(f.solo1));
        QCOMPARE(f.standingNr(f.solo2), f.entryNr(f.solo2));
        // Other events and teams outside this one keep their numbers.
        QCOMPARE(f.t.data.ReadEntry(f.other, f.solo1)->StartNr, 9);
        QCOMPARE(f.standingNr(f.outsider), 77);
        // The draw leaves no RandomNum behind on any team.
        QCOMPARE(f.t.count(QStringLiteral("SELECT count(*) FROM Team WHERE RandomNum <> 0")), 0);
        // The busy indicator was entered at least once and is closed again to depth 0.
        QCOMPARE(f.t.ui.busyDepth, 0);
        QVERIFY(f.t.ui.maxBusyDepth > 0);
        // The grid shows the new numbers.
        const ParticipantRow &last = f.t.competition->participants().last();
        QCOMPARE(last.TeamNr, f.group);
        QCOMPARE(last.StartNr, 6);
    }

    // Twelve entries numbered 1..12 are redrawn four times. Each run must be a permutation of
    // 1..12, and the recorded orders must not all be equal.
    void theDrawIsRandomAndLeavesNoTrace()
    {
        TestDatabase t;
        const int event = t.addEvent(QStringLiteral("Sommer"));
        QList<int> teams;
        for (int i = 0; i < 12; ++i) {
            // Names T00..T11, zero-padded to two digits.
            teams << t.addTeam(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("x"), 0);
            t.addEntry(event, teams.last(), i + 1);
        }
        t.open(event);
        QSet<QString> orders;
        for (int run = 0; run < 4; ++run) {
            t.ui.answers = {true};
            StartNumbers(*t.competition).NewStrNrBtnClick();
            QStringList order;
            QSet<int> numbers;
            for (int team : teams) {
                const int n = t.data.ReadEntry(event, team)->StartNr;
                numbers << n;
                order << QString::number(n);
            }
            QCOMPARE(numbers, (QSet<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
            orders << order.join(QLatin1Char(','));
            QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Team WHERE RandomNum <> 0")), 0);
        }
        // Twelve teams drawn four times into the same order is all but impossible.
        QVERIFY(orders.size() > 1);
    }

    // A temporary trigger aborts any positive StartNr update on the second member's team row.
    // Renumbering throws DatabaseError, and the snapshot must equal the one taken before.
    void aRunThatFailsLeavesEveryNumberAsItWas()
    {
        Fixture f;
        const QString before = f.numbers();
        // Numbering breaks off at the second member, after the clearing and the draw.
        f.t.db().exec(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF StartNr ON db_Team.Team "
                           "WHEN NEW.TeamNr = %1 AND NEW.StartNr > 0 BEGIN SELECT RAISE(ABORT, "
                           "'gesperrt'); END")
                .arg(f.members.at(1)));
        f.t.ui.answers = {true};
        // Answers "yes" so the run really starts and reaches the trigger.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, StartNumbers(*f.t.competition).NewStrNrBtnClick());
        QCOMPARE(f.numbers(), before);
        QCOMPARE(f.t.count(QStringLiteral("SELECT count(*) FROM Team WHERE RandomNum <> 0")), 0);
        QCOMPARE(f.t.ui.busyDepth, 0);
    }

    // A "no" makes ClearStrNrBtnClick return false with nothing changed. A "yes" zeroes every
    // entry of the open event and the standing number of every team entered there. The other event
    // and the outsider keep 9 and 77.
    void clearingTouchesOnlyTheOpenEvent()
    {
        Fixture f;
        f.t.ui.answers = {false};
        QVERIFY(!StartNumbers(*f.t.competition).ClearStrNrBtnClick());
        QCOMPARE(f.entryNr(f.solo1), 40);

        f.t.ui.answers = {true};
        QVERIFY(StartNumbers(*f.t.competition).ClearStrNrBtnClick());
        QCOMPARE(
            f.t.ui.texts(QStringLiteral("yesno")).last(),
            QStringLiteral(
                "Wollen Sie wirklich die Startnummer der Teams dieses Anlasses auf Null setzen?"));
        QCOMPARE(
            f.t.count(QStringLiteral("SELECT sum(StartNr) FROM TeamsProAnlass WHERE AnlassNr = %1")
                          .arg(f.event)),
            0);
        // Covers the solos, the group and each member.
        for (int team : QList<int>{f.solo1, f.solo2, f.group} + f.members)
            QCOMPARE(f.standingNr(team), 0);
        QCOMPARE(f.t.data.ReadEntry(f.other, f.solo1)->StartNr, 9);
        QCOMPARE(f.standingNr(f.outsider), 77);
    }

    // One team belongs to two groups and is entered as a member of the first. After renumbering,
    // its own entry and standing number equal the number of whichever group was drawn last, 3.
    void aTeamInTwoGroupsKeepsTheNumberOfTheLaterOne()
    {
        TestDatabase t;
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int first = t.addGroup(QStringLiteral("Erste"), 0);
        const int second = t.addGroup(QStringLiteral("Zweite"), 0);
        const int shared = t.addTeam(QStringLiteral("Doppel"), QStringLiteral("d"), 0);
        t.addMember(first, shared);
        t.addMember(second, shared);
        t.addEntry(event, first, 0, true);
        t.addEntry(event, second, 0, true);
        t.addEntry(event, shared, 0, false, first, true);
        t.open(event);
        t.ui.answers = {true};
        StartNumbers(*t.competition).NewStrNrBtnClick();
        // The member's own number is 1; the groups follow as 2 and 3 in a drawn order, and the
        // group numbered last gives the member its number.
        const int a = t.data.ReadEntry(event, first)->StartNr;
        const int b = t.data.ReadEntry(event, second)->StartNr;
        QCOMPARE(QSet<int>({a, b}), QSet<int>({2, 3}));
        QCOMPARE(t.data.ReadEntry(event, shared)->StartNr, 3);
        QCOMPARE(t.data.ReadTeam(shared)->StartNr, 3);
    }

    // Checks that SQLite's query plan for the max-number query uses the AnlassStartNr index, and
    // that NextStartNr gives the same answer after the index is dropped and the database reopened.
    void theNextFreeNumberIsReadThroughItsIndexAndWithout()
    {
        Fixture f;
        {
            Statement plan(f.t.db(),
                           QStringLiteral("EXPLAIN QUERY PLAN SELECT max(StartNr) FROM "
                                          "TeamsProAnlass WHERE AnlassNr = 1"));
            // Column 3 of EXPLAIN QUERY PLAN output is the detail text; it is printed if the check
            // fails.
            QVERIFY(plan.next());
            QVERIFY2(plan.text(3).contains(QStringLiteral("AnlassStartNr")),
                     qPrintable(plan.text(3)));
        }
        // Highest entry number in the event is 43 (the members), so the next free one is 44.
        QCOMPARE(f.t.data.NextStartNr(f.event), 44);

        // A database made before the index existed opens and numbers as before.
        f.t.db().exec(QStringLiteral("DROP INDEX db_TeamsProAnlass.AnlassStartNr"));
        // Reopens the database from its directory; the event must be opened again afterwards.
        f.t.data.OpenDatabase(f.t.databaseDir());
        QVERIFY(f.t.data.databaseOpen());
        f.t.open(f.event);
        QCOMPARE(f.t.data.NextStartNr(f.event), 44);
        f.t.ui.answers = {true};
        QVERIFY(StartNumbers(*f.t.competition).NewStrNrBtnClick());
        QCOMPARE(f.entryNr(f.group), 6);
    }

    // A member that is not entered itself still gets the group's number on its team row. The solo
    // is numbered 1 and the group 2, and the member gains no entry.
    void membersNotEnteredStillGetTheGroupNumber()
    {
        TestDatabase t;
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int group = t.addGroup(QStringLiteral("Wirbel"), 0);
        const int solo = t.addTeam(QStringLiteral("Solo"), QStringLiteral("s"), 0);
        const int member = t.addTeam(QStringLiteral("Glied"), QStringLiteral("g"), 0, false, 30);
        t.addMember(group, member);
        t.addEntry(event, solo, 5);
        t.addEntry(event, group, 6, true);
        t.open(event);
        t.ui.answers = {true};
        StartNumbers(*t.competition).NewStrNrBtnClick();
        QCOMPARE(t.data.ReadEntry(event, solo)->StartNr, 1);
        QCOMPARE(t.data.ReadEntry(event, group)->StartNr, 2);
        QCOMPARE(t.data.ReadTeam(member)->StartNr, 2);
        QVERIFY(!t.data.ReadEntry(event, member));
    }
};

// Runs without widgets; only the recording ui stub is used.
QTEST_GUILESS_MAIN(TestStartNumbers)
#include "tst_startnumbers.moc"
