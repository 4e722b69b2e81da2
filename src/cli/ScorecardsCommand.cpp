/*
 * Defines the scorecards subcommand, which streams the cards the program would print (for one
 * team, a blank card or all teams) into a single PDF. An EventSession runs the program's
 * Scorecards operations. The session's HeadlessUserInterface hands each printed batch to a
 * batchPrinter, which paints every card onto the next pages of a PageSequence over a QPdfWriter.
 * The output goes into a QSaveFile, which is committed only after the session has ended, at least
 * one card was painted and the sequence finished. Any Failure before that leaves an existing file
 * at the path untouched.
 */
#include "cli/Cli.h"
#include "data/DataLibrary.h"
#include "reportengine/render/PageSequence.h"
#include "reportengine/render/ReportRenderer.h"
#include "reports/Scorecards.h"
#include "session/Competition.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace Cli {

namespace {

// Must match the question asked for --all word for word. The headless interface answers Yes only
// to texts in its confirmations list and No to everything else.
const QString AllCardsQuestion =
    QStringLiteral("Wollen Sie die Bewertungsbögen von allen Teams ausdrucken?");

// An empty reason gives the shorter message without a colon. The path is shown with the platform's
// separators.
QString cannotWrite(const QString &file, const QString &reason)
{
    const QString shown = QDir::toNativeSeparators(file);
    return reason.isEmpty()
        ? QStringLiteral("Die Datei „%1“ konnte nicht gespeichert werden.").arg(shown)
        : QStringLiteral("Die Datei „%1“ konnte nicht gespeichert werden: %2").arg(shown, reason);
}

} // namespace

