/*
 * Keeps snapshots of the open database so that a command that rewrites many rows can be taken
 * back, and any earlier state restored. A Command takes its snapshot when it is constructed, and
 * done() turns that snapshot, with a fingerprint of the data as they stand after the change, into
 * the single undo point m_undo. UndoItemClick and RestoreItemClick both go through restore(),
 * which first snapshots the present and makes that the new undo point. A failed snapshot is shown
 * once, until one succeeds again, and the work goes on without it.
 */
#include "session/Safeguard.h"

#include "data/DataLibrary.h"
#include "engine/DatabaseError.h"
#include "engine/Schema.h"
#include "engine/Statement.h"
#include "session/Competition.h"
#include "session/UserInterface.h"

#include <QCryptographicHash>

Safeguard::Safeguard(Competition &competition) : m_competition(competition)
{ }

// Members are initialized in declaration order, so the event number is read before takeSnapshot,
// whose ensureOpen may open the database and an event anew.
Safeguard::Command::Command(Safeguard &safeguard, const QString &caption)
    : m_safeguard(safeguard), m_caption(caption),
      m_eventNr(safeguard.m_competition.CurrentAnlassNr()),
      m_snapshot(safeguard.takeSnapshot(caption))
{ }

// The fingerprint is taken here, after the change has been stored, so canUndo compares against the
// state the command left behind.
void Safeguard::Command::done()
{
    // Without a snapshot there is nothing to go back to, and the one before no longer fits.
    if (m_snapshot)
        m_safeguard.m_undo =
            UndoPoint{*m_snapshot, m_caption, m_safeguard.fingerprint(), m_eventNr};
    else
        m_safeguard.m_undo.reset();
}

bool Safeguard::ensureOpen()
{
    // As a menu does after an event was deleted: the database, and an event in it.
    if (!m_competition.data().databaseOpen())
        m_competition.MenuItemClick();
    return m_competition.data().databaseOpen();
}

std::optional<Snapshot> Safeguard::takeSnapshot(const QString &cause)
{
    const QDateTime now = clock();
    // Set before the attempt, so a failing snapshot also restarts the interval wait instead of
    // being retried at every result entry.
    m_lastSnapshot = now;
    try {
        if (!ensureOpen())
            throw DatabaseError(m_competition.data().lastOpenError());
        const Snapshot snapshot = Snapshots::take(m_competition.data().db(), cause, now);
        m_failureReported = false;
        return snapshot;
    } catch (const DatabaseError &e) {
        if (!m_failureReported)
            m_competition.ui().showError(
                QStringLiteral("Die automatische Sicherung ist fehlgeschlagen; Velunda arbeitet "
                               "ohne sie weiter und meldet erst wieder, wenn eine Sicherung "
                               "gelungen ist.\n")
                + e.message());
        m_failureReported = true;
        return std::nullopt;
    }
}

void Safeguard::ResultsEntered()
{
    // With an interval of 600 seconds, a call 599 seconds after the last snapshot does nothing and
    // one at 600 takes a snapshot; before any snapshot the time is invalid and the first call
    // takes one at once.
    if (!m_lastSnapshot.isValid() || m_lastSnapshot.secsTo(clock()) >= ResultEntryInterval)
        takeSnapshot(QStringLiteral("Ergebniseingabe"));
}

// What the operator's data are now, without what the program rewrites by itself: the rank
// table of the last list, the standing start numbers that opening an event copies, and the
// random draw.
QByteArray Safeguard::fingerprint()
{
    Database &db = m_competition.data().db();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Schema::Table &table : Schema::tables()) {
        if (table.name == QLatin1String("Rang"))
            continue;
        QStringList columns;
        for (const Schema::Column &c : table.columns) {
            // Of Team, the start number and draw columns are left out; the remaining names are
            // quoted, so a name that is an SQL keyword still works.
            const bool copied = table.name == QLatin1String("Team")
                && (c.name == QLatin1String("StartNr") || c.name == QLatin1String("RandomNum"));
            if (!copied)
                columns << QLatin1Char('"') + c.name + QLatin1Char('"');
        }
        // ORDER BY rowid fixes the row order, so the same data always give the same hash.
        Statement s(db,
                    QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                        .arg(columns.join(QStringLiteral(", ")), table.name));
        hash.addData(table.name.toUtf8());
        while (s.next()) {
            for (int i = 0; i < s.columnCount(); ++i) {
                hash.addData(s.value(i).toString().toUtf8());
                // The separator keeps values apart: "1" followed by "23" hashes differently from
                // "12" followed by "3".
                hash.addData(QByteArrayView("\x1f"));
            }
        }
    }
    return hash.result();
}

