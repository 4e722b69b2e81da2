/*
 * Checks that Standings::compute yields the same rows as the program's own rank list run, for
 * every list kind and category of generated events, and that Standings::progress counts finished
 * and entered participants. runRankList scripts the dialog's answers on the test's
 * ScriptedUserInterface, runs Ranking::RunRankList and turns the single preview's rows into text.
 * The describe overloads turn preview rows and computed StandingRows into the same text, so the
 * two lists compare line by line. The run answers no when asked to mark the list printed, so
 * repeated runs see the same marks.
 */
#include "engine/Statement.h"
#include "ranking/Ranking.h"
#include "ranking/Standings.h"
#include "reports/RankListReport.h"
#include "support/GeneratedEvent.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Standings::Kind;

namespace {

// Ties a Standings kind to the kind value the dialog returns and to the groupList flag RunRankList
// is given.
struct Choice
{
    Kind kind;
    int dialogKind;
    bool groupList;
};

const Choice Choices[] = {
    {Kind::Single, RankListReport::Normal, false},
    {Kind::Group, RankListReport::Normal, true},
    {Kind::AddGame, RankListReport::AddGame, false},
    {Kind::Combined, RankListReport::Both, false},
};

// A row as text, so that a difference shows which participant and which field.
QString describe(const QVariantList &r)
{
    // Position 6 of a row is not compared; positions 8, 9 and 10 are joined into one field.
    return u"%1|%2|%3|%4|%5|%6|%7|%8|%9"_s.arg(r.at(0).toInt())
        .arg(r.at(1).toInt())
        .arg(r.at(2).toInt())
        .arg(r.at(3).toInt())
        .arg(r.at(4).toDouble())
        .arg(r.at(5).toDouble())
        .arg(r.at(7).toString(), r.at(8).toString() + r.at(9).toString() + r.at(10).toString(),
             r.at(11).toString());
}

QStringList describe(const QList<StandingRow> &rows)
{
    QStringList lines;
    for (const StandingRow &s : rows) {
        // A placeholder false fills position 6, so the computed fields sit at the same positions
        // as in a preview row.
        lines << describe(QVariantList{s.Rang, s.TeamNr, s.StartNr, s.KatNr, s.Punkte, s.Zeit,
                                       false, s.CalcFullName, s.CalcVerein, s.CalcHund, s.CalcRasse,
                                       s.CalcKategorie});
    }
    return lines;
}

// The program's own run with this choice, as its preview shows it; nothing is marked.
QStringList runRankList(GeneratedEvent &g, int katNr, const Choice &choice,
                        bool withPrinted = false)
{
    ScriptedUserInterface &ui = g.t.ui;
    // Clearing drops previews and answers left by an earlier run, so the check below sees only
    // this run's preview.
    ui.clear();
    ui.rankListChooser = [&](RankListChoice &c) {
        // The dialog is answered with the position of the category number in its list; indexOf
        // gives -1 when the number is not there.
        c.categoryIndex = int(c.categoryNumbers.indexOf(katNr));
        c.kind = choice.dialogKind;
        c.withPrinted = withPrinted;
        return true;
    };
    ui.answers = {false}; // in automatic mode: do not mark the list as printed
    // Any further question is answered no as well.
    ui.defaultAnswer = false;
    Ranking(*g.t.competition).RunRankList(false, false, choice.groupList);
    // A missing or repeated preview yields a single line that no computed list equals, so the
    // comparison fails instead of reading a preview that is not there.
    if (ui.previews.size() != 1)
        return {u"no preview"_s};
    QStringList lines;
    for (const QVariantList &r : ui.previews.first().data.rows)
        lines << describe(r);
    return lines;
}

} // namespace

