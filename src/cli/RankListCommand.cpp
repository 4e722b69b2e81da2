/*
 * Defines the ranklist subcommand. It opens an EventSession on the event and has
 * Ranking::MakeRankList build the document the program's preview shows. writeReport then writes it
 * in the chosen format. Argument parsing, the --kind lookup and the format and output checks all
 * run before the session opens, so a wrong call never opens the database. The session lives only
 * in an inner block, and what it wrote (the rank table) is undone when it ends, before any file is
 * written.
 */
#include "cli/Cli.h"
#include "data/DataLibrary.h"
#include "ranking/Ranking.h"
#include "reports/RankListReport.h"
#include "session/Competition.h"

namespace Cli {

namespace {

using Render::ExportFormat;

// One accepted value of --kind: the text typed on the command line and the two settings the menu
// would pass to MakeRankList.
struct KindOption
{
    const char *name;
    int kind; // the rank list dialog's choice
    bool groupList; // the group rank list's menu entry
};

// The four accepted --kind values. single and group share the Normal kind and differ only in
// groupList.
const KindOption Kinds[] = {
    {"single", RankListReport::Normal, false},
    {"group", RankListReport::Normal, true},
    {"additional", RankListReport::AddGame, false},
    {"combined", RankListReport::Both, false},
};

// Exact, case-sensitive match against Kinds. For example, "Group" is not found and gives the
// UsageError that lists all four values.
KindOption kindOption(const QString &value)
{
    for (const KindOption &k : Kinds) {
        if (value == QLatin1String(k.name))
            return k;
    }
    throw UsageError(QStringLiteral("Unbekannte Art der Rangliste „%1“; möglich sind single, "
                                    "group, additional und combined.")
                         .arg(value));
}

// The document the program's preview shows after a rank list run from the menu with this
// choice, made by the same domain function; nothing is marked as printed.
Report::ReportDocument rankList(EventSession &session, const QString &category,
                                const KindOption &kind, bool withPrinted)
{
    const int katNr = categoryNumber(session.data(), category);
    // Only the kinds other than Normal (additional and combined) need the event's additional game.
    // single and group work on any event.
    if (kind.kind != RankListReport::Normal && !session.event().Zusatzspiel)
        throw Failure(
            QStringLiteral("Der Anlass „%1“ hat kein Zusatzspiel.").arg(session.event().AnlassBez));
    // Ranking works on the session's Competition, so it sees the event as opened there, and
    // whatever it writes is undone with the session.
    Ranking ranking(session.competition());
    return ranking.MakeRankList(katNr, kind.kind, kind.groupList, withPrinted);
}

} // namespace

Command rankListCommand()
{
    Command c;
    c.name = QStringLiteral("ranklist");
    c.summary = QStringLiteral("schreibt eine Rangliste als CSV, PDF, Excel, HTML oder Text");
    c.usage = QStringLiteral(
        "Aufruf: velunda-cli ranklist [VERZEICHNIS] --event N [--category K|all]\n"
        "        [--kind single|group|additional|combined] [--format csv|pdf|xlsx|html|txt]\n"
        "        [--with-printed] [-o DATEI]\n"
        "\n"
        "Erstellt die Rangliste des Anlasses N genau so, wie sie das Programm nach\n"
        "„Rangliste erstellen“ in der Vorschau zeigt, und schreibt sie in DATEI oder, ohne\n"
        "-o, auf die Standardausgabe (nur csv, txt und html).\n"
        "\n"
        "  --category K  Nummer oder Name der Kategorie (Gross-/Kleinschreibung egal);\n"
        "                all (Vorgabe) ist „Alle (Gemischt)“.\n"
        "  --kind        single (Vorgabe): Einzelrangliste, Normaler Anlass;\n"
        "                group: Gruppenrangliste; additional: Zusatzspiel;\n"
        "                combined: Beides (Haupt- und Zusatzspiel).\n"
        "  --format      Vorgabe: nach der Endung von DATEI, sonst csv. CSV: durch\n"
        "                Semikolon getrennt, UTF-8, zuerst Titel und Untertitel, dann die\n"
        "                Kopfzeile mit den Spalten des Berichts; Zahlen mit zwei\n"
        "                Dezimalstellen im Zahlenformat der Sprache (LANG).\n"
        "\n"
        "  --with-printed  der Zwischenstand, wie mit „Auch bereits gedruckte Teams“:\n"
        "                alle fertigen Teilnehmer der Wahl, ob schon auf einer gedruckten\n"
        "                Liste oder nicht, nach den Regeln der Rangberechnung neu\n"
        "                durchnummeriert, als gäbe es keine automatischen Ranglisten.\n"
        "\n"
        "Ohne --with-printed stehen bei automatischen Ranglisten wie im Programm nur\n"
        "Teilnehmer auf der Liste, die noch auf keiner gedruckten Liste stehen. Der\n"
        "Befehl markiert niemanden als gedruckt. Die Datenbank bleibt unverändert: auch\n"
        "die Rangtabelle, die jede Rangliste füllt, ist danach wieder, wie sie war.\n");
    c.paints = true;
    c.run = [](const QStringList &args) {
        Arguments a(args,
                    {QStringLiteral("--event"), QStringLiteral("--category"),
                     QStringLiteral("--kind"), QStringLiteral("--format"), QStringLiteral("-o")},
                    {QStringLiteral("--with-printed")});
        a.expectPositional({QStringLiteral("VERZEICHNIS")});
        if (!a.has(QStringLiteral("--event")))
            throw UsageError(QStringLiteral("Die Option --event fehlt."));
        const int anlassNr = a.integer(QStringLiteral("--event"));
        const KindOption kind =
            kindOption(a.value(QStringLiteral("--kind"), QStringLiteral("single")));
        // Both checks run before the session is opened, so a refused format or output combination
        // never touches the database.
        const ExportFormat format = reportFormat(a);
        checkReportOutput(a, format);
        const QString file = a.value(QStringLiteral("-o"));

        // Declared outside the block so that it outlives the session. The session's destructor has
        // already undone the rank table when the file is written.
        Report::ReportDocument document;
        {
            EventSession session(a.positional.first(), anlassNr);
            document =
                rankList(session, a.value(QStringLiteral("--category"), QStringLiteral("all")),
                         kind, a.has(QStringLiteral("--with-printed")));
        }

        // A failed write here leaves the database as it was, since nothing the session wrote was
        // kept.
        writeReport(document, file, format, QStringLiteral("Rangliste geschrieben: "),
                    QStringLiteral(" Teilnehmer"));
        return 0;
    };
    return c;
}

} // namespace Cli
