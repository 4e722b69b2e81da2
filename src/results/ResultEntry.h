#pragma once

class Competition;
class ResultSheet;

// Saving one participant's results together with its finished marks, the way the result
// dialog does it. Every front-end that holds a filled sheet saves through it, so that the
// questions, the transaction and the change log are the same everywhere.
class ResultEntry
{
public:
    explicit ResultEntry(Competition &competition);

    // Asks what saving a sheet asks (all points entered: mark finished?; overwrite what a
    // post stored meanwhile?) before any write, then stores the changed cells and the
    // finished marks of teamNr in one transaction, logged as result entry. finished is the
    // main game's mark and holds the answer on return; addGameFinished counts only for an
    // event with an additional game. Afterwards the participant's row is reread and the
    // counts rebuilt, which may queue a rank list proposal. Engine errors reach the caller
    // with nothing stored.
    void SaveParticipant(ResultSheet &sheet, int teamNr, bool &finished, bool addGameFinished);

private:
    Competition &m_competition;
};
