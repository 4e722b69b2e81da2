/*
 * Previews an import of teams from a CSV file and writes it on request. execute takes a file name
 * set beforehand with setNextFileName, or else asks with a file dialog; loadFile then adapts the
 * entry check box to the open event, and reload reads the file into a fresh TeamImport. fillTable
 * shows each line with its status and reason, sums up the counts, and enables Importieren only
 * when the file has no errors and there is something to do. accept writes everything inside one
 * safeguard command, optionally entering each written team into the open event, and reports the
 * counts.
 */
#include "participants/ui/TeamImportDialog.h"

#include "data/DataLibrary.h"
#include "participants/Entries.h"
#include "participants/TeamImport.h"
#include "session/Competition.h"
#include "session/Guard.h"
#include "session/Safeguard.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// Set by setNextFileName and used, then reset, by the next execute, which skips the file dialog
// that one time. It is shared by all instances.
std::optional<QString> nextFileName;

// Column order of the preview table. The cells list in fillTable follows this order, and
// TableColumnCount is both the number of columns and the loop bound.
enum TableColumn {
    LineColumn,
    StatusColumn,
    NameColumn,
    VornameColumn,
    VereinColumn,
    HundColumn,
    RasseColumn,
    KategorieColumn,
    ZusatzColumn,
    StartNrColumn,
    ReasonColumn,
    TableColumnCount
};

} // namespace

