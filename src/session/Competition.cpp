#include "session/Competition.h"

#include "data/DataLibrary.h"
#include "engine/DatabaseError.h"
#include "engine/Statement.h"
#include "engine/Transaction.h"
#include "session/Safeguard.h"
#include "session/UserInterface.h"

#include <QDir>

#include <algorithm>
#include <utility>

Competition::Competition(DataLibrary &data, UserInterface &ui, QObject *parent)
    : QObject(parent), m_data(data), m_ui(ui), m_safeguard(std::make_unique<Safeguard>(*this))
{ }

Competition::~Competition() = default;

void Competition::setDataLocation(const DataLocation &location)
{
    m_location = location;
    m_data.setDataDirectory(location.directory());
}

bool Competition::PrepareDataLocation()
{
    if (!m_location)
        return false;
    try {
        return m_location->prepare();
    } catch (const DatabaseError &e) {
        // Opening the database reports the consequence; this says why.
        m_ui.showError(e.message());
        return false;
    }
}

QString Competition::dataLocationNote(bool created) const
{
    const QString chosen = m_data.ChooseDatabaseDirectory(m_databasePath);
    const QString unusable = DataLibrary::unusableReason(m_databasePath);
    if (!unusable.isEmpty()) {
        return QStringLiteral("Der Datenbankpfad (DBPath) \"%1\" ist nicht verwendbar (%2); "
                              "geöffnet ist \"%3\".")
            .arg(QDir::toNativeSeparators(m_databasePath), unusable,
                 QDir::toNativeSeparators(chosen));
    }
    if (!m_location || !m_location->isPerUser())
        return {};
    if (created)
        return QStringLiteral("Neue, leere Datenbank angelegt in ")
            + QDir::toNativeSeparators(chosen);
    if (chosen == m_location->defaultDatabasePath())
        return QStringLiteral("Einstellungen und Datenbank in ")
            + QDir::toNativeSeparators(m_location->directory());
    return QStringLiteral("Einstellungen in ") + QDir::toNativeSeparators(m_location->directory());
}

bool Competition::OpenDatabase(const QString &path, bool created)
{
    m_databasePath = path;
    m_data.OpenDatabase(path);
    // The fallback to the default database stays, but no longer in silence.
    if (const QString note = dataLocationNote(created); !note.isEmpty())
        Q_EMIT statusMessage(note);
    if (!m_data.databaseOpen()) {
        reportOpenFailure();
        Q_EMIT eventChanged();
        return false;
    }
    return true;
}

void Competition::reportOpenFailure()
{
    const QString error = m_data.lastOpenError();
    if (error.isEmpty() || error == m_reportedOpenError)
        return;
    m_reportedOpenError = error;
    m_ui.showError(
        QStringLiteral("Die Datenbank im Verzeichnis %1 kann nicht geöffnet werden.\n%2")
            .arg(QDir::toNativeSeparators(m_data.ChooseDatabaseDirectory(m_databasePath)), error));
}

void Competition::OpenEvent(int anlassNr)
{
    // One eventChanged per call, also when a step fails, so that the window shows whatever
    // the steps changed. On success it comes before the counters: a question they propose
    // shows the event just opened.
    bool announced = false;
    const auto announce = [&] {
        announced = true;
        Q_EMIT eventChanged();
    };
    try {
        BusyCursor busy(m_ui);
        if (!m_data.databaseOpen()) {
            m_data.OpenDatabase(m_databasePath);
            if (!m_data.databaseOpen()) {
                busy.restore();
                reportOpenFailure();
                announce();
                return;
            }
            m_reportedOpenError.clear();
        }
        if (std::optional<EventRow> row = m_data.ReadEvent(anlassNr)) {
            m_eventNr = anlassNr;
            m_event = row;
            RefreshParticipants();
            CopyStartNumbersToTeams();
            announce();
            ApplyAutoRankLayout(m_event->AutoRangBerechnung);
            RefreshFinishedCounts(m_event->AutoRangBerechnung);
            RefreshAddGameFinishedCounts(m_event->AutoRangBerechnung && m_event->Zusatzspiel);
        }
    } catch (...) {
        if (!announced)
            Q_EMIT eventChanged();
        throw;
    }
    if (!announced)
        Q_EMIT eventChanged();
}

void Competition::ApplyAutoRankLayout(bool on)
{
    m_autoRankLayout = on;
    Q_EMIT autoRankLayoutChanged(on);
}

void Competition::CopyStartNumbersToTeams()
{
    Statement s(
        m_data.db(),
        QStringList{
            QStringLiteral("UPDATE Team SET StartNr = (SELECT e.StartNr FROM TeamsProAnlass e"),
            QStringLiteral("    WHERE e.AnlassNr = :AnlassNr AND e.TeamNr = Team.TeamNr)"),
            QStringLiteral("WHERE TeamNr IN (SELECT TeamNr FROM TeamsProAnlass"),
            QStringLiteral("    WHERE AnlassNr = :AnlassNr AND GroupNr = 0)"),
            // Opening an event writes nothing when the numbers agree already.
            QStringLiteral("AND StartNr IS NOT (SELECT e.StartNr FROM TeamsProAnlass e"),
            QStringLiteral("    WHERE e.AnlassNr = :AnlassNr AND e.TeamNr = Team.TeamNr)")});
    s.bind("AnlassNr", CurrentAnlassNr());
    s.exec();
    goToFirstRow();
}

void Competition::RefreshParticipants()
{
    QList<ParticipantRow> rows;
    if (m_data.databaseOpen())
        rows = m_data.ParticipantList(CurrentAnlassNr());
    Q_EMIT participantsAboutToChange();
    m_participants = std::move(rows);
    Q_EMIT participantsChanged();
}

