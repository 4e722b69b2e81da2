/*
 * Checks that FinishedStatus writes the main-game or the additional-game finished flag on a single
 * TeamsProAnlass entry, and rereads the competition's participant list only when asked. The test
 * runs once per flag. It compares the stored entry, read straight from the database, with the
 * cached participant row, and counts participantsChanged signals to see each reread. It also
 * checks that the group's rank flags and its member's entry stay untouched, and that writing for a
 * removed participant creates no row.
 */
#include "engine/Statement.h"
#include "results/FinishedStatus.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QTest>

class TestFinishedStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row runs the whole test on one flag: Abgeschlossen for the main game or
    // ZusatzAbgeschlossen for the additional game.
    void flagsOfOneEntryOnly_data()
    {
        QTest::addColumn<bool>("addGame");
        QTest::newRow("main game") << false;
        QTest::newRow("additional game") << true;
    }

    // Each flag is written on the acted-on entry alone; the printed marks and the group's
    // members stay as they were, and the list is reread only when asked to.
    void flagsOfOneEntryOnly()
    {
        QFETCH(bool, addGame);
        TestDatabase t;
        const int kat = t.addCategory(QStringLiteral("Senioren"));
        const int event = t.addEvent(QStringLiteral("Herbst"), QStringLiteral("Punkte/Zeit"), 1, 2,
                                     true, 5, true);
        const int team = t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), kat, true, 1);
        const int member = t.addTeam(QStringLiteral("Beispiel"), QStringLiteral("Ben"), kat);
        const int group = t.addGroup(QStringLiteral("Wirbelwinde"), kat, false, 2);
        t.addMember(group, member);
        t.addEntry(event, team, 1);
        t.addEntry(event, group, 2, true);
        t.addEntry(event, member, 0, false, group, true, true);
        // Both rank-computed flags are set on the group so the test can show later that writing a
        // finished flag leaves them as they were.
        Statement(
            t.db(),
            QStringLiteral("UPDATE TeamsProAnlass SET RangBerechnet = 1, ZusatzRangBerechnet = 1 "
                           "WHERE TeamNr = %1")
                .arg(group))
            .exec();
        t.open(event);
        FinishedStatus status(*t.competition);
        // Refresh set to true asks the setter to reread the participant list. Each such call is
        // expected to emit participantsChanged once.
        const auto set = [&](int teamNr, bool value, bool refresh) {
            if (addGame)
                status.SetAddGameFinished(teamNr, value, refresh);
            else
                status.SetFinished(teamNr, value, refresh);
        };
        const auto flag = [&](int teamNr) {
            // Reads the stored entry itself, so it sees a write even when the cached list was not
            // reread.
            const EntryRow e = *t.data.ReadEntry(event, teamNr);
            return addGame ? e.ZusatzAbgeschlossen : e.Abgeschlossen;
        };
        // Reads the competition's cached row, which changes only after a reread.
        const auto listed = [&](int teamNr) {
            const ParticipantRow &p =
                t.competition->participants().at(t.competition->participantIndex(teamNr));
            return addGame ? p.ZusatzAbgeschlossen : p.Abgeschlossen;
        };
        QSignalSpy refreshes(t.competition.get(), &Competition::participantsChanged);

        set(group, true, false);
        QVERIFY(flag(group));
        QVERIFY(!listed(group)); // not reread
        QCOMPARE(refreshes.count(), 0);
        set(group, false, true);
        QVERIFY(!flag(group));
        // The first refreshing call counts as one even though it clears the flag.
        QCOMPARE(refreshes.count(), 1);
        set(group, true, true);
        QVERIFY(listed(group));

        const EntryRow g = *t.data.ReadEntry(event, group);
        QVERIFY(g.RangBerechnet && g.ZusatzRangBerechnet);
        QCOMPARE(addGame ? g.Abgeschlossen : g.ZusatzAbgeschlossen, false); // the other flag
        // The member entry's flag is expected to be set here because it was set when the entry was
        // added, not by the group's write.
        QVERIFY(flag(member));
        QVERIFY(!flag(team));

        // A participant removed meanwhile: nothing written, nothing created, still reread.
        Statement(t.db(), QStringLiteral("DELETE FROM TeamsProAnlass WHERE TeamNr = %1").arg(team))
            .exec();
        set(team, true, true);
        QCOMPARE(
            t.count(
                QStringLiteral("SELECT count(*) FROM TeamsProAnlass WHERE TeamNr = %1").arg(team)),
            0);
        // The two earlier refreshing calls and the one for the removed team make three.
        QCOMPARE(refreshes.count(), 3);
        // After the reread the removed team is no longer listed, and participantIndex reports -1
        // for it.
        QCOMPARE(t.competition->participantIndex(team), -1);
    }
};

QTEST_GUILESS_MAIN(TestFinishedStatus)
#include "tst_finishedstatus.moc"