class TestStandings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void equalsTheRankListRun_data()
    {
        QTest::addColumn<GeneratedEvent::Options>("options");
        const auto row = [](const char *name, quint32 seed, const QString &method, int p, int z,
                            bool autoRank) {
            // Each seed generates a different field, so the rows cover different ties, groups and
            // printed marks as well as different methods and codes.
            QTest::newRow(name) << GeneratedEvent::Options{seed, method, p, z, autoRank, true};
        };
        row("points then time", 1, u"Punkte/Zeit"_s, 1, 2, false);
        row("points only", 2, u"Nach Punkten"_s, 1, 2, false);
        row("time then points", 3, u"Zeit/Punkte"_s, 2, 1, false);
        row("time only, descending", 4, u"Nach Zeit"_s, 1, 1, false);
        row("unknown method", 5, u"Spezial"_s, 1, 2, false);
        row("first key without code", 6, u"Punkte/Zeit"_s, 0, 2, false);
        row("automatic, points then time", 7, u"Punkte/Zeit"_s, 1, 2, true);
        row("automatic, time only", 8, u"Nach Zeit"_s, 2, 2, true);
        row("automatic, points ascending", 9, u"Zeit/Punkte"_s, 2, 2, true);
    }

    // Every kind and category of a field with groups, ties and printed marks: the rows equal
    // the program's run, with the marks as they are and, with printed ones wanted, as if
    // nobody had been marked.
    void equalsTheRankListRun()
    {
        QFETCH(GeneratedEvent::Options, options);
        GeneratedEvent g(options);
        g.t.open(g.event);
        const EventRow event = *g.t.data.ReadEvent(g.event);
        // Category 0 asks for the whole field, followed by each generated category.
        QList<int> katNrs{0};
        katNrs << g.categories;

        QHash<QString, QStringList> withPrinted;
        for (const Choice &choice : Choices) {
            for (int katNr : katNrs) {
                const QString what = u"kind %1, category %2"_s.arg(int(choice.kind)).arg(katNr);
                // Without printed rows wanted, the computed rows must match a run that passes over
                // the marked participants.
                const QStringList computed =
                    describe(Standings::compute(g.t.data, event, choice.kind, katNr, false));
                QCOMPARE(computed, runRankList(g, katNr, choice));
                const QStringList standings =
                    describe(Standings::compute(g.t.data, event, choice.kind, katNr, true));
                QCOMPARE(runRankList(g, katNr, choice, true), standings);
                // The with-printed rows are kept per kind and category, to be compared once the
                // marks are cleared.
                withPrinted.insert(what, standings);
            }
        }
        // At least one participant must be marked in the main game, or the passes above had no
        // printed row to leave out.
        QVERIFY(g.t.count(u"SELECT count(*) FROM TeamsProAnlass WHERE RangBerechnet <> 0"_s) > 0);

        // With both marks cleared on every entry, a plain run must give the rows kept earlier with
        // printed rows wanted.
        Statement(g.t.db(),
                  u"UPDATE TeamsProAnlass SET RangBerechnet = 0, ZusatzRangBerechnet = 0"_s)
            .exec();
        qsizetype listed = 0;
        for (const Choice &choice : Choices) {
            for (int katNr : katNrs) {
                const QString what = u"kind %1, category %2"_s.arg(int(choice.kind)).arg(katNr);
                const QStringList run = runRankList(g, katNr, choice);
                QCOMPARE(withPrinted.value(what), run);
                listed += run.size();
            }
        }
        // The total guards against every list being empty, which would make the comparisons pass
        // trivially.
        QVERIFY(listed > 50);
    }

    void countsTheFinishedOfTheList()
    {
        TestDatabase t;
        const int sen = t.addCategory(u"Senioren"_s);
        const int jun = t.addCategory(u"Junioren"_s);
        const int event = t.addEvent(u"Lauf"_s);
        // Adds a team of the given category, with or without the additional game, and an entry
        // finished or not in each game.
        const auto team = [&](int katNr, bool addGame, bool finished, bool addFinished) {
            const int nr = t.addTeam(u"T"_s, u"V"_s, katNr, addGame);
            t.addEntry(event, nr, 0, false, 0, finished, addFinished);
            return nr;
        };
        team(sen, true, true, true);
        team(sen, false, true, false);
        team(sen, true, false, false);
        team(jun, true, true, false);
        const int group = t.addGroup(u"G"_s, jun, true);
        t.addEntry(event, group, 0, true, 0, false, true);
        for (int i = 0; i < 2; ++i) {
            const int member = t.addTeam(u"M"_s, u"V"_s, jun, true);
            t.addMember(group, member);
            t.addEntry(event, member, 0, false, group, true, true);
        }
        t.open(event);
        const EventRow e = *t.data.ReadEvent(event);
        const auto progress = [&](Kind kind, int katNr) {
            const StandingProgress p = Standings::progress(t.data, e, kind, katNr);
            return QPair<int, int>(p.finished, p.entered);
        };
        // Members count as teams, finished when their group is.
        QCOMPARE(progress(Kind::Single, 0), (QPair<int, int>(3, 6)));
        QCOMPARE(progress(Kind::Single, sen), (QPair<int, int>(2, 3)));
        QCOMPARE(progress(Kind::Group, jun), (QPair<int, int>(1, 2)));
        // Only T2 lacks the additional game, leaving five; T1 is finished in it, and the members
        // are too, since both their entries and their group's are, giving three.
        QCOMPARE(progress(Kind::AddGame, 0), (QPair<int, int>(3, 5)));
        QCOMPARE(progress(Kind::Combined, sen), (QPair<int, int>(2, 3)));
    }
};

QTEST_GUILESS_MAIN(TestStandings)
#include "tst_standings.moc"