void Competition::RefreshParticipant(int teamNr)
{
    if (!m_data.databaseOpen())
        return;
    const QList<ParticipantRow> rows = m_data.ParticipantList(CurrentAnlassNr(), teamNr);
    const auto before = [](const ParticipantRow &a, const ParticipantRow &b) {
        return std::pair(a.StartNr, a.TeamNr) < std::pair(b.StartNr, b.TeamNr);
    };
    int row = participantIndex(teamNr);
    if (row >= 0 && !rows.isEmpty()) {
        const ParticipantRow &fresh = rows.first();
        const bool inPlace = (row == 0 || before(m_participants.at(row - 1), fresh))
            && (row + 1 == m_participants.size() || before(fresh, m_participants.at(row + 1)));
        if (inPlace) {
            m_participants[row] = fresh;
            Q_EMIT participantChanged(row);
            return;
        }
    }
    if (row >= 0) {
        Q_EMIT participantAboutToBeRemoved(row);
        m_participants.removeAt(row);
        Q_EMIT participantRemoved(row);
    }
    if (rows.isEmpty())
        return;
    row = int(std::lower_bound(m_participants.cbegin(), m_participants.cend(), rows.first(), before)
              - m_participants.cbegin());
    Q_EMIT participantAboutToBeInserted(row);
    m_participants.insert(row, rows.first());
    Q_EMIT participantInserted(row);
}

int Competition::participantIndex(int teamNr) const
{
    for (int i = 0; i < m_participants.size(); ++i) {
        if (m_participants.at(i).TeamNr == teamNr)
            return i;
    }
    return -1;
}

void Competition::MenuItemClick()
{
    if (m_data.databaseOpen())
        return;
    m_data.OpenDatabase(m_databasePath);
    if (!m_data.databaseOpen()) {
        reportOpenFailure();
        return;
    }
    m_reportedOpenError.clear();
    OpenEvent(m_data.LowestEventNr());
}

void Competition::DeleteEvent()
{
    if (!m_event || !m_data.databaseOpen())
        return;
    const int n = m_event->AnlassNr;
    if (!m_ui.askYesNo(QStringLiteral("Wollen Sie den Anlass [") + m_event->AnlassBez
                       + QStringLiteral("] wirklich löschen?")))
        return;
    Safeguard::Command command(*m_safeguard, QStringLiteral("Anlass löschen"));
    {
        Transaction transaction(m_data.db());
        m_data.db().exec(QStringLiteral("delete from TeamsProAnlass where AnlassNr = ")
                         + QString::number(n));
        m_data.db().exec(QStringLiteral("delete from Parcours where AnlassNr = ")
                         + QString::number(n));
        m_data.db().exec(QStringLiteral("delete from Anlass where AnlassNr = ")
                         + QString::number(n));
        transaction.commit();
    }
    command.done();
    m_data.CloseDatabase();
    forgetEvent();
}

void Competition::ReopenDatabase(int eventNr)
{
    if (eventNr != 0)
        m_eventNr = eventNr;
    BusyCursor busy(m_ui);
    m_data.CloseDatabase();
    m_data.OpenDatabase(m_databasePath);
    if (!m_data.databaseOpen()) {
        busy.restore();
        forgetEvent();
        reportOpenFailure();
        return;
    }
    m_reportedOpenError.clear();
    const int n = m_data.ReadEvent(CurrentAnlassNr()) ? CurrentAnlassNr() : m_data.LowestEventNr();
    if (n == 0)
        forgetEvent();
    else
        OpenEvent(n);
}

void Competition::forgetEvent()
{
    m_event.reset();
    Q_EMIT participantsAboutToChange();
    m_participants.clear();
    m_finishedCounts.clear();
    m_addGameFinishedCounts.clear();
    // Nothing is open now, so there are no counts and nothing printed to reset.
    ApplyAutoRankLayout(false);
    Q_EMIT participantsChanged();
    Q_EMIT finishedCountsChanged();
    Q_EMIT eventChanged();
}

void Competition::setCurrentEvent(const EventRow &row)
{
    m_eventNr = row.AnlassNr;
    m_event = row;
}

void Competition::RefreshFinishedCounts(bool show)
{
    refreshCounts(show, false);
}

void Competition::RefreshAddGameFinishedCounts(bool show)
{
    refreshCounts(show, true);
}

void Competition::refreshCounts(bool show, bool additionalGame)
{
    QStringList &lines = additionalGame ? m_addGameFinishedCounts : m_finishedCounts;
    lines.clear();
    // A new pass supersedes what the last one of its game proposed and nobody answered yet.
    m_proposals.removeIf(
        [additionalGame](const RankListProposal &p) { return p.additionalGame == additionalGame; });
    QList<RankListProposal> proposals;
    if (show) {
        try {
            const QHash<int, int> counts =
                m_data.NumberOfTeamsPerCategory(CurrentAnlassNr(), additionalGame);
            for (const CategoryRow &category : m_data.Categories()) {
                const int count = counts.value(category.KatNr);
                lines << QString::number(count) + QStringLiteral(" : ") + category.KatBez;
                if (m_mainWindowShown && m_event && m_event->RangBerNachTeams <= count)
                    proposals.append({category.KatNr, category.KatBez, count, additionalGame});
            }
        } catch (const DatabaseError &) {
            // Counting is a side show of the action that changed the flags: an error here ends
            // the pass quietly with the lines found so far.
        }
    }
    Q_EMIT finishedCountsChanged();
    if (proposals.isEmpty())
        return;
    m_proposals += proposals;
    Q_EMIT rankListProposed();
}

std::optional<RankListProposal> Competition::takeRankListProposal()
{
    if (m_proposals.isEmpty())
        return std::nullopt;
    return m_proposals.takeFirst();
}
