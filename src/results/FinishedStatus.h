#pragma once

class Competition;

// The finished flags of a participant's entry in the open event. After every change the
// per-category counts are rebuilt, which may queue the proposal of a rank list.
class FinishedStatus
{
public:
    explicit FinishedStatus(Competition &competition);

    // Writes Abgeschlossen of the participant's entry; nothing when it has no entry. With
    // refreshGrid the participant list is reread afterwards (the grid keeps its row).
    void SetFinished(int teamNr, bool finished, bool refreshGrid);
    // The same for ZusatzAbgeschlossen.
    void SetAddGameFinished(int teamNr, bool finished, bool refreshGrid);

    // The flags alone, for a caller that writes them inside its own transaction and counts
    // once it is committed.
    void WriteFinished(int teamNr, bool finished);
    void WriteAddGameFinished(int teamNr, bool finished);
    // The counts of the main game or the additional game, as after a change of its flag.
    void Recount(bool additionalGame);

private:
    void writeFlag(const char *column, int teamNr, bool value);

    Competition &m_competition;
};