QString Safeguard::undoCaption() const
{
    return m_undo ? QStringLiteral("Rückgängig: ") + m_undo->caption : QStringLiteral("Rückgängig");
}

bool Safeguard::canUndo()
{
    if (!m_undo)
        return false;
    // With the database closed the fingerprint cannot be read, so the item stays enabled and
    // UndoItemClick checks after opening.
    if (!m_competition.data().databaseOpen())
        return true; // the command itself looks once it has opened the database
    try {
        return fingerprint() == m_undo->fingerprint;
    } catch (const DatabaseError &) {
        return false; // the command itself then says why
    }
}

void Safeguard::UndoItemClick()
{
    if (!m_undo)
        return;
    if (!ensureOpen())
        return;
    UserInterface &ui = m_competition.ui();
    const UndoPoint undo = *m_undo;
    // Checked again because the data may have changed since canUndo enabled the item.
    if (fingerprint() != undo.fingerprint) {
        ui.information(
            QStringLiteral("„%1“ kann nicht mehr rückgängig gemacht werden: Seither wurden Daten "
                           "geändert, die dabei verloren gingen.\nEinen früheren Stand holen Sie "
                           "mit „Anlass > Sicherung wiederherstellen ...“ zurück.")
                .arg(undo.caption));
        return;
    }
    if (!ui.askYesNo(QStringLiteral("Wollen Sie „%1“ rückgängig machen?\nDer Stand vom %2 wird "
                                    "wiederhergestellt; der jetzige wird vorher gesichert.")
                         .arg(undo.caption, undo.snapshot.timeText())))
        return;
    restore(undo.snapshot, QStringLiteral("Rückgängig"), undo.eventNr);
    // Clears the undo point restore() has just set, so an undo cannot itself be undone through
    // this item.
    m_undo.reset();
}

void Safeguard::RestoreItemClick()
{
    // Read before ensureOpen, which may open the database and another event.
    const int eventNr = m_competition.CurrentAnlassNr();
    if (!ensureOpen())
        return;
    UserInterface &ui = m_competition.ui();
    const QList<Snapshot> snapshots = Snapshots::list(m_competition.data().openedDirectory());
    if (snapshots.isEmpty()) {
        ui.information(QStringLiteral("Für diese Datenbank gibt es noch keine Sicherung."));
        return;
    }
    QStringList items;
    for (const Snapshot &s : snapshots)
        items << s.timeText() + QStringLiteral("   ") + s.cause;
    // Preselects the first item, which the label names as the newest.
    int index = 0;
    if (!ui.chooseItem(QStringLiteral("Sicherung wiederherstellen"),
                       QStringLiteral("Vorhandene Sicherungen, die neueste zuoberst:"), items,
                       index)
        || index < 0 || index >= snapshots.size())
        return;
    const Snapshot &chosen = snapshots.at(index);
    if (!ui.askYesNo(QStringLiteral("Wollen Sie wirklich den Stand vom %1 („%2“) "
                                    "wiederherstellen?\nDer jetzige Stand wird vorher gesichert; "
                                    "auch dies lässt sich rückgängig machen.")
                         .arg(chosen.timeText(), chosen.cause)))
        return;
    restore(chosen, QStringLiteral("Sicherung wiederherstellen"), eventNr);
}

void Safeguard::restore(const Snapshot &snapshot, const QString &caption, int eventNr)
{
    UserInterface &ui = m_competition.ui();
    Database &db = m_competition.data().db();
    // Without a copy of the present a restore could lose it for good: then nothing is done.
    std::optional<Snapshot> before;
    // If saving the present fails, nothing is restored and the old undo point stays.
    try {
        before = Snapshots::take(db, caption, clock());
    } catch (const DatabaseError &e) {
        ui.showError(QStringLiteral("Der jetzige Stand lässt sich nicht sichern; die Sicherung "
                                    "vom %1 wird deshalb nicht wiederhergestellt.\n")
                         .arg(snapshot.timeText())
                     + e.message());
        return;
    }
    // Counts as a snapshot for ResultsEntered, so results entered right after a restore do not
    // trigger another.
    m_lastSnapshot = clock();
    {
        BusyCursor busy(ui);
        Snapshots::restore(db, snapshot);
    }
    // Taken before the event is reopened; the start numbers that reopening copies are outside the
    // fingerprint, so the reopening alone does not make canUndo refuse.
    m_undo = UndoPoint{*before, caption, fingerprint(), eventNr};
    // The event that was open when the command was given, if the restored data hold it.
    m_competition.ReopenDatabase(eventNr);
}
