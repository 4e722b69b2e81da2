/*
 * Reads the change log of one event into lines for display: times are reformatted, participants
 * and posts are resolved to their names, column names to captions, and the old and new values to
 * text according to the kind of field. Without a change log the list is empty.
 */
#include "results/ChangeHistory.h"

#include "data/DataLibrary.h"
#include "engine/ChangeLog.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "results/ResultSheet.h"

#include <QDateTime>

namespace ChangeHistory {

namespace {

// StartNr is shown as a whole number, e.g. 12.0 gives "12"; a logged field that is not per post is
// shown as yes or no, any nonzero value meaning yes; any other value goes through
// ResultSheet::formatNumber.
QString valueText(const QString &column, double value)
{
    if (column == QLatin1String("StartNr"))
        return QString::number(qint64(value));
    for (const ChangeLog::Field &f : ChangeLog::fields()) {
        if (f.column == column && !f.perPost)
            return DataLibrary::YesNoText(value != 0);
    }
    return ResultSheet::formatNumber(value);
}

} // namespace

QList<HistoryLine> read(Database &db, int anlassNr, int teamNr)
{
    QList<HistoryLine> lines;
    if (!db.hasChangeLog())
        return lines;
    // TeamNr 0 matches every row; otherwise rows of that team and of any team that is a member of
    // group TeamNr. p.Nr gives the order in which the rows were logged.
    Statement s(
        db,
        QStringList{QStringLiteral("SELECT p.Zeitpunkt, p.Quelle, p.TeamNr, t.Name, t.Vorname,"),
                    QStringLiteral("       po.PostenBez, p.PostenNr, p.Feld, p.Alt, p.Neu"),
                    QStringLiteral("FROM Protokoll p"),
                    QStringLiteral("LEFT JOIN Team t ON t.TeamNr = p.TeamNr"),
                    QStringLiteral("LEFT JOIN Posten po ON po.PostenNr = p.PostenNr"),
                    QStringLiteral("WHERE p.AnlassNr = :AnlassNr AND (:TeamNr = 0 OR p.TeamNr = "
                                   ":TeamNr"),
                    QStringLiteral("    OR p.TeamNr IN (SELECT TeamNr FROM TeamsProGruppe WHERE "
                                   "GruppenNr = :TeamNr))"),
                    QStringLiteral("ORDER BY p.Nr")});
    s.bind("AnlassNr", anlassNr).bind("TeamNr", teamNr);
    while (s.next()) {
        HistoryLine line;
        // Only the first 19 characters are parsed, so a stored time with fractions of a second
        // still converts; text that does not parse is shown as stored.
        const QDateTime time =
            QDateTime::fromString(s.text(0).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        line.time =
            time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : s.text(0);
        line.source = s.text(1);
        line.teamNr = int(s.integer(2));
        // A participant whose Team row is missing is shown by number, e.g. "Team 12".
        line.participant = s.value(3).isNull()
            ? QStringLiteral("Team %1").arg(line.teamNr)
            : DataLibrary::CalcFullName(s.text(3), s.text(4)).trimmed();
        // PostenNr 0 is a field of the entry and leaves post empty; a post that is gone is shown
        // by number, e.g. "Posten 3".
        if (s.integer(6) != 0)
            line.post =
                s.value(5).isNull() ? QStringLiteral("Posten %1").arg(s.integer(6)) : s.text(5);
        const QString column = s.text(7);
        line.field = ChangeLog::caption(column);
        // Both values are read as numbers and formatted by the kind of the same column.
        line.oldValue = valueText(column, s.real(8));
        line.newValue = valueText(column, s.real(9));
        lines << line;
    }
    return lines;
}

} // namespace ChangeHistory
