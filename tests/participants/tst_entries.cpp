/*
 * Tests Entries, which enters teams and groups into an event and removes them again. Entering
 * writes a TeamsProAnlass row and one Parcours row per active post for each team that competes. A
 * group's rows go to its members, and start numbers come from the team, its group or the highest
 * number already entered. Removing asks one yes/no question through t.ui, deletes the entry and
 * its members' entries in that event, and deletes the result rows no remaining entry counts. Other
 * events and the master data are left alone, and a failing delete undoes the whole removal.
 */
#include "engine/DatabaseError.h"
#include "engine/Statement.h"
#include "participants/Entries.h"
#include "support/TestDatabase.h"

#include <QTest>

class TestEntries : public QObject
{
    Q_OBJECT

private:
    // For example, posts 1 and 3 with team 4 give "1:4 3:4"; no rows gives an empty string.
    static QString rowsOf(TestDatabase &t, int anlassNr)
    {
        // "PostenNr:TeamNr" of every result row of the event, in key order.
        Statement s(t.db(),
                    QStringLiteral("SELECT PostenNr, TeamNr FROM Parcours WHERE AnlassNr = :a "
                                   "ORDER BY PostenNr, TeamNr"));
        s.bind("a", anlassNr);
        QStringList rows;
        while (s.next())
            rows << QStringLiteral("%1:%2").arg(s.integer(0)).arg(s.integer(1));
        return rows.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    void enteringTwiceKeepsOneEntryAndOneSetOfRows()
    {
        TestDatabase t;
        const int p1 = t.addPost(QStringLiteral("Slalom"));
        // An inactive post gets no result rows, so only p1 and p3 appear.
        t.addPost(QStringLiteral("Pause"), 1, false);
        const int p3 = t.addPost(QStringLiteral("Tunnel"));
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int anna = t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), 0);
        t.open(event);
        Entries entries(*t.competition);
        entries.EnterParticipant(event, anna, false, 0);
        // The second entry must not reset this row; the total of 5 shows it survived.
        t.addResult(event, p1, anna, 5, 10); // a result typed in between stays
        entries.EnterParticipant(event, anna, false, 0);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), 1);
        QCOMPARE(rowsOf(t, event), QStringLiteral("%1:%3 %2:%3").arg(p1).arg(p3).arg(anna));
        QCOMPARE(t.data.TotalPoints(event, anna, false, false), 5.0);
        const EntryRow entry = *t.data.ReadEntry(event, anna);
        QVERIFY(!entry.IsGroup && entry.GroupNr == 0 && !entry.Abgeschlossen
                && !entry.ZusatzAbgeschlossen);
        QCOMPARE(t.competition->participants().size(), 1);
    }

    void eventWithoutActivePostGetsTheEntryOnly()
    {
        TestDatabase t;
        t.addPost(QStringLiteral("Pause"), 1, false);
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int anna = t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), 0);
        t.open(event);
        Entries(*t.competition).EnterParticipant(event, anna, false, 0);
        QVERIFY(t.data.ReadEntry(event, anna));
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Parcours")), 0);
    }

    // Checks where an entry's start number comes from: the highest number entered so far plus one,
    // the team's standing number, or the group's number.
    void startNumberRules()
    {
        TestDatabase t;
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int seven = t.addTeam(QStringLiteral("Sieben"), QStringLiteral("S"), 0);
        const int fresh = t.addTeam(QStringLiteral("Neu"), QStringLiteral("N"), 0, false, 0);
        const int twelve = t.addTeam(QStringLiteral("Zwoelf"), QStringLiteral("Z"), 0, false, 12);
        const int twin = t.addTeam(QStringLiteral("Zwilling"), QStringLiteral("Z"), 0, false, 12);
        const int group = t.addGroup(QStringLiteral("Wirbel"), 0, false, 20);
        const int member = t.addTeam(QStringLiteral("Glied"), QStringLiteral("G"), 0, false, 0);
        const int numbered = t.addTeam(QStringLiteral("Eigen"), QStringLiteral("E"), 0, false, 3);
        t.addEntry(event, seven, 7);
        t.open(event);
        Entries entries(*t.competition);

        // The team has no number (0), and the highest number entered so far is 7, so it gets 7 + 1
        // = 8, which is also written back to the team.
        entries.EnterParticipant(event, fresh, false, 0);
        QCOMPARE(t.data.ReadEntry(event, fresh)->StartNr, 8);
        QCOMPARE(t.data.ReadTeam(fresh)->StartNr, 8); // kept for the next event

        // A standing number is taken over even when another entry holds it already.
        entries.EnterParticipant(event, twelve, false, 0);
        entries.EnterParticipant(event, twin, false, 0);
        QCOMPARE(t.data.ReadEntry(event, twelve)->StartNr, 12);
        QCOMPARE(t.data.ReadEntry(event, twin)->StartNr, 12);

        // A member without a number of its own gets its group's; one with a number keeps it.
        entries.EnterParticipant(event, member, false, group);
        entries.EnterParticipant(event, numbered, false, group);
        const EntryRow m = *t.data.ReadEntry(event, member);
        QCOMPARE(m.StartNr, 20);
        QCOMPARE(t.data.ReadTeam(member)->StartNr, 20);
        QCOMPARE(t.data.ReadEntry(event, numbered)->StartNr, 3);
        QVERIFY(m.Abgeschlossen && m.ZusatzAbgeschlossen);
        QVERIFY(!m.RangBerechnet && !m.ZusatzRangBerechnet && !m.IsGroup);
        QCOMPARE(m.GroupNr, group);
        // Member entries stay out of the grid.
        QCOMPARE(t.competition->participants().size(), 4);
    }

    void groupResultRowsBelongToItsMembers()
    {
        TestDatabase t;
        const int p1 = t.addPost(QStringLiteral("Slalom"));
        const int p2 = t.addPost(QStringLiteral("Tunnel"));
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int group = t.addGroup(QStringLiteral("Wirbel"), 0);
        const int a = t.addTeam(QStringLiteral("A"), QStringLiteral("a"), 0);
        const int b = t.addTeam(QStringLiteral("B"), QStringLiteral("b"), 0);
        const int c = t.addTeam(QStringLiteral("C"), QStringLiteral("c"), 0);
        t.open(event);
        Entries entries(*t.competition);

        // Entered before it has members: no rows at all.
        entries.EnterParticipant(event, group, true, 0);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Parcours")), 0);

        for (int m : {a, b, c})
            t.addMember(group, m);
        // The Yes answer confirms removing the group so that it can be entered again with its
        // three members. That gives 2 posts × 3 members = 6 rows, none under the group's own
        // number.
        t.ui.answers = {true};
        entries.RemoveEntry(group);
        entries.EnterParticipant(event, group, true, 0);
        QCOMPARE(rowsOf(t, event),
                 QStringLiteral("%1:%3 %1:%4 %1:%5 %2:%3 %2:%4 %2:%5")
                     .arg(p1)
                     .arg(p2)
                     .arg(a)
                     .arg(b)
                     .arg(c));
        QCOMPARE(
            t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE TeamNr = %1").arg(group)),
            0);
        const EntryRow g = *t.data.ReadEntry(event, group);
        QVERIFY(g.IsGroup);
        QCOMPARE(g.GroupNr, 0);

        // The member entries that follow find their rows there already.
        entries.EnterGroup(event, group, {a, b, c});
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Parcours")), 6);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass WHERE GroupNr = %1")
                             .arg(group)),
                 3);
    }

    void removingAGroupTakesItsMembersInThisEventOnly()
    {
        TestDatabase t;
        const int p1 = t.addPost(QStringLiteral("Slalom"));
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int other = t.addEvent(QStringLiteral("Herbst"));
        const int group = t.addGroup(QStringLiteral("Wirbel"), 0);
        const int a = t.addTeam(QStringLiteral("A"), QStringLiteral("a"), 0);
        const int b = t.addTeam(QStringLiteral("B"), QStringLiteral("b"), 0);
        const int solo = t.addTeam(QStringLiteral("Solo"), QStringLiteral("s"), 0);
        t.addMember(group, a);
        t.addMember(group, b);
        // Each event gets the group, two member entries and solo (4 entries), plus results for a,
        // b and solo (3 rows).
        for (int e : {event, other}) {
            t.addEntry(e, group, 1, true);
            t.addEntry(e, a, 1, false, group, true);
            t.addEntry(e, b, 1, false, group, true);
            t.addEntry(e, solo, 2);
            for (int team : {a, b, solo})
                t.addResult(e, p1, team, 1, 1);
        }
        t.open(event);
        Entries entries(*t.competition);

        // Declining leaves all 8 entries in place.
        t.ui.answers = {false};
        entries.RemoveEntry(group);
        QCOMPARE(t.ui.texts(QStringLiteral("yesno")),
                 QStringList{QStringLiteral("Wollen Sie den Eintrag [Wirbel ] wirklich löschen?")});
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), 8);

        t.ui.answers = {true};
        // Confirming removes the group and its member entries from this event together with a's
        // and b's rows. Solo's entry and row stay, and the other event keeps its 4 entries and 3
        // rows.
        entries.RemoveEntry(group);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass WHERE AnlassNr = %1")
                             .arg(event)),
                 1);
        QCOMPARE(
            t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE AnlassNr = %1").arg(event)),
            1);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass WHERE AnlassNr = %1")
                             .arg(other)),
                 4);
        QCOMPARE(
            t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE AnlassNr = %1").arg(other)),
            3);
        // The master data stays.
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProGruppe")), 2);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Team")), 4);

        t.ui.answers = {true};
        entries.RemoveEntry(solo);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass WHERE AnlassNr = %1")
                             .arg(event)),
                 0);
        QCOMPARE(
            t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE AnlassNr = %1").arg(event)),
            0);
        QCOMPARE(
            t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE AnlassNr = %1").arg(other)),
            3);
        QVERIFY(t.competition->participants().isEmpty());
    }

    void rowsSharedByATeamAndItsGroupStayWhileEitherIsEntered_data()
    {
        // Anna is entered on her own and is a member of the entered group, so her rows
        // count twice; removing one of the two must leave the other its results.
        QTest::addColumn<bool>("groupFirst");
        QTest::addColumn<bool>("together");
        QTest::newRow("team, then group") << false << false;
        QTest::newRow("group, then team") << true << false;
        QTest::newRow("both selected") << false << true;
    }

    void rowsSharedByATeamAndItsGroupStayWhileEitherIsEntered()
    {
        QFETCH(bool, groupFirst);
        QFETCH(bool, together);
        TestDatabase t;
        const int p1 = t.addPost(QStringLiteral("Slalom"));
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int other = t.addEvent(QStringLiteral("Herbst"));
        const int group = t.addGroup(QStringLiteral("Wirbel"), 0);
        const int anna = t.addTeam(QStringLiteral("Arnold"), QStringLiteral("Anna"), 0);
        const int ben = t.addTeam(QStringLiteral("Berger"), QStringLiteral("Ben"), 0);
        t.addMember(group, anna);
        t.addMember(group, ben);
        // In each event, Anna is entered alone and Ben only as a member of the group; Anna has 8
        // points and Ben 6.
        for (int e : {event, other}) {
            t.addEntry(e, anna, 1);
            t.addEntry(e, group, 2, true);
            t.addEntry(e, ben, 2, false, group, true);
            t.addResult(e, p1, anna, 8, 20);
            t.addResult(e, p1, ben, 6, 30);
        }
        t.open(event);
        Entries entries(*t.competition);
        const auto rows = [&](int team) {
            return t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE AnlassNr = %1 "
                                          "AND TeamNr = %2")
                               .arg(event)
                               .arg(team));
        };

        if (together) {
            t.ui.answers = {true};
            // Removing both in one call must leave no row of either in this event.
            entries.RemoveSelectedEntries({anna, group});
        } else {
            t.ui.answers = {true};
            entries.RemoveEntry(groupFirst ? group : anna);
            if (groupFirst) {
                // Ben went with the group; Anna is still entered and keeps her result.
                QCOMPARE(rows(ben), 0);
                QCOMPARE(rows(anna), 1);
            } else {
                // The group still counts Anna: its total keeps her points.
                QCOMPARE(rows(anna), 1);
                // Anna's row is still counted by the group, so its total is 8 + 6 = 14.
                QCOMPARE(t.data.TotalPoints(event, group, true, false), 14.0);
            }
            t.ui.answers = {true};
            entries.RemoveEntry(groupFirst ? anna : group);
        }
        // Nobody counts them any more: no row is left behind.
        QCOMPARE(
            t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE AnlassNr = %1").arg(event)),
            0);
        // The other event keeps Anna's and Ben's rows.
        QCOMPARE(
            t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE AnlassNr = %1").arg(other)),
            2);
    }

    void removingSeveralAsksOnceAndFailsAsAWhole()
    {
        TestDatabase t;
        const int p1 = t.addPost(QStringLiteral("Slalom"));
        const int event = t.addEvent(QStringLiteral("Sommer"));
        const int group = t.addGroup(QStringLiteral("Wirbel"), 0);
        const int a = t.addTeam(QStringLiteral("A"), QStringLiteral("a"), 0);
        const int b = t.addTeam(QStringLiteral("B"), QStringLiteral("b"), 0);
        t.addMember(group, a);
        t.addEntry(event, group, 1, true);
        t.addEntry(event, a, 1, false, group, true);
        t.addEntry(event, b, 2);
        t.addResult(event, p1, a, 1, 1);
        t.addResult(event, p1, b, 1, 1);
        t.open(event);

        // The last delete fails: nothing of the removal may stay done.
        t.db().exec(
            QStringLiteral(
                "CREATE TEMP TRIGGER refuse BEFORE DELETE ON db_TeamsProAnlass.TeamsProAnlass "
                "WHEN OLD.TeamNr = %1 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
                .arg(b));
        t.ui.answers = {true};
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 Entries(*t.competition).RemoveSelectedEntries({group, b}));
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), 3);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Parcours")), 2);

        // With the trigger dropped, the same selection is removed completely; its question counts
        // as the second in ui.texts.
        t.db().exec(QStringLiteral("DROP TRIGGER refuse"));
        t.ui.answers = {true};
        Entries(*t.competition).RemoveSelectedEntries({group, b});
        QCOMPARE(t.ui.texts(QStringLiteral("yesno")).size(), 2); // one question per command
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), 0);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Parcours")), 0);
    }
};

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestEntries)
#include "tst_entries.moc"
