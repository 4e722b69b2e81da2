/*
 * Tests Safeguard: snapshots before destructive commands, throttled snapshots during result entry,
 * undo, and restore. init builds two events sharing three teams, so there are six entries in all,
 * plus results, a group, and a clock that returns m_now. Tests can therefore move time forward by
 * hand. Confirmations come from the answers scripted on t->ui, and its recorded texts are checked
 * afterwards. The checks rely on Snapshots::list putting the newest snapshot first.
 */
#include "engine/Database.h"
#include "engine/Snapshots.h"
#include "engine/Statement.h"
#include "participants/Entries.h"
#include "participants/Groups.h"
#include "participants/StartNumbers.h"
#include "participants/TeamLists.h"
#include "participants/TeamOverview.h"
#include "ranking/Ranking.h"
#include "results/FinishedStatus.h"
#include "results/PostResults.h"
#include "session/Safeguard.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <thread>

class TestSafeguard : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init, so every test starts from the same database.
    std::unique_ptr<TestDatabase> t;
    int m_kat = 0;
    int m_event = 0;
    int m_other = 0;
    QList<int> m_teams;
    int m_group = 0;
    int m_post = 0;
    // Returned by the clock installed in init; tests advance it to cross the ten-minute spacing.
    QDateTime m_now;

    Safeguard &safeguard() { return t->competition->safeguard(); }
    QList<Snapshot> snapshots() { return Snapshots::list(t->databaseDir()); }
    // Counts entries across both events, so it starts at 6: three teams in each of the two events.
    qint64 entries() { return t->count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")); }

    // How many entries a snapshot holds, read as any reader would.
    qint64 entriesIn(const Snapshot &s)
    {
        Database db;
        db.openReadOnly(s.path);
        Statement count(db, QStringLiteral("SELECT count(*) FROM TeamsProAnlass"));
        // Returns -1 when the query yields no row.
        return count.next() ? count.integer(0) : -1;
    }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestDatabase>();
        m_kat = t->addCategory(QStringLiteral("Senioren"));
        const int post = m_post = t->addPost(QStringLiteral("Slalom"));
        m_event =
            t->addEvent(QStringLiteral("Herbstlauf"), QStringLiteral("Nach Punkten"), 1, 2, true);
        m_other = t->addEvent(QStringLiteral("Winterlauf"));
        m_teams.clear();
        for (int i = 1; i <= 3; ++i) {
            const int team = t->addTeam(QStringLiteral("T%1").arg(i), QStringLiteral("V"), m_kat);
            t->addEntry(m_event, team, i, false, 0, true);
            t->addEntry(m_other, team, 10 + i); // other numbers: opening it rewrites Team
            t->addResult(m_event, post, team, i, i);
            m_teams << team;
        }
        m_group = t->addGroup(QStringLiteral("Rudel"), m_kat);
        // Marks every entry as ranked, in both events.
        t->db().exec(QStringLiteral("UPDATE TeamsProAnlass SET RangBerechnet = 1"));
        m_now = QDateTime(QDate(2024, 5, 4), QTime(19, 0));
        // The lambda reads m_now on every call, so later changes to m_now are seen.
        safeguard().clock = [this] {
            return m_now;
        };
        t->open(m_event);
    }

    // Before each command that deletes or rewrites many rows, and after the operator's Yes, a
    // snapshot of the state before it, named by the command.
    void destructiveCommandsTakeASnapshotFirst_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<std::function<void(TestSafeguard *)>>("command");
        using F = std::function<void(TestSafeguard *)>;
        QTest::addRow("delete event")
            << QStringLiteral("Anlass löschen")
            << F([](TestSafeguard *s) { s->t->competition->DeleteEvent(); });
        QTest::addRow("remove entry")
            << QStringLiteral("Team aus Anlass löschen") << F([](TestSafeguard *s) {
                   Entries(*s->t->competition).RemoveEntry(s->m_teams.first());
               });
        QTest::addRow("remove entries")
            << QStringLiteral("Einträge löschen") << F([](TestSafeguard *s) {
                   Entries(*s->t->competition).RemoveSelectedEntries(s->m_teams);
               });
        QTest::addRow("reset printed")
            << QStringLiteral("Gedruckte zurücksetzen")
            << F([](TestSafeguard *s) { Ranking(*s->t->competition).ResetItemClick(); });
        QTest::addRow("new start numbers")
            << QStringLiteral("Neue Startnummern")
            << F([](TestSafeguard *s) { StartNumbers(*s->t->competition).NewStrNrBtnClick(); });
        QTest::addRow("clear start numbers")
            << QStringLiteral("Startnummern auf Null")
            << F([](TestSafeguard *s) { StartNumbers(*s->t->competition).ClearStrNrBtnClick(); });
        QTest::addRow("delete group")
            << QStringLiteral("Gruppe löschen")
            << F([](TestSafeguard *s) { Groups(*s->t->competition).DeleteGroup(s->m_group); });
        QTest::addRow("delete team") << QStringLiteral("Team löschen") << F([](TestSafeguard *s) {
            // A new team with no entries; it is found by TeamNr in the overview rows, and that row
            // is deleted.
            const int unused = s->t->addTeam(QStringLiteral("Frei"), QString(), s->m_kat);
            for (const OverviewRow &row : TeamLists::AllParticipants(s->t->db(), 0)) {
                if (row.TeamNr == unused)
                    TeamOverview(*s->t->competition).DeleteTeam(row);
            }
        });
    }

    void destructiveCommandsTakeASnapshotFirst()
    {
        QFETCH(QString, cause);
        QFETCH(std::function<void(TestSafeguard *)>, command);
        const qint64 before = entries();
        // Every confirmation the command asks gets Yes.
        t->ui.defaultAnswer = true;
        t->ui.answers = {true};
        command(this);
        QCOMPARE(snapshots().size(), 1);
        QCOMPARE(snapshots().first().cause, cause);
        // The snapshot holds the state from before the command, 6 entries.
        QCOMPARE(entriesIn(snapshots().first()), before);
        QCOMPARE(safeguard().undoCaption(), QStringLiteral("Rückgängig: ") + cause);
        // No for an answer: no snapshot.
        t->ui.defaultAnswer = false;
        t->ui.answers = {false};
        // A minute later, answered No: the command runs again, but no second snapshot is added.
        m_now = m_now.addSecs(60);
        command(this);
        QCOMPARE(snapshots().size(), 1);
    }

    void resultEntrySnapshotsAtMostEveryTenMinutes()
    {
        // The first call takes a snapshot at 19:00. The call at 19:09 takes none, and the one at
        // 19:10, exactly ten minutes on, takes the second.
        safeguard().ResultsEntered();
        m_now = m_now.addSecs(9 * 60);
        safeguard().ResultsEntered();
        QCOMPARE(snapshots().size(), 1);
        m_now = m_now.addSecs(60);
        safeguard().ResultsEntered();
        QCOMPARE(snapshots().size(), 2);
        QCOMPARE(snapshots().first().cause, QStringLiteral("Ergebniseingabe"));
        QVERIFY(!safeguard().hasUndo()); // entering results is nothing to undo
    }

    // A full disk or a folder that cannot be written: said once, and the evening goes on.
    void aFailedSnapshotIsReportedOnceAndNeverStopsTheCommand()
    {
        // The folder path is taken by an ordinary file, so no snapshot can be written.
        QFile blocker(Snapshots::folder(t->databaseDir()));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        t->ui.answers = {true, true};
        Entries(*t->competition).RemoveEntry(m_teams.at(0));
        Entries(*t->competition).RemoveEntry(m_teams.at(1));
        // Both removals still happen despite the failures: 6 - 2 = 4.
        QCOMPARE(entries(), 4);
        // Two failed snapshots, but only one error message.
        QCOMPARE(t->ui.texts(QStringLiteral("error")).size(), 1);
        QVERIFY(t->ui.texts(QStringLiteral("error"))
                    .first()
                    .contains(QStringLiteral("Sicherung ist fehlgeschlagen")));
        QVERIFY(!safeguard().hasUndo());
        // Once one succeeds again, the next failure is news again.
        QVERIFY(QFile::remove(blocker.fileName()));
        m_now = m_now.addSecs(600); // a failed attempt counts: the next comes ten minutes on
        safeguard().ResultsEntered();
        // With the blocker gone, the snapshot succeeds, and that resets the once-only error.
        QCOMPARE(snapshots().size(), 1);
        QDir(Snapshots::folder(t->databaseDir())).removeRecursively();
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_now = m_now.addSecs(600);
        // The folder is blocked again, and ten minutes later this new failure is reported a second
        // time.
        safeguard().ResultsEntered();
        QCOMPARE(t->ui.texts(QStringLiteral("error")).size(), 2);
    }

    // Undo after deleting an event: the database is reopened on another event meanwhile
    // (which rewrites the standing start numbers), and still the event comes back.
    void undoBringsBackADeletedEvent()
    {
        t->ui.answers = {true};
        t->competition->DeleteEvent();
        // Deleting the current event leaves no database open.
        QVERIFY(!t->data.databaseOpen());
        t->competition->MenuItemClick(); // any menu: reopens on the lowest event left
        QCOMPARE(t->competition->CurrentAnlassNr(), m_other);
        // Undo stays possible even though another event has been opened in the meantime.
        QVERIFY(safeguard().canUndo());
        t->ui.answers = {true};
        safeguard().UndoItemClick();
        QVERIFY(t->competition->event());
        QCOMPARE(t->competition->event()->AnlassBez, QStringLiteral("Herbstlauf"));
        QCOMPARE(t->competition->participants().size(), 3);
        // The three result rows of the deleted event come back as well.
        QCOMPARE(t->count(QStringLiteral("SELECT count(*) FROM Parcours")), 3);
        // Undo is used up once performed.
        QVERIFY(!safeguard().hasUndo());
        // The state before the undo is kept too.
        QCOMPARE(snapshots().first().cause, QStringLiteral("Rückgängig"));
        // The state before the undo had only the other event's three entries.
        QCOMPARE(entriesIn(snapshots().first()), 3);
    }

    // A result entered after the command would be lost: undo says so and does nothing.
    void undoIsRefusedAfterALaterChange()
    {
        t->ui.answers = {true};
        Entries(*t->competition).RemoveEntry(m_teams.first());
        QVERIFY(safeguard().canUndo());
        // Changing a finished status counts as a later change, so undo is no longer offered.
        FinishedStatus(*t->competition).SetFinished(m_teams.last(), false, false);
        QVERIFY(!safeguard().canUndo());
        safeguard().UndoItemClick();
        // Still 5: the refused undo restored nothing.
        QCOMPARE(entries(), 5);
        QVERIFY(t->ui.texts(QStringLiteral("information"))
                    .last()
                    .startsWith(QStringLiteral("„Team aus Anlass löschen“ kann nicht mehr "
                                               "rückgängig gemacht werden")));
        // Only the snapshot of the removal exists; a refused undo takes none.
        QCOMPARE(snapshots().size(), 1);
    }

    // A judge's save arrives on a connection of its own, in another thread: undo would lose
    // it just the same.
    void undoIsRefusedAfterAPostsSave()
    {
        t->ui.answers = {true};
        Entries(*t->competition).RemoveEntry(m_teams.first());
        QVERIFY(safeguard().canUndo());
        PostSaveOutcome outcome;
        // The save goes through its own Database connection; join waits for it before the checks.
        std::thread judge([&] {
            Database db;
            db.open(t->databaseDir());
            outcome = PostResults::save(db, m_event, m_post, {m_teams.last(), {7, 20, {}, {}}, {}});
        });
        judge.join();
        QCOMPARE(outcome.status, PostSaveOutcome::Status::Saved);
        QVERIFY(!safeguard().canUndo());
    }

    void restoreOffersTheSnapshotsAndKeepsTheStateBefore()
    {
        // Taken directly through Snapshots, not through the safeguard, so there is nothing to undo
        // yet.
        Snapshots::take(t->db(), QStringLiteral("von Hand"), m_now);
        // Deletes the event's entries by plain SQL; RefreshParticipants then brings the
        // competition's list in line.
        t->db().exec(QStringLiteral("DELETE FROM TeamsProAnlass WHERE AnlassNr = %1").arg(m_event));
        t->competition->RefreshParticipants();
        m_now = m_now.addSecs(60);
        // Picks the first entry of the offered list.
        t->ui.itemAnswers = {0};
        t->ui.answers = {true};
        safeguard().RestoreItemClick();
        // Each choice shows the date, the time, three spaces, and the cause.
        QCOMPARE(t->ui.itemChoices.first(),
                 QStringList{QStringLiteral("04.05.2024 19:00:00   von Hand")});
        QCOMPARE(t->competition->participants().size(), 3);
        // Restore first takes its own snapshot, which holds the 3 entries of the other event that
        // were left.
        QCOMPARE(snapshots().size(), 2);
        QCOMPARE(snapshots().first().cause, QStringLiteral("Sicherung wiederherstellen"));
        QCOMPARE(entriesIn(snapshots().first()), 3);
        // A restore can itself be undone.
        QCOMPARE(safeguard().undoCaption(),
                 QStringLiteral("Rückgängig: Sicherung wiederherstellen"));
    }
};

QTEST_GUILESS_MAIN(TestSafeguard)
#include "tst_safeguard.moc"
