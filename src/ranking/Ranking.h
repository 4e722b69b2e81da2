#pragma once

#include "reports/CategoryChoice.h"

#include <QString>

#include <memory>

class Competition;
namespace Report {
struct ReportDocument;
}
class RankListReport;
struct RankListChoice;

// Rank list runs, the per-category counts of finished, unprinted participants with their
// proposals, and the reset of the printed marks, all on the open event.
class Ranking
{
public:
    explicit Ranking(Competition &competition);
    ~Ranking();

    // Errors of the engine reach the operator as a message.
    void RunRankList(bool print, bool additionalGame, bool groupList);

    // The rank list of category katNr (0 for all) of the open event, as the preview shows it
    // after the rank list dialog with this choice: kind as RankListReport's, groupList for
    // the group list, withPrinted for the standings (MakeStandings). Without it the list
    // fills the working table Rang, which marking it printed reads again. Asks nothing and
    // marks nobody; engine errors reach the caller.
    const Report::ReportDocument &MakeRankList(int katNr, int kind, bool groupList,
                                               bool withPrinted);
    // The standings of category katNr (0 for all): every finished participant of the list,
    // printed or not, numbered by the rank rules as if nobody had been printed yet. The list
    // is computed in memory from what the tables hold: nothing is written, not even the
    // working table Rang, so the standings can be made while another program writes.
    const Report::ReportDocument &MakeStandings(int katNr, int kind, bool groupList);

    // Asks the proposals the counting passes queued, in their order; a Yes runs the list and
    // then asks what its own count proposes. Front-ends that can ask call it when they are
    // idle; the others never do, and nothing is asked.
    void AnswerRankListProposals();
    // True when the operator accepted the proposal, which ends the pass that proposed it. The
    // rank list dialog then opens on the proposed category katNr.
    bool ProposeRankList(int count, const QString &katBez, bool additionalGame, int katNr = 0);

    void ResetItemClick();
    void ResetAddItemClick();

    // The rank list dialog's choice of category, sorted, "Alle (Gemischt)" selected.
    RankListChoice FillCategoryChoice();
    // The category behind the chosen item; 0 ("Alle (Gemischt)") when none is chosen.
    static int categoryNumber(const RankListChoice &choice);

    static QString allCategoriesText() { return allCategoriesItem(); }

    RankListReport &report() { return *m_report; }

private:
    // Throws the engine's errors to the caller.
    void runRankList(bool print, bool additionalGame, bool groupList, int proposedKatNr = 0);
    void resetPrinted(bool additionalGame);

    Competition &m_competition;
    std::unique_ptr<RankListReport> m_report;
};
