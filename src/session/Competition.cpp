/*
 * Holds the open event, its participant list, the two count lists and the settings file for the
 * main window, which calls FormCreate at start, FormShow once shown and FormClose at the end.
 * FormCreate prepares the data location, opens "Velunda.ini" unless a settings file is already
 * open, opens the database named by DBPath and then the previous event or the lowest one.
 * OpenEvent, ReopenDatabase, MenuItemClick, DeleteEvent and forgetEvent move the event cursor and
 * emit eventChanged, while every change to the participant list is framed by an about-to signal
 * and a done signal. An open failure is shown once per distinct message through
 * m_reportedOpenError, which each successful open clears.
 */
#include "session/Competition.h"

#include "app/IniFile.h"
#include "session/UserInterface.h"
#include "session/Safeguard.h"
#include "data/DataLibrary.h"
#include "engine/DatabaseError.h"
#include "engine/Statement.h"
#include "engine/Transaction.h"
#include "participants/Entries.h"
#include "participants/StartNumbers.h"
#include "ranking/Ranking.h"
#include "reports/Scorecards.h"
#include "results/FinishedStatus.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace {

const QString Section = QStringLiteral("Default");

// Surrounding blanks are allowed, anything else falls back: " 12 " gives 12, "abc" or "" gives
// fallback.
int readInt(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Each subsystem gets a reference back to this object, which owns it.
Competition::Competition(DataLibrary &data, UserInterface &ui, QObject *parent)
    : QObject(parent), m_data(data), m_ui(ui), m_entries(std::make_unique<Entries>(*this)),
      m_startNumbers(std::make_unique<StartNumbers>(*this)),
      m_finishedStatus(std::make_unique<FinishedStatus>(*this)),
      m_ranking(std::make_unique<Ranking>(*this)),
      m_scorecards(std::make_unique<Scorecards>(*this)),
      m_safeguard(std::make_unique<Safeguard>(*this))
{ }

Competition::~Competition() = default;

int Competition::CurrentAnlassNr() const
{
    return m_data.CurrentAnlassNr;
}

// Replaces any earlier settings file; the IniFile stays in m_settings even when creating the file
// fails.
void Competition::OpenSettings(const QString &iniPath)
{
    m_settings = std::make_unique<IniFile>(iniPath);
    try {
        m_settings->createIfMissing();
    } catch (const IniFileError &e) {
        // Without a settings file the program still runs on the defaults.
        m_ui.showError(e.message());
    }
}

// The data module's directory follows the location, so FormCreate finds "Velunda.ini" and the
// default database there.
void Competition::setDataLocation(const DataLocation &location)
{
    m_location = location;
    m_data.setDataDirectory(location.directory());
}

// False without a location (as in tests), when nothing was made, or after showing why preparing
// failed.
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

// A DBPath that cannot be used is reported first, for any location; the other notes are for a
// per-user location only. Example: per-user, nothing created, DBPath equal to the location's
// default database gives "Einstellungen und Datenbank in <folder>".
QString Competition::dataLocationNote(bool created) const
{
    const QString chosen = m_data.ChooseDatabaseDirectory(databasePath);
    const QString unusable = DataLibrary::unusableReason(databasePath);
    if (!unusable.isEmpty()) {
        return QStringLiteral("Der Datenbankpfad (DBPath) \"%1\" ist nicht verwendbar (%2); "
                              "geöffnet ist \"%3\".")
            .arg(QDir::toNativeSeparators(databasePath), unusable,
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

void Competition::FormCreate()
{
    mainWindowShown = false;
    // Runs before the settings are read, so a default database made here can be opened right away.
    const bool created = PrepareDataLocation();
    if (!m_settings)
        OpenSettings(QDir(m_data.dataDirectory()).filePath(QStringLiteral("Velunda.ini")));
    // Without a DBPath entry the data module's default database is opened.
    databasePath =
        m_settings->readString(Section, QStringLiteral("DBPath"), m_data.defaultDatabasePath());
    m_data.OpenDatabase(databasePath);
    // The fallback to the default database stays, but no longer in silence.
    if (const QString note = dataLocationNote(created); !note.isEmpty())
        Q_EMIT statusMessage(note);
    // The window still gets eventChanged, so it shows that no event is open.
    if (!m_data.databaseOpen()) {
        reportOpenFailure();
        Q_EMIT eventChanged();
        return;
    }
    const int previous = readInt(
        m_settings->readString(Section, QStringLiteral("PreviousComp"), QStringLiteral("0")), 0);
    // A stored event number that no longer reads falls back to the lowest event.
    OpenEvent(m_data.ReadEvent(previous) ? previous : m_data.LowestEventNr());
}

WindowLayout Competition::RestoreWindowLayout(const WindowLayout &current) const
{
    WindowLayout layout = current;
    if (!m_settings)
        return layout;
    const QString state =
        m_settings->readString(Section, QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
    // Only the exact text "wsNormal" means normal; a missing key reads as "wsNormal".
    layout.maximized = state != QLatin1String("wsNormal");
    const auto size = [&](const char *key, int fallback) {
        const int value =
            readInt(m_settings->readString(Section, QLatin1String(key), QString::number(fallback)),
                    fallback);
        // A size no screen has is a damaged file, not a wish.
        return value >= 100 && value <= 32767 ? value : fallback;
    };
    layout.width = size("FormWidth", current.width);
    layout.height = size("FormHeight", current.height);
    return layout;
}

// Writes the keys FormCreate and RestoreWindowLayout read back; PreviousComp is the data module's
// current event number.
void Competition::SaveSettings(const WindowLayout &layout)
{
    if (!m_settings)
        return;
    m_settings->writeString(Section, QStringLiteral("PreviousComp"),
                            QString::number(CurrentAnlassNr()));
    m_settings->writeString(Section, QStringLiteral("DBPath"), databasePath);
    m_settings->writeString(Section, QStringLiteral("WindowState"),
                            layout.maximized ? QStringLiteral("wsMaximized")
                                             : QStringLiteral("wsNormal"));
    m_settings->writeString(Section, QStringLiteral("FormWidth"), QString::number(layout.width));
    m_settings->writeString(Section, QStringLiteral("FormHeight"), QString::number(layout.height));
}

void Competition::FormClose(const WindowLayout &layout)
{
    // A failed save is shown but does not keep the database open.
    try {
        SaveSettings(layout);
    } catch (const IniFileError &e) {
        m_ui.showError(e.message());
    }
    m_data.CloseDatabase();
    m_settings.reset();
}

void Competition::reportOpenFailure()
{
    const QString error = m_data.lastOpenError();
    // Repeating the same message is suppressed; callers clear m_reportedOpenError after a
    // successful open, so the same error after a later success is shown again.
    if (error.isEmpty() || error == m_reportedOpenError)
        return;
    m_reportedOpenError = error;
    m_ui.showError(
        QStringLiteral("Die Datenbank im Verzeichnis %1 kann nicht geöffnet werden.\n%2")
            .arg(QDir::toNativeSeparators(m_data.ChooseDatabaseDirectory(databasePath)), error));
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
        // A closed database is reopened here; the busy cursor is restored before the message is
        // shown.
        if (!m_data.databaseOpen()) {
            m_data.OpenDatabase(databasePath);
            if (!m_data.databaseOpen()) {
                busy.restore();
                reportOpenFailure();
                announce();
                return;
            }
            m_reportedOpenError.clear();
        }
        // An unknown number changes nothing but still ends with one eventChanged.
        if (std::optional<EventRow> row = m_data.ReadEvent(anlassNr)) {
            // Set first: the participant query and the start-number update both read
            // CurrentAnlassNr.
            m_data.CurrentAnlassNr = anlassNr;
            m_event = row;
            RefreshParticipants();
            CopyStartNumbersToTeams();
            announce();
            ApplyAutoRankLayout(m_event->AutoRangBerechnung);
            m_ranking->RefreshFinishedCounts(m_event->AutoRangBerechnung);
            // A rank list run proposed just now may have left the event.
            if (m_event)
                m_ranking->RefreshAddGameFinishedCounts(m_event->AutoRangBerechnung
                                                        && m_event->Zusatzspiel);
        }
    } catch (...) {
        if (!announced)
            Q_EMIT eventChanged();
        // The caller still sees the error after the window was told.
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

// Copies each listed team's start number from TeamsProAnlass into Team for the current event, only
// for rows with GroupNr 0, then puts the grid back on its first row.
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
    // Read before participantsAboutToChange, so the old rows are still in place while that signal
    // is handled; a closed database yields an empty list.
    if (m_data.databaseOpen())
        rows = m_data.ParticipantList(CurrentAnlassNr());
    Q_EMIT participantsAboutToChange();
    m_participants = std::move(rows);
    Q_EMIT participantsChanged();
}

// The list is sorted by (StartNr, TeamNr). A fresh row that still lies between its neighbours
// replaces the old one; otherwise the old row is removed and the fresh one inserted at its sorted
// place. Example: start numbers 3, 5, 8 and the team at 5 changed to 9: 9 is not before 8, so it
// is removed, leaving 3, 8, and lower_bound puts it at index 2. An unlisted team is only inserted;
// an empty query only removes.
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

// Does nothing while the database is open; otherwise retries it and opens the lowest event.
void Competition::MenuItemClick()
{
    if (m_data.databaseOpen())
        return;
    m_data.OpenDatabase(databasePath);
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
    // Taken before the question, while m_event is certain to be set.
    const int n = m_event->AnlassNr;
    if (!m_ui.askYesNo(QStringLiteral("Wollen Sie den Anlass [") + m_event->AnlassBez
                       + QStringLiteral("] wirklich löschen?")))
        return;
    // The three deletes run in one transaction inside one Safeguard command; command.done()
    // follows only after the commit.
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
    // The database is closed and the event forgotten; MenuItemClick later opens it again at the
    // lowest event.
    m_data.CloseDatabase();
    forgetEvent();
}

void Competition::ReopenDatabase()
{
    BusyCursor busy(m_ui);
    m_data.CloseDatabase();
    m_data.OpenDatabase(databasePath);
    if (!m_data.databaseOpen()) {
        busy.restore();
        forgetEvent();
        reportOpenFailure();
        return;
    }
    m_reportedOpenError.clear();
    // A result of 0 is taken as no event to open.
    const int n = m_data.ReadEvent(CurrentAnlassNr()) ? CurrentAnlassNr() : m_data.LowestEventNr();
    if (n == 0)
        forgetEvent();
    else
        OpenEvent(n);
}

// Clears everything derived from the open event, framed by participantsAboutToChange and
// participantsChanged, and ends with one eventChanged.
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

// Both setters emit the same signal, so a view rereads both lists.
void Competition::setFinishedCounts(const QStringList &lines)
{
    m_finishedCounts = lines;
    Q_EMIT finishedCountsChanged();
}

void Competition::setAddGameFinishedCounts(const QStringList &lines)
{
    m_addGameFinishedCounts = lines;
    Q_EMIT finishedCountsChanged();
}
