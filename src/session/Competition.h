#pragma once

#include "data/Rows.h"
#include "session/DataLocation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DataLibrary;
class UserInterface;
class Safeguard;

// A category whose finished, unprinted participants reached the event's threshold. The
// counting pass that finds it only queues it: a front-end that can ask turns it into its
// question when it is idle, the others never see one.
struct RankListProposal
{
    int KatNr = 0;
    QString KatBez;
    int count = 0;
    bool additionalGame = false;
};

// The session on one database: the open event in one place (its number and its row), the
// participant list and the counts every view reads, the user-interface port and the
// safeguard of the data. Every front-end (the main window, the companion, the live server)
// drives the domain through it, and the subsystems build their services from it where they
// need them. Views follow it through its signals.
class Competition : public QObject
{
    Q_OBJECT

public:
    static constexpr auto ApplicationTitle = "Velunda 3.00";
    static QString applicationTitle() { return QString::fromLatin1(ApplicationTitle); }

    Competition(DataLibrary &data, UserInterface &ui, QObject *parent = nullptr);
    ~Competition() override;

    DataLibrary &data() { return m_data; }
    UserInterface &ui() { return m_ui; }
    Safeguard &safeguard() { return *m_safeguard; }

    // The open event's number; it outlives the event's deletion, so that the settings still
    // name the event last worked on.
    int CurrentAnlassNr() const { return m_eventNr; }

    // Proposals are queued only while the operator's main window is up.
    bool mainWindowShown() const { return m_mainWindowShown; }
    void setMainWindowShown(bool shown) { m_mainWindowShown = shown; }
    // While teams are entered from the team overview, a saved team is entered as well.
    bool entryMode() const { return m_entryMode; }
    void setEntryMode(bool on) { m_entryMode = on; }

    // Where the database lives. Without a location it is the data module's data directory,
    // as tests set it.
    void setDataLocation(const DataLocation &location);
    bool PrepareDataLocation(); // true when it made the default database now
    QString databasePath() const { return m_databasePath; }
    void setDatabasePath(const QString &path) { m_databasePath = path; }
    // Opens the database at path and says in the status line where the data lives; false,
    // reported once, when it cannot be opened.
    bool OpenDatabase(const QString &path, bool created = false);

    // The event cursor: the open event, or nothing (none opened yet, or deleted).
    const std::optional<EventRow> &event() const { return m_event; }
    bool hasAddGame() const { return m_event && m_event->Zusatzspiel; }
    bool hasAutoRank() const { return m_event && m_event->AutoRangBerechnung; }

    void OpenEvent(int anlassNr);
    // Moves the cursor to an event just stored, before OpenEvent rereads its lists.
    void setCurrentEvent(const EventRow &row);
    void CopyStartNumbersToTeams();
    void RefreshParticipants();
    // After a change to one participant (entered, results saved): rereads its row alone and
    // puts it where a full refresh would, or takes it out when it is no longer listed.
    void RefreshParticipant(int teamNr);
    void MenuItemClick();
    void DeleteEvent();
    // After the files were replaced under the connection (a restore): opens the database
    // anew and the event eventNr (by default the open one) again, or the lowest-numbered one
    // when it is gone.
    void ReopenDatabase(int eventNr = 0);

    // The finished-team counter and its reset menu item follow the open event's automatic
    // rank lists; the main window shows what this holds.
    void ApplyAutoRankLayout(bool on);
    bool autoRankLayout() const { return m_autoRankLayout; }

    // The participant list of the open event, as the grid shows it.
    const QList<ParticipantRow> &participants() const { return m_participants; }
    int participantIndex(int teamNr) const; // -1 when not listed

    // The per-category counts of finished, unprinted participants ("count : KatBez"), for the
    // main game and the additional game. With show false the list is emptied. A category
    // that reached the event's threshold is queued as a proposal; the pass replaces the
    // proposals of its game that are still waiting.
    void RefreshFinishedCounts(bool show);
    void RefreshAddGameFinishedCounts(bool show);
    QStringList finishedCounts() const { return m_finishedCounts; }
    QStringList addGameFinishedCounts() const { return m_addGameFinishedCounts; }

    // The oldest waiting proposal, taken off the queue; none when nothing waits.
    std::optional<RankListProposal> takeRankListProposal();
    bool hasRankListProposal() const { return !m_proposals.isEmpty(); }
    // A Yes ends the pass that proposed: what it queued besides is not asked any more.
    void dropRankListProposals() { m_proposals.clear(); }

    // Puts the participant grid back on its first row.
    void goToFirstRow() { Q_EMIT firstRowRequested(); }

    // The one report of a database that could not be opened, instead of an empty window.
    void reportOpenFailure();

Q_SIGNALS:
    // Before the participant list is replaced: the last moment its old rows can be read.
    void participantsAboutToChange();
    void participantsChanged();
    // One row of the list, for views that follow it row by row.
    void participantAboutToBeInserted(int row);
    void participantInserted(int row);
    void participantAboutToBeRemoved(int row);
    void participantRemoved(int row);
    void participantChanged(int row);
    void eventChanged(); // open event, its settings or the layout that follows them
    void finishedCountsChanged();
    void firstRowRequested();
    void autoRankLayoutChanged(bool on);
    // A one-line note for the status bar, such as where the data lives.
    void statusMessage(const QString &text);
    // A proposal was queued; connect it queued, so that the question waits for the loop.
    void rankListProposed();

private:
    QString dataLocationNote(bool created) const;
    void refreshCounts(bool show, bool additionalGame);
    void forgetEvent();

    DataLibrary &m_data;
    UserInterface &m_ui;
    std::unique_ptr<Safeguard> m_safeguard;
    std::optional<DataLocation> m_location;
    QString m_databasePath;
    int m_eventNr = 0;
    std::optional<EventRow> m_event;
    bool m_mainWindowShown = false;
    bool m_entryMode = false;
    QList<ParticipantRow> m_participants;
    QStringList m_finishedCounts;
    QStringList m_addGameFinishedCounts;
    QList<RankListProposal> m_proposals;
    QString m_reportedOpenError;
    bool m_autoRankLayout = false;
};
