/*
 * Defines the three command-line commands that deal with database snapshots: backup takes one,
 * backups lists them, and restore brings one back. Each function fills a Command with name,
 * summary, usage text and a run lambda. The lambda parses its arguments with Arguments, checks the
 * directory, calls Snapshots and prints a result to out(). Problems leave the lambda as thrown
 * UsageError or Failure, and success returns 0.
 */
#include "cli/Cli.h"
#include "engine/Database.h"
#include "engine/Snapshots.h"

#include <QDir>
#include <QFileInfo>

namespace Cli {

namespace {

// One tab-separated line per snapshot: name, date as day.month.year, time as
// hours:minutes:seconds, and the cause it was taken for.
QString line(const Snapshot &s)
{
    return s.name + QLatin1Char('\t') + s.time.toString(QStringLiteral("dd.MM.yyyy"))
        + QLatin1Char('\t') + s.time.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\t')
        + s.cause;
}

} // namespace

Command backupCommand()
{
    Command c;
    c.name = QStringLiteral("backup");
    c.summary = QStringLiteral("legt jetzt eine Sicherung der Datenbank an");
    c.usage = QStringLiteral(
        "Aufruf: velunda-cli backup [VERZEICHNIS]\n"
        "\n"
        "Legt im Ordner \"Sicherungen\" der Datenbank eine Sicherung aller Tabellen und des\n"
        "Protokolls an, alle vom selben Augenblick, und gibt ihren Namen aus. Velunda legt\n"
        "selbst eine an vor jedem Befehl, der viele Zeilen löscht oder ändert, und alle\n"
        "zehn Minuten, während Ergebnisse eingegeben werden. Behalten werden die letzten\n"
        "30 und von jedem Tag die letzte.\n");
    c.run = [](const QStringList &args) {
        // The option list is empty, so any argument that starts with '-' (other than a lone "-" or
        // an argument after "--") throws UsageError as an unknown option.
        Arguments a(args, {});
        a.expectPositional({QStringLiteral("VERZEICHNIS")});
        Database db;
        // openDatabase first checks that the directory exists, so a missing folder becomes a
        // Failure before the Database is touched.
        openDatabase(db, a.positional.first());
        // "von Hand" is stored as the cause and appears as the last field in the backups listing.
        const Snapshot s = Snapshots::take(db, QStringLiteral("von Hand"));
        out() << "Sicherung " << s.name << " angelegt in " << QDir::toNativeSeparators(s.path)
              << "\n";
        return 0;
    };
    return c;
}

Command backupsCommand()
{
    Command c;
    c.name = QStringLiteral("backups");
    c.summary = QStringLiteral("listet die Sicherungen, die neueste zuerst");
    c.usage = QStringLiteral(
        "Aufruf: velunda-cli backups [VERZEICHNIS]\n"
        "\n"
        "Gibt für jede Sicherung der Datenbank eine Zeile aus, die neueste zuerst, die\n"
        "Felder durch Tabulatoren getrennt: der Name (den restore nimmt), Datum, Uhrzeit\n"
        "und der Befehl, vor dem sie entstand. Verändert nichts.\n");
    c.run = [](const QStringList &args) {
        Arguments a(args, {});
        a.expectPositional({QStringLiteral("VERZEICHNIS")});
        const QString directory = a.positional.first();
        // Listing only needs the directory to exist: no Database is opened, and the snapshot
        // folder is read directly.
        requireDirectory(directory);
        const QList<Snapshot> all = Snapshots::list(directory);
        // An empty list is reported on stderr only, so stdout stays empty and the exit status is
        // still 0.
        if (all.isEmpty())
            err() << "Keine Sicherungen in "
                  << QDir::toNativeSeparators(Snapshots::folder(directory)) << "\n";
        for (const Snapshot &s : all)
            out() << line(s) << "\n";
        return 0;
    };
    return c;
}

Command restoreCommand()
{
    Command c;
    c.name = QStringLiteral("restore");
    c.summary = QStringLiteral("stellt eine Sicherung wieder her");
    c.usage = QStringLiteral(
        "Aufruf: velunda-cli restore [VERZEICHNIS] NAME\n"
        "\n"
        "Sichert zuerst den jetzigen Stand und setzt dann alle Tabellen auf den Stand der\n"
        "Sicherung NAME (wie velunda-cli backups sie nennt; der Anfang des Namens genügt,\n"
        "wenn er eindeutig ist). Das geschieht in einem Zug: ein Absturz mittendrin lässt\n"
        "die Datenbank, wie sie war. Das Protokoll bleibt und verzeichnet jede Änderung\n"
        "von Ergebnissen, Fertig- und Gedruckt-Marken und Startnummern als\n"
        "\"Wiederherstellung\".\n");
    c.run = [](const QStringList &args) {
        Arguments a(args, {});
        a.expectPositional({QStringLiteral("VERZEICHNIS"), QStringLiteral("NAME")});
        const QString directory = a.positional.at(0);
        Database db;
        openDatabase(db, directory);
        // As the usage text states, a unique prefix of the name is enough; no match and several
        // matches both give no result.
        const std::optional<Snapshot> chosen = Snapshots::find(directory, a.positional.at(1));
        if (!chosen)
            throw Failure(QStringLiteral("Eine Sicherung „%1“ gibt es nicht (oder der Name passt "
                                         "auf mehrere); velunda-cli backups %2 listet sie.")
                              .arg(a.positional.at(1), directory));
        // The current state is saved before the restore, so its name can be printed for going
        // back. If this take throws, the restore never runs.
        const Snapshot before = Snapshots::take(db, QStringLiteral("Sicherung wiederherstellen"));
        Snapshots::restore(db, *chosen);
        out() << "Stand vom " << chosen->timeText() << " (" << chosen->cause
              << ") wiederhergestellt; der vorherige Stand ist als Sicherung " << before.name
              << " erhalten.\n";
        return 0;
    };
    return c;
}

} // namespace Cli