TeamImportDialog::TeamImportDialog(Competition &competition, QWidget *parent)
    : QDialog(parent), m_competition(competition)
{
    setObjectName(QStringLiteral("TeamImportDialog"));
    setWindowTitle(QStringLiteral("Teams aus Datei importieren"));
    resize(960, 480);

    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("SummaryLabel"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_table = new QTableWidget(0, TableColumnCount, this);
    m_table->setObjectName(QStringLiteral("PreviewTable"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Zeile"), QStringLiteral("Status"), QStringLiteral("Name"),
         QStringLiteral("Vorname"), QStringLiteral("Verein"), QStringLiteral("Hund"),
         QStringLiteral("Rasse"), QStringLiteral("Kategorie"), QStringLiteral("Zusatz"),
         QStringLiteral("StartNr"), QStringLiteral("Bemerkung")});
    // Read-only preview: nothing in the table can be changed.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // arrows move in the table, Tab leaves it
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    m_enterIntoEvent = new QCheckBox(this);
    m_enterIntoEvent->setObjectName(QStringLiteral("EnterIntoEventCheck"));
    // Toggling the box re-evaluates the summary and the OK button; the file is not read again.
    connect(m_enterIntoEvent, &QCheckBox::toggled, this, [this] { fillTable(); });
    layout->addWidget(m_enterIntoEvent);

    auto *buttons = new QDialogButtonBox(this);
    m_okButton = buttons->addButton(QStringLiteral("&Importieren"), QDialogButtonBox::AcceptRole);
    m_okButton->setObjectName(QStringLiteral("OKBtn"));
    QPushButton *reloadButton =
        buttons->addButton(QStringLiteral("&Neu laden"), QDialogButtonBox::ActionRole);
    reloadButton->setObjectName(QStringLiteral("ReloadBtn"));
    QPushButton *cancelButton =
        buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    // accepted reaches the overriding accept, which may decline and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TeamImportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TeamImportDialog::reject);
    // The operator may mend the file in the spreadsheet and read it again without starting over.
    connect(reloadButton, &QPushButton::clicked, this, &TeamImportDialog::reload);
    layout->addWidget(buttons);
}

TeamImportDialog::~TeamImportDialog() = default;

void TeamImportDialog::setNextFileName(const QString &fileName)
{
    nextFileName = fileName;
}

bool TeamImportDialog::execute()
{
    QString path;
    // A preset name is used only once and then cleared, so the next execute asks again.
    if (nextFileName) {
        path = *nextFileName;
        nextFileName.reset();
    } else {
        path = QFileDialog::getOpenFileName(
            parentWidget(), QStringLiteral("Teams aus Datei importieren"), m_path,
            QStringLiteral("CSV-Dateien (*.csv *.txt);;Alle Dateien (*)"));
    }
    // A cancelled file dialog gives an empty path, and then nothing opens.
    if (path.isEmpty())
        return false;
    loadFile(path);
    // True only when accept ran to its end; cancelling gives false.
    return exec() == QDialog::Accepted;
}

void TeamImportDialog::loadFile(const QString &path)
{
    m_path = path;
    // Restarts at 0 for each file and is set only by a successful import.
    m_written = 0;
    const std::optional<EventRow> &event = m_competition.event();
    // Ampersands in the event name are doubled on a copy, so the check box shows them literally
    // instead of taking them as shortcut marks.
    m_enterIntoEvent->setText(
        event ? QStringLiteral("Alle Teams der Datei in den geöffneten Anlass „%1“ &einfügen")
                    .arg(QString(event->AnlassBez).replace(QLatin1Char('&'), QStringLiteral("&&")))
              : QStringLiteral("Alle Teams der Datei in den geöffneten Anlass &einfügen"));
    // Without an open event the box is disabled and unticked, so nothing can be entered.
    m_enterIntoEvent->setEnabled(event.has_value());
    if (!event)
        m_enterIntoEvent->setChecked(false);
    reload();
}

void TeamImportDialog::reload()
{
    // A new TeamImport for every read, so nothing from an earlier read remains.
    m_import = std::make_unique<TeamImport>(m_competition.data().db());
    // fillTable runs whether or not load completes.
    guarded(m_competition.ui(), [&] { m_import->load(m_path); });
    fillTable();
}

void TeamImportDialog::fillTable()
{
    const TeamImport &import = *m_import;
    // Setting the count to 0 first drops all old items before the table is sized for the new
    // lines.
    m_table->setRowCount(0);
    m_table->setRowCount(int(import.lines().size()));
    const QColor errorColor(255, 215, 215);
    const QColor skippedColor(230, 230, 230);
    int row = 0;
    for (const TeamImportLine &line : import.lines()) {
        const QStringList cells = {QString::number(line.lineNumber),
                                   line.statusText(),
                                   line.team.Name,
                                   line.team.Vorname,
                                   line.team.Verein,
                                   line.team.Hund,
                                   line.team.Rasse,
                                   line.category,
                                   DataLibrary::YesNoText(line.team.Zusatzspiel),
                                   QString::number(line.team.StartNr),
                                   line.reasonText()};
        for (int column = 0; column < TableColumnCount; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // Error lines are tinted red and duplicates grey; new lines keep the default
            // background.
            if (line.status == TeamImportLine::Status::Error)
                item->setBackground(errorColor);
            else if (line.status == TeamImportLine::Status::Duplicate)
                item->setBackground(skippedColor);
            m_table->setItem(row, column, item);
        }
        ++row;
    }
    m_table->resizeColumnsToContents();

    const int fresh = import.count(TeamImportLine::Status::New);
    const int skipped = import.count(TeamImportLine::Status::Duplicate);
    const int errors = import.count(TeamImportLine::Status::Error);
    QStringList text;
    text << QStringLiteral("Datei: %1").arg(QDir::toNativeSeparators(m_path));
    // When the import reports a file error, only that is shown, without counts or notes.
    if (!import.fileError().isEmpty()) {
        text << import.fileError();
    } else {
        // Reads for example "12 neu, 3 übersprungen, 0 mit Fehlern", followed by the encoding and
        // separator the import reports.
        text << QStringLiteral("%1 neu, %2 übersprungen, %3 mit Fehlern (%4, %5).")
                    .arg(fresh)
                    .arg(skipped)
                    .arg(errors)
                    .arg(import.encodingName(), import.separatorName());
        if (errors > 0)
            text << QStringLiteral("Solange eine Zeile einen Fehler hat, wird nichts importiert.");
        else if (import.lines().isEmpty())
            text << QStringLiteral("Die Datei enthält keine Teams.");
        text << import.notes();
    }
    m_summary->setText(text.join(QLatin1Char('\n')));
    // Teams that exist already are worth an import when they are to be entered.
    const bool entering = m_enterIntoEvent->isChecked();
    // Enabled only when there are no errors and either some teams are new or, with entering
    // ticked, the file has any lines at all. A file of 3 duplicates with the box ticked still
    // leaves 3 teams to enter.
    m_okButton->setEnabled(!import.hasErrors()
                           && (fresh > 0 || (entering && !import.lines().isEmpty())));
}

void TeamImportDialog::accept()
{
    // Declines without closing when no import is loaded or it has errors.
    if (!m_import || m_import->hasErrors())
        return;
    int written = 0;
    int entered = 0;
    // Entering needs both the tick and an event open at the moment of import.
    const bool entering = m_enterIntoEvent->isChecked() && m_competition.event();
    const bool ok = guarded(m_competition.ui(), [&] {
        BusyCursor busy(m_competition.ui());
        // The whole write, entries included, runs as one command named "Teams importieren".
        Safeguard::Command command(m_competition.safeguard(), QStringLiteral("Teams importieren"));
        if (entering) {
            DataLibrary &data = m_competition.data();
            const int anlassNr = m_competition.CurrentAnlassNr();
            // write calls this for each team number it writes. EnterInto's result counts only
            // successful entries, so entered can be lower than written.
            written = m_import->write([&](int teamNr) {
                entered += Entries::EnterInto(data, anlassNr, teamNr, false, 0) ? 1 : 0;
            });
        } else {
            written = m_import->write();
        }
        // Reached only when every write and entry went through.
        command.done();
    });
    // On failure the dialog stays open and m_written keeps its earlier value.
    if (!ok) {
        fillTable(); // a fresh check may have found what stopped the import
        return;
    }
    m_written = written;
    // Participants are refreshed only when entries were made.
    if (entering)
        m_competition.RefreshParticipants();
    QString text = QStringLiteral("%1 Teams importiert, %2 übersprungen")
                       .arg(written)
                       .arg(m_import->count(TeamImportLine::Status::Duplicate));
    if (entering)
        text += QStringLiteral(", %1 in den Anlass eingefügt").arg(entered);
    m_competition.ui().information(text + QLatin1Char('.'));
    QDialog::accept();
}
