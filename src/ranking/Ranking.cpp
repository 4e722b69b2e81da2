/*
 * Runs rank lists for the open event. The operator picks a category in a dialog, and the list is
 * built in one of two ways: by filling the working rank table through RankTable, or in memory
 * through Standings when printed participants are wanted. The report is then previewed or printed.
 * With automatic rank calculation, a confirmed list marks its participants as printed, and the
 * finished counts are refreshed after every run. Queued proposals are answered one at a time, each
 * Yes running a list on the proposed category. Three public entry points wrap their private
 * workers in guarded; the reset commands clear printed marks under a Safeguard command.
 */
#include "ranking/Ranking.h"

#include "data/DataLibrary.h"
#include "engine/ChangeLog.h"
#include "engine/DatabaseError.h"
#include "engine/Statement.h"
#include "ranking/RankTable.h"
#include "ranking/Standings.h"
#include "reports/CategoryChoice.h"
#include "reports/RankListReport.h"
#include "session/Competition.h"
#include "session/Guard.h"
#include "session/Safeguard.h"
#include "session/UserInterface.h"

#include <algorithm>

namespace {

const QString ConfirmPrinted = QStringLiteral(
    "Wenn die Ranglist in Ordnung ist, dann klicken Sie auf [OK], um die Teams als gedruckt zu "
    "markieren.\nWenn Sie noch Korrekturen vornehmen wollen, dass klicken Sie auf [Abbrechen].");

const QString LoseOverview = QStringLiteral(
    "So werden Sie allerdings die Übersicht darüber verlieren, wer schon auf einer Rangliste "
    "ist und wer nicht.");

} // namespace

Ranking::Ranking(Competition &competition)
    : m_competition(competition), m_report(std::make_unique<RankListReport>(competition))
{ }

Ranking::~Ranking() = default;

RankListChoice Ranking::FillCategoryChoice()
{
    return categoryChoice(m_competition);
}

int Ranking::categoryNumber(const RankListChoice &choice)
{
    return chosenCategory(choice);
}

void Ranking::RunRankList(bool print, bool additionalGame, bool groupList)
{
    // The proposed category stays 0, so the dialog opens on its default selection.
    guarded(m_competition.ui(), [&] { runRankList(print, additionalGame, groupList); });
}

const Report::ReportDocument &Ranking::MakeRankList(int katNr, int kind, bool groupList,
                                                    bool withPrinted)
{
    // The standings path writes nothing, while every other path below fills the working table
    // Rang.
    if (withPrinted)
        return MakeStandings(katNr, kind, groupList);
    // Without an open event, a default EventRow is passed on rather than failing here.
    const EventRow event = m_competition.event().value_or(EventRow{});
    RankTable table(m_competition.data(), event);
    // Both fills the main-game table and then adds the additional-game totals to it. Normal, like
    // any other kind, gives the group or single list.
    switch (kind) {
    case RankListReport::AddGame:
        table.FillAddGameRankTable(katNr);
        break;
    case RankListReport::Both:
        table.FillRankTable(katNr, false);
        table.MergeAddGameTotals(katNr);
        break;
    default:
        if (groupList)
            table.FillGroupRankTable(katNr, true);
        else
            table.FillRankTable(katNr, true);
        break;
    }
    // PrepareRankList builds the report from the table just filled, so it must come after the
    // fill.
    m_report->PrepareRankList(katNr, kind, groupList);
    return m_report->document();
}

const Report::ReportDocument &Ranking::MakeStandings(int katNr, int kind, bool groupList)
{
    const EventRow event = m_competition.event().value_or(EventRow{});
    // Maps the report kind to the standings kind, with groupList deciding only when the kind is
    // neither AddGame nor Both.
    const Standings::Kind standingsKind = kind == RankListReport::AddGame ? Standings::Kind::AddGame
        : kind == RankListReport::Both ? Standings::Kind::Combined
        : groupList                    ? Standings::Kind::Group
                                       : Standings::Kind::Single;
    QList<QVariantList> rows;
    // The last argument asks for printed participants as well, matching withPrinted.
    for (const StandingRow &r :
         Standings::compute(m_competition.data(), event, standingsKind, katNr, true)) {
        // In the columns of the list the rank table fills.
        rows.append(QVariantList{r.Rang, r.TeamNr, r.StartNr, r.KatNr, r.Punkte, r.Zeit,
                                 r.Abgeschlossen, r.CalcFullName, r.CalcVerein, r.CalcHund,
                                 r.CalcRasse, r.CalcKategorie});
    }
    // The rows go straight to the report, with no working table in between.
    m_report->ShowRows(kind, groupList, std::move(rows));
    return m_report->document();
}