Command scorecardsCommand()
{
    Command c;
    c.name = QStringLiteral("scorecards");
    c.summary = QStringLiteral("schreibt Bewertungsbögen als PDF");
    c.usage = QStringLiteral(
        "Aufruf: velunda-cli scorecards [VERZEICHNIS] --event N (--team T | --blank | --all)\n"
        "        -o DATEI.pdf\n"
        "\n"
        "Schreibt die Bewertungsbögen des Anlasses N, die das Programm drucken würde, als\n"
        "Seiten einer PDF-Datei:\n"
        "\n"
        "  --team T  den Bogen des gemeldeten Teams oder der Gruppe mit der Nummer T\n"
        "            (TeamNr), bei einer Gruppe danach je einen für ihre Mitglieder;\n"
        "  --blank   den leeren Bogen;\n"
        "  --all     je einen Bogen für alle Teams und Gruppen der Teilnehmerliste, in\n"
        "            der Reihenfolge der Startnummern (Mitglieder von Gruppen keinen).\n"
        "\n"
        "Die Datenbank bleibt unverändert.\n");
    c.paints = true;
    c.run = [](const QStringList &args) {
        Arguments a(args,
                    {QStringLiteral("--event"), QStringLiteral("--team"), QStringLiteral("-o")},
                    {QStringLiteral("--blank"), QStringLiteral("--all")});
        a.expectPositional({QStringLiteral("VERZEICHNIS")});
        if (!a.has(QStringLiteral("--event")))
            throw UsageError(QStringLiteral("Die Option --event fehlt."));
        const int anlassNr = a.integer(QStringLiteral("--event"));
        // Counts the three mutually exclusive choices; zero, two or three of them is a UsageError.
        const int choices = int(a.has(QStringLiteral("--team")))
            + int(a.has(QStringLiteral("--blank"))) + int(a.has(QStringLiteral("--all")));
        if (choices != 1)
            throw UsageError(QStringLiteral("Geben Sie genau eine der Optionen --team, --blank "
                                            "und --all an."));
        const int teamNr =
            a.has(QStringLiteral("--team")) ? a.integer(QStringLiteral("--team")) : 0;
        if (a.has(QStringLiteral("--team")) && teamNr < 1)
            throw UsageError(QStringLiteral("Die Teamnummer muss grösser als 0 sein."));
        QString file = a.value(QStringLiteral("-o"));
        if (file.isEmpty())
            throw UsageError(QStringLiteral("Die Option -o DATEI.pdf fehlt."));
        // A missing suffix is added, and pdf is accepted in any case. For example, "karten"
        // becomes "karten.pdf", "karten.PDF" stays as it is, and "karten.txt" is refused.
        const QString suffix = QFileInfo(file).suffix();
        if (suffix.isEmpty())
            file += QStringLiteral(".pdf");
        else if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
            throw UsageError(
                QStringLiteral("Bewertungsbögen werden nur als PDF geschrieben (-o DATEI.pdf)."));

        // The cards the program would send to the printer as one job become the pages of one
        // file, each card painted as soon as it is made, so that a large event needs the memory
        // of one card. The file is replaced only when it was written completely.
        QSaveFile target(file);
        if (!target.open(QIODevice::WriteOnly))
            throw Failure(cannotWrite(file, target.errorString()));
        int pages = 0;
        {
            QPdfWriter writer(&target);
            writer.setCreator(QStringLiteral("Velunda"));
            Render::PageSequence sequence(&writer);
            int cards = 0;
            {
                EventSession session(a.positional.first(), anlassNr);
                // Called by printReports for each batch. report(i) yields card i or null, and a
                // null card is skipped. A card the sequence cannot add ends the command with a
                // Failure. The title of the last batch becomes the PDF's title.
                session.ui().batchPrinter = [&](const QString &title, int count,
                                                const UserInterface::ReportSource &report) {
                    writer.setTitle(title);
                    for (int i = 0; i < count; ++i) {
                        const Report::ReportDocument *card = report(i);
                        if (!card)
                            continue;
                        if (!sequence.add(Render::ReportRenderer(*card)))
                            throw Failure(cannotWrite(file, QString()));
                        ++cards;
                    }
                    return true;
                };
                Scorecards scorecards(session.competition());
                if (a.has(QStringLiteral("--team"))) {
                    // Both checks come before OutputScorecards so that an unknown team and a team
                    // not entered in this event give distinct Failures.
                    if (!session.data().ReadTeam(teamNr))
                        throw Failure(QStringLiteral("Das Team %1 gibt es nicht.").arg(teamNr));
                    if (!session.data().ReadEntry(anlassNr, teamNr))
                        throw Failure(QStringLiteral("Das Team %1 ist im Anlass %2 nicht gemeldet.")
                                          .arg(teamNr)
                                          .arg(anlassNr));
                    scorecards.OutputScorecards(true, teamNr);
                } else if (a.has(QStringLiteral("--blank"))) {
                    scorecards.OutputScorecards(true, 0);
                } else {
                    // --all goes through the menu's item, which asks before printing every card.
                    // Without this confirmation that question would be answered No.
                    session.ui().confirmations << AllCardsQuestion;
                    scorecards.PrintAllScorecardsItemClick();
                }
                // An error the operation showed to the operator becomes a Failure here, while the
                // session is still open.
                session.throwReportedError();
            }
            // Checked after the session has ended. For example, --all on an event without entries
            // paints nothing, so the save file is never committed.
            if (cards == 0)
                throw Failure(QStringLiteral("Im Anlass %1 ist niemand gemeldet: es gibt keine "
                                             "Bewertungsbögen.")
                                  .arg(anlassNr));
            if (!sequence.finish())
                throw Failure(cannotWrite(file, QString()));
            pages = sequence.pageCount();
        }
        // Reached only after the writer and the sequence have gone out of scope. Until the commit,
        // an existing file at that path stays as it was.
        if (!target.commit())
            throw Failure(cannotWrite(file, target.errorString()));
        out() << "Bewertungsbögen geschrieben: " << QDir::toNativeSeparators(file) << " (" << pages
              << (pages == 1 ? " Seite" : " Seiten") << ")\n";
        return 0;
    };
    return c;
}

} // namespace Cli
