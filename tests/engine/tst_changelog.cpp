/*
 * Tests that changes to an event's data are written to the change log table Protokoll, each line
 * naming the field, participant, post, source and old and new value. Before every test, init
 * builds a fresh fixture: one category, one post weighted 2.0, one event, and one team entered
 * with start number 4 and a result of 10 points and time 30. It then opens the event and empties
 * the log, so counts and histories start from nothing. Each test drives a program operation such
 * as ResultSheet, FinishedStatus, Entries or StartNumbers, then reads the lines back through
 * ChangeHistory::read or a count query.
 */
#include "engine/ChangeLog.h"
#include "engine/Database.h"
#include "engine/DatabaseError.h"
#include "engine/Schema.h"
#include "engine/Statement.h"
#include "engine/Transaction.h"
#include "participants/Entries.h"
#include "participants/StartNumbers.h"
#include "results/ChangeHistory.h"
#include "results/FinishedStatus.h"
#include "results/ResultSheet.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestChangeLog : public QObject
{
    Q_OBJECT

private:
    // Recreated in init, so no test sees another test's rows or log lines.
    std::unique_ptr<TestDatabase> t;
    int m_event = 0;
    int m_post = 0;
    int m_team = 0;

    // Counts every line of the log; tests compare it with a value taken before the change rather
    // than with an absolute number.
    qint64 logLines() { return t->count(QStringLiteral("SELECT count(*) FROM Protokoll")); }

private Q_SLOTS:
    // A static setting made once before any fixture opens, so it holds for every test in this
    // case.
    void initTestCase() { Database::setDurable(false); }

    void init()
    {
        t = std::make_unique<TestDatabase>();
        const int kat = t->addCategory(QStringLiteral("Senioren"));
        m_post = t->addPost(QStringLiteral("Slalom"), 2.0);
        m_event = t->addEvent(QStringLiteral("Herbstlauf"));
        m_team = t->addTeam(QStringLiteral("Muster"), QStringLiteral("Max"), kat);
        // Start number 4, which the draw test later sees replaced by the group's number.
        t->addEntry(m_event, m_team, 4);
        // Points 10 and time 30, the old values the result test expects to see logged.
        t->addResult(m_event, m_post, m_team, 10, 30);
        t->open(m_event);
        t->db().exec(QStringLiteral("DELETE FROM Protokoll")); // the fixture's own history
    }

    // The event table is the connection's main database, a real file; every file keeps a
    // rollback journal: that is what lets SQLite commit several files all-or-nothing.
    void mainDatabaseIsTheEventFileWithRollbackJournals()
    {
        Statement list(t->db(), QStringLiteral("PRAGMA database_list"));
        QStringList files;
        while (list.next()) {
            if (list.text("name") == QLatin1String("main"))
                QCOMPARE(QFileInfo(list.text("file")).fileName(), QStringLiteral("Anlass.dat"));
            // SQLite's temp schema is left out: only the attached files are counted and checked.
            if (list.text("name") != QLatin1String("temp"))
                files << list.text("name");
        }
        QCOMPARE(files.size(), 9); // eight tables and the change log
        for (const QString &schema : std::as_const(files)) {
            // The schema name is quoted so that each attached name is read as an identifier.
            Statement mode(t->db(), QStringLiteral("PRAGMA \"%1\".journal_mode").arg(schema));
            QVERIFY(mode.next());
            QCOMPARE(mode.text(0), QStringLiteral("delete"));
        }
        QVERIFY(QFile::exists(QDir(t->databaseDir()).filePath(QStringLiteral("Protokoll.dat"))));
    }

    void resultsAreLoggedWithOldAndNewValueAndSource()
    {
        ResultSheet sheet(t->data);
        sheet.Load(t->competition->participants().first(), false);
        // The 7 entered is weighted by the post's factor 2.0 from init, 7 × 2.0 = 14, against the
        // fixture's old 10.
        QVERIFY(sheet.setValue(0, ResultSheet::Points, 7));
        bool finished = true;
        sheet.SaveResults(t->ui, finished);
        const QList<HistoryLine> lines = ChangeHistory::read(t->db(), m_event, m_team);
        // Only what changed: the time stayed 30.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().field, QStringLiteral("Punkte"));
        QCOMPARE(lines.first().post, QStringLiteral("Slalom"));
        QCOMPARE(lines.first().participant, QStringLiteral("Muster Max"));
        QCOMPARE(lines.first().source, QStringLiteral("Ergebniseingabe"));
        QCOMPARE(lines.first().oldValue, ResultSheet::formatNumber(10));
        QCOMPARE(lines.first().newValue, ResultSheet::formatNumber(14)); // weighted by 2
    }

    void aRolledBackChangeLeavesNoLine()
    {
        const qint64 before = logLines();
        // The exception leaves this scope before any commit, so the Transaction is destroyed
        // uncommitted; the test expects that to undo the update and its log line together.
        try {
            Transaction transaction(t->db());
            t->db().exec(QStringLiteral("UPDATE Parcours SET Punkte = 99"));
            // The log line already exists inside the open transaction, so it is written as part of
            // the same transaction as the change.
            QCOMPARE(logLines(), before + 1);
            throw DatabaseError(QStringLiteral("abgebrochen"));
        } catch (const DatabaseError &) { }
        QCOMPARE(logLines(), before);
        // count returns the single value of its query, here the points, which must be back at the
        // fixture's 10.
        QCOMPARE(t->count(QStringLiteral("SELECT Punkte FROM Parcours")), 10);
    }

    // A statement over many rows records them inside the same statement; the outermost
    // source named wins, so an operation run by another keeps its caller's source.
    void setBasedChangesAndNestedSources()
    {
        const int kat = t->addCategory(QStringLiteral("Junioren"));
        for (int i = 0; i < 5; ++i)
            t->addEntry(m_event, t->addTeam(QStringLiteral("T%1").arg(i), QString(), kat), 10 + i);
        const qint64 before = logLines();
        {
            ChangeSource outer(t->db(), QStringLiteral("Posten 3"));
            // Inside the ChangeSource scope, so this line is tagged "Posten 3" instead of the
            // source SetFinished names itself.
            FinishedStatus(*t->competition).SetFinished(m_team, true, false);
            // This touches the fixture's entry and the five added ones, six lines from one
            // statement.
            t->db().exec(QStringLiteral("UPDATE TeamsProAnlass SET RangBerechnet = 1"));
        }
        // 1 for the finished flag plus 6 for the flag set on every entry, 7 in all.
        QCOMPARE(logLines(), before + 1 + 6);
        QCOMPARE(
            t->count(QStringLiteral("SELECT count(*) FROM Protokoll WHERE Quelle = 'Posten 3'")),
            7);
        // Outside any ChangeSource, the operation's own source "Hauptfenster" is recorded.
        FinishedStatus(*t->competition).SetFinished(m_team, false, false);
        const QList<HistoryLine> lines = ChangeHistory::read(t->db(), m_event, m_team);
        QCOMPARE(lines.last().source, QStringLiteral("Hauptfenster"));
        QCOMPARE(lines.last().field, QStringLiteral("Fertig"));
        QCOMPARE(lines.last().oldValue, QStringLiteral("Ja"));
        QCOMPARE(lines.last().newValue, QStringLiteral("Nein"));
    }

    void aNewEntrysStartNumberBeginsItsHistory()
    {
        const int kat = t->addCategory(QStringLiteral("Junioren"));
        const int team = t->addTeam(QStringLiteral("Neu"), QStringLiteral("Nina"), kat);
        // Entered with start number 0; the test expects 5, one above the fixture's 4, as the
        // logged new value.
        Entries(*t->competition).EnterParticipant(m_event, team, false, 0);
        const QList<HistoryLine> lines = ChangeHistory::read(t->db(), m_event, team);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().field, QStringLiteral("Startnummer"));
        QCOMPARE(lines.first().source, QStringLiteral("Meldung"));
        QCOMPARE(lines.first().oldValue, QStringLiteral("0"));
        QCOMPARE(lines.first().newValue, QStringLiteral("5"));
    }

    // The draw writes whole tables at once; each number that changed is still a line of its own.
    void theDrawLogsEveryNumberItChanges()
    {
        const int kat = t->addCategory(QStringLiteral("Junioren"));
        const int group = t->addGroup(QStringLiteral("Rudel"), kat);
        t->addMember(group, m_team);
        // The group is entered with start number 0 and the trailing true, so the draw has to give
        // it one.
        t->addEntry(m_event, group, 0, true);
        StartNumbers(*t->competition).DrawStartNumbers();
        QCOMPARE(
            t->count(
                QStringLiteral("SELECT StartNr FROM TeamsProAnlass WHERE TeamNr = %1").arg(m_team)),
            2);
        const QString logged = QStringLiteral(
            "SELECT count(*) FROM Protokoll WHERE Quelle = 'Startnummern' AND TeamNr = %1");
        QCOMPARE(t->count(logged.arg(group)), 1);
        QCOMPARE(t->count(logged.arg(m_team)), 1); // 4 -> 2: its group's number
        StartNumbers(*t->competition).DrawStartNumbers();
        // A second draw leaves the numbers as they are, so the count stays at one.
        QCOMPARE(t->count(logged.arg(m_team)), 1); // an unchanged number is not logged again
    }

    // A group's history holds its own flags and its members' results.
    void aGroupsHistoryIncludesItsMembers()
    {
        const int kat = t->addCategory(QStringLiteral("Gruppen"));
        const int group = t->addGroup(QStringLiteral("Rudel"), kat);
        t->addMember(group, m_team);
        t->addEntry(m_event, group, 9, true);
        // The member's time goes from 30 to 31, which is the only result line the group's history
        // can show.
        t->db().exec(QStringLiteral("UPDATE Parcours SET Zeit = 31"));
        FinishedStatus(*t->competition).SetFinished(group, true, false);
        QStringList who;
        for (const HistoryLine &line : ChangeHistory::read(t->db(), m_event, group))
            who << line.participant + QLatin1Char(':') + line.field;
        // Lines come in the order they happened: the group's entry, the member's time, then the
        // group's finished flag.
        QCOMPARE(who,
                 QStringList({QStringLiteral("Rudel:Startnummer"),
                              QStringLiteral("Muster Max:Zeit"), QStringLiteral("Rudel:Fertig")}));
    }

    // Reading creates nothing and writes nothing, and a reader sees the log that exists.
    void readOnlyOpenWritesNothing()
    {
        // The database is closed first so that its log file can be removed.
        t->data.CloseDatabase();
        const QString log = QDir(t->databaseDir()).filePath(QStringLiteral("Protokoll.dat"));
        // Fails if the file is missing, which confirms that the log existed before the read-only
        // open.
        QVERIFY(QFile::remove(log));
        Database reader;
        reader.openReadOnly(t->databaseDir());
        QVERIFY(!reader.hasChangeLog());
        QVERIFY(!QFile::exists(log));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 reader.exec(QStringLiteral("UPDATE Team SET Name = 'x'")));
        // Without a log file, reading the history yields an empty list instead of an error.
        QVERIFY(ChangeHistory::read(reader, m_event).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChangeLog)
#include "tst_changelog.moc"
