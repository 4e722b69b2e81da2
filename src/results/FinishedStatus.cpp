/*
 * Writes a finished flag of one participant's entry in the current event and rebuilds the counts.
 * SetFinished and SetAddGameFinished write the flag, recount and optionally reread the
 * participants; WriteFinished and WriteAddGameFinished only write, leaving Recount to a caller
 * that commits its own transaction first.
 */
#include "results/FinishedStatus.h"

#include "data/DataLibrary.h"
#include "engine/ChangeLog.h"
#include "engine/Statement.h"
#include "session/Competition.h"

FinishedStatus::FinishedStatus(Competition &competition) : m_competition(competition)
{ }

// ChangeSource marks the writes in this scope as made from the main window for the change log. The
// column name is put into the SQL text because a column cannot be a bound parameter, so only the
// two fixed names are passed here. An UPDATE that matches no entry changes nothing.
void FinishedStatus::writeFlag(const char *column, int teamNr, bool value)
{
    // Only the entry itself: a group's members keep the flags they were entered with.
    ChangeSource source(m_competition.data().db(), ChangeLog::MainWindow);
    Statement s(m_competition.data().db(),
                QStringLiteral("UPDATE TeamsProAnlass SET %1 = :Value "
                               "WHERE AnlassNr = :AnlassNr AND TeamNr = :TeamNr")
                    .arg(QLatin1String(column)));
    s.bind("Value", value).bind("AnlassNr", m_competition.CurrentAnlassNr()).bind("TeamNr", teamNr);
    s.exec();
}

void FinishedStatus::SetFinished(int teamNr, bool finished, bool refreshGrid)
{
    WriteFinished(teamNr, finished);
    // Recounted after the write, so that the counts include the new flag.
    Recount(false);
    if (refreshGrid)
        m_competition.RefreshParticipants();
}

void FinishedStatus::SetAddGameFinished(int teamNr, bool finished, bool refreshGrid)
{
    WriteAddGameFinished(teamNr, finished);
    Recount(true);
    if (refreshGrid)
        m_competition.RefreshParticipants();
}

void FinishedStatus::WriteFinished(int teamNr, bool finished)
{
    writeFlag("Abgeschlossen", teamNr, finished);
}

void FinishedStatus::WriteAddGameFinished(int teamNr, bool finished)
{
    writeFlag("ZusatzAbgeschlossen", teamNr, finished);
}

// The additional game's counts are always rebuilt, passed true only when the competition ranks
// automatically and has an additional game; the main game's counts are rebuilt only with automatic
// ranking.
void FinishedStatus::Recount(bool additionalGame)
{
    if (additionalGame)
        m_competition.RefreshAddGameFinishedCounts(m_competition.hasAutoRank()
                                                   && m_competition.hasAddGame());
    else if (m_competition.hasAutoRank())
        m_competition.RefreshFinishedCounts(true);
}
