/*
 * Holds one participant's result rows for the entry dialog and turns them into grid cells, totals
 * and database writes. Load picks team or group captions and calls one of the two grid builders,
 * which query Parcours and fill m_rows through appendRows. Each row keeps the values as stored and
 * as entered; the entered ones start as the stored ones converted for display. The widget reads
 * cells, headings and layout, passes typed numbers back through setValue, and reads totals. Saving
 * runs CellsToSave, which asks its questions and compares against the database, before WriteCells,
 * which stores only the chosen cells inside a transaction tagged for the change log.
 */
#include "results/ResultSheet.h"

#include "data/DataLibrary.h"
#include "engine/ChangeLog.h"
#include "engine/Statement.h"
#include "engine/Transaction.h"
#include "results/Weighting.h"
#include "session/UserInterface.h"

#include <QLocale>

#include <cmath>

const QString ResultSheet::AllPointsQuestion =
    QStringLiteral("Sie haben bei allen Posten die Punkte eingegeben. Soll das Team auf "
                   "\"Fertig\" gesetzt werden?");

namespace {

QLocale numberLocale()
{
    // Thousands separators are neither shown nor read: "1.500" in a German cell is a typing
    // error, not fifteen hundred.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

bool isWeighted(ResultSheet::Field field)
{
    // Only the two points fields carry the post's factor; times and additional times get weight
    // 1.0.
    return field == ResultSheet::Points || field == ResultSheet::AddPoints;
}

double weightOf(const ResultSheet::Row &row, ResultSheet::Field field)
{
    return isWeighted(field) ? row.Faktor : 1.0;
}

double storedFor(const ResultSheet::Row &row, ResultSheet::Field field, double entered)
{
    // The row's current stored value is passed along with the entry, so that Weighting can hand
    // back that stored value for a cell the operator left as it was opened.
    return Weighting::stored(entered, row.stored[field], weightOf(row, field));
}

// What the operator was shown when the sheet was opened.
QString shownText(const ResultSheet::Row &row, ResultSheet::Field field)
{
    return ResultSheet::formatNumber(Weighting::shown(row.stored[field], weightOf(row, field)));
}

} // namespace

QString ResultSheet::Row::key() const
{
    // AnlassNr 3, PostenNr 12 and TeamNr 45, for example, give "3@12$45"; the grid keeps this in
    // its hidden key column.
    return QString::number(AnlassNr) + QLatin1Char('@') + QString::number(PostenNr)
        + QLatin1Char('$') + QString::number(TeamNr);
}

double ResultSheet::Row::value(Field field) const
{
    return storedFor(*this, field, entered[field]);
}

ResultSheet::ResultSheet(DataLibrary &data) : m_data(data)
{ }

QString ResultSheet::formatNumber(double value)
{
    return numberLocale().toString(value + 0.0, 'f', 2); // + 0.0: no "-0,00"
}

QString ResultSheet::formatTotal(double value)
{
    // Zero, infinities and NaN have no usable logarithm, so they are formatted directly.
    if (!std::isfinite(value) || value == 0)
        return formatNumber(value);
    // exponent is the power of ten of the leading digit: 1234.5678 gives 3, 0.0123 gives -2.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    // From ten million upward the number is shown in scientific notation with six decimals, e.g.
    // 12345678 as 1.234568E+07 in the locale's digits.
    if (exponent >= 7)
        return numberLocale().toString(value, 'E', 6);
    const double scale = std::pow(10.0, 6 - exponent);
    // Rounds to seven significant digits before the two-decimal formatting: for 1234.5678 the
    // scale is 10^3, round(1234567.8) / 1000 = 1234.568, and the result is shown as 1234.57 with
    // the locale's decimal sign.
    return formatNumber(std::round(value * scale) / scale);
}

void ResultSheet::reset()
{
    // Both grid builders call this before querying, so a sheet reused for another participant
    // starts with no rows and no additional columns.
    m_rows.clear();
    m_showAddGame = false;
}

void ResultSheet::Load(const ParticipantRow &participant, bool eventHasAddGame)
{
    m_anlassNr = participant.AnlassNr;
    // CalcTyp 1 marks a single team; any other value is treated as a group, built by
    // BuildGroupGrid with the group's number taken from TeamNr.
    m_isTeam = participant.CalcTyp == 1;
    m_groupPlaysAddGame = false;
    if (m_isTeam) {
        m_groupBoxCaption = QStringLiteral("Ergebnisse von ") + participant.CalcFullName
            + QStringLiteral(" und ") + participant.Hund;
        m_checkBox1Caption =
            QStringLiteral("&Alle Ergebisse sind bei diesem Team eingegeben (Team ist fertig)");
        m_checkBox2Caption = QStringLiteral("Alle Ergebisse des &Zusatzspiels sind bei diesem "
                                            "Team eingegeben (Team ist fertig)");
        // A team shows the additional columns only when the event has the additional game and the
        // team itself plays it (Zusatzspiel).
        BuildTeamGrid(participant.TeamNr, eventHasAddGame && participant.Zusatzspiel);
    } else {
        m_groupBoxCaption = QStringLiteral("Ergebnisse der Gruppe ") + participant.CalcFullName;
        m_checkBox1Caption =
            QStringLiteral("&Alle Ergebisse sind bei dieser Gruppe eingegeben (Gruppe ist fertig)");
        m_checkBox2Caption = QStringLiteral("Alle Ergebisse des &Zusatzspiels sind bei dieser "
                                            "Gruppe eingegeben (Gruppe ist fertig)");
        BuildGroupGrid(participant.TeamNr, eventHasAddGame);
    }
    // The form sets its two check boxes from these after the grid is built.
    m_initialFinished = participant.Abgeschlossen;
    m_initialAddGameFinished = participant.ZusatzAbgeschlossen;
}

void ResultSheet::BuildTeamGrid(int teamNr, bool showAddGame)
{
    // Set here as well because the builder is public and can run without Load; columnOffset and
    // layout depend on it.
    m_isTeam = true;
    reset();
    m_showAddGame = showAddGame;
    Statement s(
        m_data.db(),
        QStringList{
            QStringLiteral("SELECT p.AnlassNr, p.PostenNr, p.TeamNr, p.Punkte, p.Zeit,"),
            QStringLiteral(
                "       p.ZusatzspielPunkte, p.ZusatzspielZeit, po.PostenBez, po.Faktor"),
            QStringLiteral("FROM Parcours p LEFT JOIN Posten po ON po.PostenNr = p.PostenNr"),
            QStringLiteral("WHERE p.AnlassNr = :AnlassNr AND p.TeamNr = :TeamNr"),
            QStringLiteral("ORDER BY p.PostenNr")});
    // The event number comes from m_anlassNr, which only Load sets.
    s.bind("AnlassNr", m_anlassNr).bind("TeamNr", teamNr);
    // The LEFT JOIN keeps rows that have no Posten entry; they get no post name and no factor, and
    // Row::factor then counts them with 1.
    appendRows(s, false);
}

void ResultSheet::BuildGroupGrid(int groupNr, bool eventHasAddGame)
{
    m_isTeam = false;
    reset();
    // Whether any member plays the additional game is asked first; the additional columns show
    // only if the event also has it.
    m_groupPlaysAddGame = m_data.AnyMemberPlaysAddGame(m_anlassNr, groupNr);
    m_showAddGame = eventHasAddGame && m_groupPlaysAddGame;
    // The members in the order of the membership table, each with its rows by post; a
    // member without rows in this event adds none.
    Statement s(
        m_data.db(),
        QStringList{
            QStringLiteral("SELECT p.AnlassNr, p.PostenNr, p.TeamNr, p.Punkte, p.Zeit,"),
            QStringLiteral(
                "       p.ZusatzspielPunkte, p.ZusatzspielZeit, po.PostenBez, po.Faktor,"),
            QStringLiteral("       t.TeamNr AS MemberNr, t.Name, t.Vorname"),
            QStringLiteral("FROM TeamsProGruppe g"),
            QStringLiteral("JOIN Parcours p ON p.AnlassNr = :AnlassNr AND p.TeamNr = g.TeamNr"),
            QStringLiteral("LEFT JOIN Posten po ON po.PostenNr = p.PostenNr"),
            QStringLiteral("LEFT JOIN Team t ON t.TeamNr = g.TeamNr"),
            QStringLiteral("WHERE g.GruppenNr = :GruppenNr"),
            QStringLiteral("ORDER BY g.GruppenNr, g.TeamNr, p.PostenNr")});
    s.bind("AnlassNr", m_anlassNr).bind("GruppenNr", groupNr);
    appendRows(s, true);
}

void ResultSheet::appendRows(Statement &s, bool withMembers)
{
    // Tracks the previous row's member so that a name goes only on the first row of each member;
    // the emptiness test covers the very first row, whatever its TeamNr.
    int previousTeamNr = 0;
    while (s.next()) {
        Row row;
        row.AnlassNr = int(s.integer("AnlassNr"));
        row.PostenNr = int(s.integer("PostenNr"));
        row.TeamNr = int(s.integer("TeamNr"));
        row.posten = s.text("PostenBez");
        row.Faktor = s.real("Faktor");
        row.stored = {s.real("Punkte"), s.real("Zeit"), s.real("ZusatzspielPunkte"),
                      s.real("ZusatzspielZeit")};
        for (int f = 0; f < FieldCount; ++f)
            row.entered[f] = Weighting::shown(row.stored[f], weightOf(row, Field(f)));
        // A member missing from Team (null MemberNr) gets no name; names are cut to 50 characters.
        if (withMembers && (m_rows.isEmpty() || row.TeamNr != previousTeamNr)
            && !s.value("MemberNr").isNull())
            row.member = DataLibrary::CalcFullName(s.text("Name"), s.text("Vorname")).left(50);
        previousTeamNr = row.TeamNr;
        m_rows.append(row);
    }
}

ResultGridLayout ResultSheet::layout() const
{
    ResultGridLayout l;
    // The branches are team or group, each with or without the additional game. visibleColumns
    // counts from column 0, so a team's 6 hides its key column 6, and a group's 7 hides its key
    // column 7.
    if (m_isTeam && m_showAddGame)
        l = {6, {191, 60, 60, 60, 60, 60}, 200, {270, 330, 400, 460}, 65, 291};
    else if (m_isTeam)
        l = {4, {313, 60, 60, 60}, 300, {395, 455}, 45, 311};
    else if (m_showAddGame)
        l = {7, {103, 100, 54, 54, 54, 54, 54}, 150, {280, 335, 390, 445}, 65, 291};
    else
        l = {5, {160, 135, 60, 60, 60}, 300, {378, 440}, 45, 311};
    return l;
}

std::optional<ResultSheet::Field> ResultSheet::fieldAt(int column) const
{
    // A column maps to a field by its distance from the points column: for a team, points is
    // column 2, so column 4 gives AddPoints and the key column 6 gives 4, which is out of range.
    const int f = column - columnOf(Points);
    if (f < 0 || f >= FieldCount)
        return std::nullopt;
    return Field(f);
}

QStringList ResultSheet::headings() const
{
    QStringList h;
    if (!m_isTeam)
        h << QStringLiteral(" Wer");
    h << QStringLiteral(" Posten") << QStringLiteral(" Faktor") << QStringLiteral(" Punkte")
      << QStringLiteral(" Zeit");
    // The additional columns get their headings only when they are shown.
    if (m_showAddGame)
        h << QStringLiteral(" Z-Punkte") << QStringLiteral(" Z-Zeit");
    else
        h << QString() << QString();
    h << QStringLiteral(" Key");
    return h;
}

bool ResultSheet::isColumnShown(int column) const
{
    return column >= 0 && column < layout().visibleColumns;
}

bool ResultSheet::takesCursor(int column) const
{
    // Member, post and factor lie left of the points column; hidden additional columns and the key
    // column fail isColumnShown.
    return column >= firstCursorColumn() && isColumnShown(column);
}

QString ResultSheet::cell(int row, int column) const
{
    const Row &r = m_rows.at(row);
    // Field columns are tested first; they and the key column move with columnOffset, while the
    // member column exists only for groups, at column 0.
    if (const std::optional<Field> f = fieldAt(column))
        return formatNumber(r.entered[*f]);
    if (column == keyColumn())
        return r.key();
    if (!m_isTeam && column == 0)
        return r.member;
    if (column == columnOffset())
        return r.posten;
    if (column == columnOffset() + 1)
        return formatNumber(r.factor()); // the factor the totals and the store use
    return {};
}

bool ResultSheet::isShown(Field field) const
{
    // Points and time are always editable; the additional fields only when their columns are
    // shown.
    return field == Points || field == Time || m_showAddGame;
}

bool ResultSheet::setValue(int row, Field field, double value)
{
    if (row < 0 || row >= rowCount() || !isShown(field) || !std::isfinite(value))
        return false;
    Row &r = m_rows[row];
    // A finite entry can still become infinite once weighted, e.g. a huge points value times a
    // factor above 1, and is refused like a non-number.
    if (!std::isfinite(storedFor(r, field, value)))
        return false;
    r.entered[field] = value;
    return true;
}

double ResultSheet::sum(Field field) const
{
    // The weighted values are summed, so the totals show what would be stored, not the figures
    // typed into the grid.
    double s = 0;
    for (const Row &r : m_rows)
        s += r.value(field);
    return s;
}

ResultTotals ResultSheet::totals() const
{
    ResultTotals t;
    t.points = sum(Points);
    t.time = sum(Time);
    if (m_showAddGame) {
        t.addPoints = sum(AddPoints);
        t.addTime = sum(AddTime);
    }
    return t;
}

bool ResultSheet::AllPointsEntered() const
{
    // Judged by what the operator sees: a stored remainder shown as "0,00" is no points.
    int entered = 0;
    for (const Row &r : m_rows) {
        // Only an untouched cell is rounded, because its entered value is the unrounded display
        // value behind the two decimals the grid shows; a typed value counts as typed.
        double points = r.entered[Points];
        if (points == Weighting::shown(r.stored[Points], r.Faktor))
            points = std::round(points * 100) / 100;
        if (points != 0)
            ++entered;
    }
    // With no rows, entered and rowCount are both 0, so an empty sheet counts as complete.
    return entered == rowCount();
}

namespace {

// Column names in Field order, used to build the UPDATE in WriteCells.
const char *const FieldColumns[ResultSheet::FieldCount] = {"Punkte", "Zeit", "ZusatzspielPunkte",
                                                           "ZusatzspielZeit"};

// Captions for the overwrite question, also in Field order.
const char *const FieldCaptions[ResultSheet::FieldCount] = {"Punkte", "Zeit", "Z-Punkte", "Z-Zeit"};

} // namespace

QString ResultSheet::overwriteQuestion(const QStringList &cells)
{
    return QStringLiteral("Während dieses Fenster offen war, wurden diese Werte anderswo (an "
                          "einem Posten) geändert:\n\n")
        + cells.join(QLatin1Char('\n'))
        + QStringLiteral("\n\nSollen Ihre Eingaben sie überschreiben? Mit \"Nein\" bleiben "
                         "diese Werte, wie sie jetzt sind; Ihre übrigen Eingaben werden "
                         "gespeichert.");
}

QStringList ResultSheet::changedMeanwhile(QList<std::pair<int, Field>> &cells) const
{
    // The columns are selected in Field order, so read.real(int(f)) below reads the column of
    // field f.
    Statement read(m_data.db(),
                   QStringLiteral("SELECT Punkte, Zeit, ZusatzspielPunkte, ZusatzspielZeit FROM "
                                  "Parcours WHERE AnlassNr = :AnlassNr AND PostenNr = :PostenNr "
                                  "AND TeamNr = :TeamNr"));
    QStringList lines;
    QList<std::pair<int, Field>> meanwhile;
    for (const auto &[i, f] : cells) {
        const Row &r = m_rows.at(i);
        // The one prepared statement is reset and rebound for each cell.
        read.reset();
        read.bind("AnlassNr", r.AnlassNr).bind("PostenNr", r.PostenNr).bind("TeamNr", r.TeamNr);
        // A row that has vanished from Parcours is not reported and drops out of the list.
        if (!read.next())
            continue;
        const double now = read.real(int(f));
        // Compared exactly with the value loaded when the sheet was built; any difference counts
        // as a change made elsewhere.
        if (now == r.stored[f])
            continue;
        meanwhile.append({i, f});
        const double shownNow = isWeighted(f) ? Weighting::shown(now, r.Faktor) : now;
        QString where = r.posten;
        if (!m_isTeam) {
            // Only a member's first row carries its name, so the loop walks back through the rows
            // with the same TeamNr to find it.
            int first = i;
            while (first > 0 && m_rows.at(first - 1).TeamNr == r.TeamNr)
                --first;
            if (!m_rows.at(first).member.isEmpty())
                where += QStringLiteral(" (") + m_rows.at(first).member + QLatin1Char(')');
        }
        lines << QStringLiteral("%1, %2: geöffnet mit %3, jetzt %4, Ihre Eingabe %5")
                     .arg(where, QLatin1String(FieldCaptions[f]), shownText(r, f),
                          formatNumber(shownNow), formatNumber(r.entered[f]));
    }
    // cells is narrowed in place to the cells described in lines, in the same order.
    cells = meanwhile;
    return lines;
}

void ResultSheet::SaveResults(UserInterface &ui, bool &finished)
{
    WriteCells(CellsToSave(ui, finished));
}

QList<std::pair<int, ResultSheet::Field>> ResultSheet::CellsToSave(UserInterface &ui,
                                                                   bool &finished) const
{
    // The answer, Yes or No, replaces finished for the caller.
    if (AllPointsEntered() && !finished)
        finished = ui.askYesNo(AllPointsQuestion);
    // Only the cells the operator changed are written: a value a post stored while the
    // dialog was open stays, unless the operator typed over that very cell and confirms.
    QList<std::pair<int, Field>> changed;
    for (int i = 0; i < rowCount(); ++i) {
        for (int f = 0; f < FieldCount; ++f) {
            // value() gives back the stored value for an untouched cell, so only cells the
            // operator actually changed differ here.
            if (value(i, Field(f)) != m_rows.at(i).stored[f])
                changed.append({i, Field(f)});
        }
    }
    QList<std::pair<int, Field>> meanwhile = changed;
    const QStringList lines = changedMeanwhile(meanwhile);
    // Asked before the transaction: a question must never hold the write lock.
    if (!lines.isEmpty() && !ui.askYesNo(overwriteQuestion(lines))) {
        // After a No, only cells changed both here and elsewhere are dropped; after a Yes, or with
        // no such cell, all changed cells stay.
        changed.removeIf(
            [&meanwhile](const std::pair<int, Field> &cell) { return meanwhile.contains(cell); });
    }
    return changed;
}

void ResultSheet::WriteCells(const QList<std::pair<int, Field>> &cells)
{
    // With nothing changed there is no transaction and no change-log entry.
    if (cells.isEmpty())
        return;
    Transaction transaction(m_data.db());
    // The ChangeSource lives as long as the transaction, so every UPDATE below is logged as result
    // entry.
    ChangeSource source(m_data.db(), ChangeLog::ResultEntry);
    for (const auto &[i, f] : cells) {
        const Row &r = m_rows.at(i);
        // The column name comes from the fixed FieldColumns table; the value and the keys are
        // bound as parameters.
        Statement update(m_data.db(),
                         QStringLiteral("UPDATE Parcours SET %1 = :Value WHERE AnlassNr = "
                                        ":AnlassNr AND PostenNr = :PostenNr AND TeamNr = :TeamNr")
                             .arg(QLatin1String(FieldColumns[f])));
        update.bind("Value", value(i, f));
        update.bind("AnlassNr", r.AnlassNr).bind("PostenNr", r.PostenNr).bind("TeamNr", r.TeamNr);
        update.exec();
    }
    // If exec throws, control leaves before commit is called.
    transaction.commit();
}