void Ranking::runRankList(bool print, bool additionalGame, bool groupList, int proposedKatNr)
{
    // With no open event, nothing is asked and nothing is refreshed.
    if (!m_competition.event())
        return;
    const EventRow event = *m_competition.event();
    UserInterface &ui = m_competition.ui();

    RankListChoice choice = FillCategoryChoice();
    // This only presets the dialog; the kind actually used is read back from the choice after the
    // dialog closes.
    choice.kind = additionalGame ? RankListReport::AddGame : RankListReport::Normal;
    // A proposed category is selected only if the dialog lists it. For example, a proposal for
    // category 5 that is absent from the list leaves the default selection.
    if (proposedKatNr != 0 && choice.categoryNumbers.contains(proposedKatNr))
        choice.categoryIndex = int(choice.categoryNumbers.indexOf(proposedKatNr));
    if (!ui.chooseRankList(choice))
        return;
    // The cursor is restored before the report is shown, so the preview or print dialog does not
    // appear busy.
    BusyCursor busy(ui);
    const int katNr = categoryNumber(choice);
    const int kind = choice.kind;
    const bool withPrinted = choice.withPrinted;

    MakeRankList(katNr, kind, groupList, withPrinted);
    busy.restore();
    if (print)
        ui.printReport(m_report->document(), true);
    else
        ui.previewReport(m_report->document());

    // A list that shows the printed again marks nobody: it is not the next list of a batch.
    if (event.AutoRangBerechnung && !withPrinted && ui.askOkCancel(ConfirmPrinted)) {
        // The list is prepared again from the table that MakeRankList filled, because marking
        // reads Rang.
        BusyCursor marking(ui);
        m_report->PrepareRankList(katNr, kind, groupList);
        // The flag is that of the list's game: an additional-game list marked as printed in
        // the main game would hide its participants from the main game's next list and show
        // them again on the next additional-game list. A combined list, which requires both,
        // follows the command.
        const bool markAddGame =
            kind == RankListReport::Both ? additionalGame : kind == RankListReport::AddGame;
        // Participants are refreshed after marking so the main window shows the new printed flags.
        m_report->MarkListedPrinted(markAddGame);
        m_competition.RefreshParticipants();
    }
    // The counts are refreshed even when the operator cancels. The additional-game counts are only
    // enabled when the event has an additional game.
    m_competition.RefreshFinishedCounts(event.AutoRangBerechnung);
    m_competition.RefreshAddGameFinishedCounts(event.AutoRangBerechnung && event.Zusatzspiel);
}

void Ranking::AnswerRankListProposals()
{
    // This has no guarded wrapper; an engine error is caught below and clears the whole queue.
    try {
        // After a Yes the queue holds what the run's own count proposed, the next category.
        while (const std::optional<RankListProposal> proposal =
                   m_competition.takeRankListProposal())
            ProposeRankList(proposal->count, proposal->KatBez, proposal->additionalGame,
                            proposal->KatNr);
    } catch (const DatabaseError &) {
        // A run started by a proposal ends quietly on an engine error, and so does the
        // answering: the next count proposes again.
        m_competition.dropRankListProposals();
    }
}

bool Ranking::ProposeRankList(int count, const QString &katBez, bool additionalGame, int katNr)
{
    // Proposals are only asked once the main window is shown and an event is open.
    if (!m_competition.mainWindowShown() || !m_competition.event())
        return false;
    // The count must reach the event's RangBerNachTeams threshold. For example, with a threshold
    // of 5, a count of 4 returns false and a count of 5 asks the question.
    if (m_competition.event()->RangBerNachTeams > count)
        return false;
    const QString question = QStringLiteral("Es ist Zeit für die ") + katBez
        + (additionalGame
               ? QStringLiteral(" - Rangliste vom Zusatzspiel. Wollen Sie sie ausdrucken?")
               : QStringLiteral(" - Rangliste. Wollen Sie sie ausdrucken?"));
    if (!m_competition.ui().askYesNo(question))
        return false;
    // The queue is emptied before the run, so the counts the run refreshes can queue fresh
    // proposals.
    m_competition.dropRankListProposals();
    // Proposed runs always preview rather than print.
    runRankList(false, additionalGame, false, katNr);
    return true;
}

void Ranking::ResetItemClick()
{
    guarded(m_competition.ui(), [&] { resetPrinted(false); });
}

void Ranking::ResetAddItemClick()
{
    guarded(m_competition.ui(), [&] { resetPrinted(true); });
}

void Ranking::resetPrinted(bool additionalGame)
{
    const QString question = additionalGame
        ? QStringLiteral("Wollen Sie wirklich alle Teams des Zusatzanlasses, die auf einer "
                         "Rangliste gedruckt wurden, als ungedruckt markieren?")
        : QStringLiteral("Wollen Sie wirklich alle Teams dieses Anlasses, die auf einer "
                         "Rangliste gedruckt wurden, als ungedruckt markieren?");
    // Only a Yes to the question, with the warning about losing the overview appended, resets
    // anything.
    if (!m_competition.ui().askYesNo(question + QLatin1Char('\n') + LoseOverview))
        return;
    BusyCursor busy(m_competition.ui());
    // command.done() is reached only after exec returns.
    Safeguard::Command command(m_competition.safeguard(),
                               additionalGame
                                   ? QStringLiteral("Gedruckte im Zusatzspiel zurücksetzen")
                                   : QStringLiteral("Gedruckte zurücksetzen"));
    // Changes made in this scope are recorded with the MainWindow source.
    ChangeSource source(m_competition.data().db(), ChangeLog::MainWindow);
    Statement s(m_competition.data().db(),
                additionalGame ? QStringLiteral("UPDATE TeamsProAnlass SET ZusatzRangBerechnet = 0 "
                                                "WHERE AnlassNr = :AnlassNr")
                               : QStringLiteral("UPDATE TeamsProAnlass SET RangBerechnet = 0 "
                                                "WHERE AnlassNr = :AnlassNr"));
    // Every team of the current event is reset, whichever category it belongs to.
    s.bind("AnlassNr", m_competition.CurrentAnlassNr());
    s.exec();
    command.done();
    m_competition.RefreshParticipants();
    // Only the counts of the game that was reset are refreshed.
    const bool autoRank = m_competition.hasAutoRank();
    if (additionalGame)
        m_competition.RefreshAddGameFinishedCounts(autoRank && m_competition.hasAddGame());
    else
        m_competition.RefreshFinishedCounts(autoRank);
}
