/*
 * Backs the team and group editing form. PrepareRecord fills m_record either from a stored team or
 * as a blank row for the current event, and Save checks the form's TeamInput before writing it.
 * Save copies the edited fields onto the held record, stores it and, in one transaction, either
 * enters it in the current event (entry mode) or copies its start number onto the event entry.
 * ClubList and BreedList feed the form's choice lists from values already stored in Team.
 */
#include "participants/TeamEditor.h"

#include "data/DataLibrary.h"
#include "engine/Statement.h"
#include "engine/Transaction.h"
#include "participants/Entries.h"
#include "participants/StartNumbers.h"
#include "reports/Scorecards.h"
#include "session/Competition.h"
#include "session/UserInterface.h"

TeamEditor::TeamEditor(Competition &competition) : m_competition(competition)
{ }

bool TeamEditor::PrepareRecord()
{
    DataLibrary &data = m_competition.data();
    // Only an edit of an existing team reads the database; a number that no longer resolves
    // returns false instead of falling through to a blank record.
    if (mode == QLatin1Char('M') && TeamNr > 0) {
        const std::optional<TeamRow> existing = data.ReadTeam(TeamNr);
        if (!existing)
            return false;
        m_record = *existing;
        return true;
    }
    m_record = TeamRow();
    // Typ 2 marks a group and 1 a team, the two kinds the start number draw numbers; a new record
    // is offered the event's next start number.
    m_record.Typ = kind == QLatin1Char('G') ? 2 : 1;
    m_record.StartNr = data.NextStartNr(m_competition.CurrentAnlassNr());
    return true;
}

bool TeamEditor::printOnSaveEnabled() const
{
    return m_competition.entryMode();
}

bool TeamEditor::addGameEnabled() const
{
    return m_competition.hasAddGame();
}

QString TeamEditor::startNrMessage()
{
    return QStringLiteral("Die Startnummer muss eine ganze Zahl von 0 bis %1 sein.")
        .arg(MaxStartNr);
}

// Blank text means 0. Otherwise only ASCII digits pass, so " 42 " gives 42 while "-1" and "4 2"
// fail. Digits too long for qlonglong make toLongLong report failure, and a value above max is
// refused too.
bool TeamEditor::parseStartNr(const QString &text, int &startNr, int max)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        startNr = 0;
        return true;
    }
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok);
    if (!ok || value > max)
        return false;
    startNr = int(value);
    return true;
}

bool TeamEditor::ValidateInput(TeamInput &input)
{
    if (input.Name.trimmed().isEmpty())
        input.Name = QStringLiteral("0");
    // A category counts only when KatNr is non-zero and matches a listed one, so 0 or a category
    // no longer listed fails validation.
    bool categoryShown = false;
    for (const CategoryRow &c : m_competition.data().Categories())
        categoryShown = categoryShown || (input.KatNr != 0 && c.KatNr == input.KatNr);
    if (kind == QLatin1Char('G'))
        return !input.Name.isEmpty() && categoryShown;
    return !input.Name.isEmpty() && !input.Vorname.isEmpty() && !input.Hund.isEmpty()
        && !input.Rasse.isEmpty() && categoryShown;
}

TeamEditor::SaveResult TeamEditor::Save(TeamInput &input)
{
    UserInterface &ui = m_competition.ui();
    if (!ValidateInput(input)) {
        ui.information(QStringLiteral("Füllen Sie bitte alle Felder aus."));
        return SaveResult::Refused;
    }
    int startNr = 0;
    if (!parseStartNr(input.StartNr, startNr)) {
        ui.information(startNrMessage());
        return SaveResult::Refused;
    }

    // Edits start from the held record, so fields the form does not set, such as Typ and TeamNr,
    // survive the save.
    TeamRow row = m_record;
    row.StartNr = startNr;
    row.Name = input.Name;
    row.Verein = input.Verein;
    row.KatNr = input.KatNr;
    // A group keeps what the team layout alone shows; the box is locked without an
    // additional game, and a locked box changes nothing.
    if (kind != QLatin1Char('G')) {
        row.Vorname = input.Vorname;
        row.Hund = input.Hund;
        row.Rasse = input.Rasse;
        if (addGameEnabled())
            row.Zusatzspiel = input.Zusatzspiel;
    }

    DataLibrary &data = m_competition.data();
    const bool entering = m_competition.entryMode();
    {
        Transaction transaction(data.db());
        data.SaveTeam(row);
        if (entering)
            Entries(m_competition)
                .EnterParticipant(m_competition.CurrentAnlassNr(), row.TeamNr, false, 0);
        else
            StartNumbers(m_competition).SetEntryStartNr(row.TeamNr, row.StartNr);
        transaction.commit();
    }
    m_record = row;
    TeamNr = row.TeamNr;
    if (!entering)
        return SaveResult::Saved;
    if (input.printOnSave)
        Scorecards(m_competition).OutputScorecards(true, row.TeamNr);
    // Readies the form for the next participant: with mode M it reloads this team, otherwise it
    // starts a blank record with the next start number.
    PrepareRecord();
    return SaveResult::Entered;
}

QStringList TeamEditor::distinctValues(const char *column)
{
    // The column name is spliced into the SQL; both callers here pass fixed names. group by yields
    // each distinct value once, sorted.
    const QString c = QLatin1String(column);
    Statement s(m_competition.data().db(),
                QStringLiteral("select ") + c + QStringLiteral(" from Team group by ") + c
                    + QStringLiteral(" order by ") + c);
    QStringList values;
    while (s.next())
        values << s.text(0);
    return values;
}

QStringList TeamEditor::ClubList()
{
    return distinctValues("Verein");
}

QStringList TeamEditor::BreedList()
{
    return distinctValues("Rasse");
}
