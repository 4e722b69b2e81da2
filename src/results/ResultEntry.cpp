#include "results/ResultEntry.h"

#include "data/DataLibrary.h"
#include "engine/ChangeLog.h"
#include "engine/Transaction.h"
#include "results/FinishedStatus.h"
#include "results/ResultSheet.h"
#include "session/Competition.h"
#include "session/Safeguard.h"

ResultEntry::ResultEntry(Competition &competition) : m_competition(competition)
{ }

void ResultEntry::SaveParticipant(ResultSheet &sheet, int teamNr, bool &finished,
                                  bool addGameFinished)
{
    // The snapshot of an evening of results comes first: none can be taken inside a
    // transaction.
    m_competition.safeguard().ResultsEntered();
    const auto cells = sheet.CellsToSave(m_competition.ui(), finished);
    FinishedStatus status(m_competition);
    const bool addGame = m_competition.hasAddGame();
    {
        Database &db = m_competition.data().db();
        Transaction transaction(db, Transaction::Lock::Immediate);
        ChangeSource source(db, ChangeLog::ResultEntry);
        sheet.WriteCells(cells);
        status.WriteFinished(teamNr, finished);
        if (addGame)
            status.WriteAddGameFinished(teamNr, addGameFinished);
        transaction.commit();
    }
    status.Recount(false);
    if (addGame)
        status.Recount(true);
    // Only this participant changed: its row is updated, not the whole list reread.
    m_competition.RefreshParticipant(teamNr);
}
