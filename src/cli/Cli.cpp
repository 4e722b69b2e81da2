/*
 * Shared support for the command-line commands. It provides lazily created text streams on stdout
 * and stderr, and exception types that keep a QString message. It also provides an argument parser
 * with value options, flags and "--", helpers that check and open a database directory, and a
 * headless user interface that collects printed reports. EventSession opens a directory, loads one
 * event into a Competition, optionally takes a snapshot, and sets up m_undo over the database
 * before the event is opened. keepChanges commits that work.
 */
#include "cli/Cli.h"

#include "data/DataLibrary.h"
#include "engine/Database.h"
#include "engine/DatabaseError.h"
#include "engine/Snapshots.h"
#include "engine/Transaction.h"
#include "session/Competition.h"
#include "session/DataLocation.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace Cli {

QTextStream &out()
{
    // Function-local static: one stream per process, created on the first call. writeOut flushes
    // it before it writes raw bytes.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

UsageError::UsageError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{ }

Failure::Failure(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{ }

Arguments::Arguments(const QStringList &args, const QStringList &valueOptions,
                     const QStringList &flags)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Positional arguments are everything after "--", everything not starting with '-', and a
        // lone "-". For example, ["-", "x"] gives two positionals.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = arg;
        QString value;
        bool inlineValue = false;
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // Only long options take an inline "=value". "-n=3" keeps the whole text as its name and
        // is unknown unless listed that way.
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        }
        // A flag is stored with an empty value, and repeating it is accepted. A value option given
        // twice throws.
        if (flags.contains(name)) {
            if (inlineValue)
                throw UsageError(QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(name));
            m_values.insert(name, QString());
        } else if (valueOptions.contains(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    throw UsageError(QStringLiteral("Zur Option %1 fehlt der Wert.").arg(name));
                // A separate value is simply the next argument, even one starting with '-':
                // "--limit -3" stores "-3".
                value = args.at(++i);
            }
            if (m_values.contains(name))
                throw UsageError(QStringLiteral("Die Option %1 ist mehrfach angegeben.").arg(name));
            m_values.insert(name, value);
        } else {
            throw UsageError(QStringLiteral("Unbekannte Option: %1").arg(name));
        }
    }
}

void Arguments::expectPositional(const QStringList &names, bool databaseMayBeLeftOut)
{
    // When the first expected name is the database argument and too few positionals were given,
    // the default database is put in front. With names [database, NAME] and arguments ["x"], the
    // result is [default, "x"].
    if (databaseMayBeLeftOut && !names.isEmpty() && names.first() == DatabaseArgument
        && positional.size() < names.size())
        positional.prepend(defaultDatabase());
    // The message names the missing ones: given 1 of 3, it lists names 2 and 3.
    if (positional.size() < names.size())
        throw UsageError(QStringLiteral("Es fehlt: %1.")
                             .arg(names.mid(positional.size()).join(QStringLiteral(", "))));
    if (positional.size() > names.size())
        throw UsageError(QStringLiteral("Zu viele Argumente: %1")
                             .arg(positional.mid(names.size()).join(QLatin1Char(' '))));
}

int Arguments::integer(const QString &option) const
{
    bool ok = false;
    // trimmed lets " 12 " parse as 12, and a failed parse throws rather than returning 0.
    const int n = value(option).trimmed().toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("Die Option %1 verlangt eine ganze Zahl, nicht „%2“.")
                             .arg(option, value(option)));
    return n;
}

QString defaultDatabase()
{
    return DataLocation::forThisProgram().defaultDatabasePath();
}

void requireDirectory(const QString &directory)
{
    if (!QFileInfo(directory).isDir())
        throw Failure(QStringLiteral("Das Datenbankverzeichnis %1 gibt es nicht.")
                          .arg(QDir::toNativeSeparators(directory)));
}

void openDatabase(Database &db, const QString &directory)
{
    requireDirectory(directory);
    db.open(directory);
}

void writeOut(const QByteArray &bytes)
{
    out().flush();
    // out() is flushed first so that text written earlier precedes the bytes. fwrite passes the
    // bytes through without QTextStream's encoding.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool HeadlessUserInterface::printReports(const QString &title, int count,
                                         const ReportSource &report)
{
    // A set batchPrinter handles all printing and its answer is returned. Otherwise every non-null
    // document from report(0) to report(count-1) is appended to printed, and the result is true.
    if (batchPrinter)
        return batchPrinter(title, count, report);
    for (int i = 0; i < count; ++i) {
        if (const Report::ReportDocument *document = report(i))
            printed << *document;
    }
    return true;
}

EventSession::EventSession(const QString &directory, int anlassNr, const QString &snapshotCause)
    : m_data(std::make_unique<DataLibrary>())
{
    requireDirectory(directory);
    // The data module would fall back to the program's own database; a command must not.
    if (!QFileInfo(QDir(directory).filePath(QStringLiteral("Anlass.dat"))).isFile())
        throw Failure(QStringLiteral("Im Verzeichnis %1 liegt keine Velunda-Datenbank "
                                     "(Anlass.dat fehlt).")
                          .arg(QDir::toNativeSeparators(directory)));
    m_data->OpenDatabase(directory);
    // OpenDatabase signals failure through databaseOpen and lastOpenError, which is turned into a
    // Failure here.
    if (!m_data->databaseOpen())
        throw Failure(m_data->lastOpenError());
    const std::optional<EventRow> event = m_data->ReadEvent(anlassNr);
    if (!event)
        throw Failure(QStringLiteral("Den Anlass %1 gibt es nicht.").arg(anlassNr));
    m_event = *event;
    m_competition = std::make_unique<Competition>(*m_data, m_ui);
    m_competition->setDatabasePath(directory);
    // An empty cause skips the snapshot, and a failed snapshot only prints a warning before the
    // command goes on.
    if (!snapshotCause.isEmpty()) {
        takeSnapshotOrWarn(m_data->db(), snapshotCause,
                           QStringLiteral("Es geht ohne Sicherung weiter."));
    }
    // m_undo is set up after the snapshot and before OpenEvent, so whatever opening the event
    // changes is already covered by it.
    m_undo.emplace(m_data->db());
    m_competition->OpenEvent(anlassNr);
}

EventSession::~EventSession() = default;

void takeSnapshotOrWarn(Database &db, const QString &cause, const QString &goesOn)
{
    try {
        Snapshots::take(db, cause);
    } catch (const DatabaseError &e) {
        err() << "Warnung: " << e.message() << "\n" << goesOn << "\n";
    }
}

// Only the first error the headless interface collected becomes the Failure message.
void EventSession::throwReportedError() const
{
    if (!m_ui.errors.isEmpty())
        throw Failure(m_ui.errors.first());
}

} // namespace Cli

namespace Cli {

void EventSession::keepChanges()
{
    // Commits the work covered by m_undo; a session that never calls this does not commit it here.
    if (m_undo)
        m_undo->commit();
}

} // namespace Cli
