#include "engine/ChangeLog.h"
#include "engine/Database.h"
#include "engine/DatabaseError.h"
#include "ranking/Ranking.h"
#include "results/ResultEntry.h"
#include "results/ResultSheet.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Proposal = u"Es ist Zeit für die Senioren - Rangliste. Wollen Sie sie ausdrucken?"_s;

} // namespace

// One participant's results with its finished marks, saved as the result dialog saves them,
// without a window: two posts, automatic rank lists from two finished participants on.
class TestResultEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    int m_event = 0, m_anna = 0, m_ben = 0, m_slalom = 0, m_tunnel = 0;

    ResultSheet sheetOf(int teamNr)
    {
        ResultSheet sheet(t->data);
        sheet.Load(t->competition->participants().at(t->competition->participantIndex(teamNr)),
                   t->competition->hasAddGame());
        return sheet;
    }

    qint64 count(const QString &sql) { return t->count(sql); }

private Q_SLOTS:
    void initTestCase() { Database::setDurable(false); }

    void init()
    {
        t = std::make_unique<TestDatabase>();
        const int kat = t->addCategory(u"Senioren"_s);
        m_slalom = t->addPost(u"Slalom"_s, 2.0);
        m_tunnel = t->addPost(u"Tunnel"_s);
        m_event = t->addEvent(u"Herbst"_s, u"Punkte/Zeit"_s, 1, 2, true, 2, true);
        m_anna = t->addTeam(u"Muster"_s, u"Anna"_s, kat, true, 1);
        m_ben = t->addTeam(u"Beispiel"_s, u"Ben"_s, kat, false, 2);
        t->addEntry(m_event, m_anna, 1);
        t->addEntry(m_event, m_ben, 2, false, 0, true);
        for (int team : {m_anna, m_ben}) {
            t->addResult(m_event, m_slalom, team, 0, 0);
            t->addResult(m_event, m_tunnel, team, 0, 0);
        }
        t->open(m_event);
        t->competition->setMainWindowShown(true);
        t->db().exec(u"DELETE FROM Protokoll"_s);
    }

    // Results and marks land together, under the result entry's name in the change log, and
    // the participant's row follows without a window; the proposal they cause is only queued.
    void resultsAndMarksTogether()
    {
        ResultSheet sheet = sheetOf(m_anna);
        QVERIFY(sheet.setValue(0, ResultSheet::Points, 7.5));
        QVERIFY(sheet.setValue(1, ResultSheet::Time, 42));
        QSignalSpy proposed(t->competition.get(), &Competition::rankListProposed);
        bool finished = true;
        ResultEntry(*t->competition).SaveParticipant(sheet, m_anna, finished, true);

        const EntryRow entry = *t->data.ReadEntry(m_event, m_anna);
        QVERIFY(entry.Abgeschlossen);
        QVERIFY(entry.ZusatzAbgeschlossen);
        QCOMPARE(t->data.TotalPoints(m_event, m_anna, false, false), 15.0); // weighted by 2
        QCOMPARE(t->data.TotalTime(m_event, m_anna, false, false), 42.0);
        const ParticipantRow &row =
            t->competition->participants().at(t->competition->participantIndex(m_anna));
        QCOMPARE(row.CalcSumOfPoints, 15.0);
        QVERIFY(row.Abgeschlossen);
        QCOMPARE(count(u"SELECT count(*) FROM Protokoll WHERE Quelle <> '%1'"_s.arg(
                     ChangeLog::ResultEntry)),
                 0);
        QCOMPARE(count(u"SELECT count(*) FROM Protokoll"_s), 4); // two cells, two marks

        // Two finished Senioren reach the threshold: queued, not asked from inside the save.
        QVERIFY(t->ui.texts().isEmpty());
        QCOMPARE(proposed.count(), 1);
        QCOMPARE(t->competition->finishedCounts(), QStringList{u"2 : Senioren"_s});
        QVERIFY(t->competition->hasRankListProposal());
        t->ui.answers = {false};
        Ranking(*t->competition).AnswerRankListProposals(); // as the idle main window does
        QCOMPARE(t->ui.texts(), QStringList{Proposal});
        QVERIFY(!t->competition->hasRankListProposal());
    }

    // Every points cell filled: the question comes before anything is written, and its Yes
    // is the mark that is stored.
    void allPointsAskFirst()
    {
        ResultSheet sheet = sheetOf(m_anna);
        QVERIFY(sheet.setValue(0, ResultSheet::Points, 3));
        QVERIFY(sheet.setValue(1, ResultSheet::Points, 4));
        t->ui.answers = {true};
        bool finished = false;
        ResultEntry(*t->competition).SaveParticipant(sheet, m_anna, finished, false);
        QVERIFY(finished);
        QCOMPARE(t->ui.texts(), QStringList{ResultSheet::AllPointsQuestion});
        QVERIFY(t->data.ReadEntry(m_event, m_anna)->Abgeschlossen);
    }

    // A mark the engine refuses takes the results with it: nothing of the save is stored,
    // and the list still shows the participant as before.
    void allOrNothing()
    {
        t->db().exec(u"CREATE TEMP TRIGGER refuse BEFORE UPDATE OF Abgeschlossen ON "
                     "TeamsProAnlass BEGIN SELECT RAISE(ABORT, 'kaputt'); END"_s);
        ResultSheet sheet = sheetOf(m_anna);
        QVERIFY(sheet.setValue(0, ResultSheet::Points, 9));
        bool finished = true;
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            ResultEntry(*t->competition).SaveParticipant(sheet, m_anna, finished, false));
        QCOMPARE(t->data.TotalPoints(m_event, m_anna, false, false), 0.0);
        QVERIFY(!t->data.ReadEntry(m_event, m_anna)->Abgeschlossen);
        QCOMPARE(count(u"SELECT count(*) FROM Protokoll"_s), 0);
        QVERIFY(!t->competition->hasRankListProposal());
    }
};

QTEST_MAIN(TestResultEntry)
#include "tst_resultentry.moc"
