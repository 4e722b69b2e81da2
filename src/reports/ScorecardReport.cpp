/*
 * Fills the scorecard layout for one participant, or a blank card when teamNr is below 1, with a
 * heading naming the handler and dog or the group, the category, the start number and one row per
 * active post. PrepareScorecard reads the team, has LayoutScorecardColumns choose the columns,
 * then sets the title, the three text elements and the rows, and finally lets ScorecardLayout
 * update the title lines. m_document is reused from card to card, so each successful call
 * overwrites the heading, category, start number and rows.
 */
#include "reports/ScorecardReport.h"

#include "data/DataLibrary.h"
#include "engine/Statement.h"
#include "reports/ScorecardLayout.h"
#include "session/Competition.h"

namespace {

// Underscore runs leave a line on a blank card where the name or the category can be written in by
// hand.
const QString BlankName = QString(46, u'_');
const QString BlankCategory = QString(15, u'_');

} // namespace

ScorecardReport::ScorecardReport(Competition &competition)
    : m_competition(competition),
      m_document(ScorecardLayout::create(QStringLiteral("Postenname"), QStringLiteral("PostenBez")))
{ }

// The WHERE clause means every returned row has Aktiv true; Scorecards also uses this list for the
// post scorecards.
QList<PostRow> ScorecardReport::ActivePosts(DataLibrary &data)
{
    Statement s(data.db(),
                QStringLiteral("SELECT PostenNr, PostenBez, Faktor, Aktiv FROM Posten "
                               "WHERE Aktiv = True ORDER BY PostenNr"));
    QList<PostRow> posts;
    while (s.next()) {
        posts << PostRow{int(s.integer("PostenNr")), s.text("PostenBez"), s.real("Faktor"),
                         s.boolean("Aktiv")};
    }
    return posts;
}

bool ScorecardReport::PrepareScorecard(int teamNr)
{
    DataLibrary &data = m_competition.data();
    const std::optional<EventRow> &event = m_competition.event();
    const bool eventHasAddGame = event && event->Zusatzspiel;

    QString heading = QStringLiteral("Bewertungsbogen für: ");
    QString category = QStringLiteral("Kategorie: ");
    QString startNr;
    // A blank card is laid out as if the participant plays the additional game, so that column
    // appears whenever the event has one.
    if (teamNr < 1) {
        heading += BlankName;
        category += BlankCategory;
        LayoutScorecardColumns(eventHasAddGame, true);
    } else {
        const std::optional<TeamRow> team = data.ReadTeam(teamNr);
        // Returning here changes nothing in m_document, and the caller then outputs no card.
        if (!team)
            return false;
        // Typ 1 gets first name, name and dog; any other type is headed as a group with its name
        // alone.
        if (team->Typ == 1)
            heading += team->Vorname + QStringLiteral(" ") + team->Name + QStringLiteral(" mit ")
                + team->Hund;
        else
            heading += QStringLiteral("Gruppe ") + team->Name;
        // 0 is "no number yet": the judges write it in rather than cross out a printed 0.
        if (team->StartNr != 0)
            startNr = QString::number(team->StartNr);
        category += data.CategoryName(team->KatNr);
        LayoutScorecardColumns(eventHasAddGame, team->Zusatzspiel);
    }

    m_document.title = event ? event->AnlassBez : QString();
    m_document.element(QStringLiteral("HeadingLine"))->text = heading;
    m_document.element(QStringLiteral("CategoryLine"))->text = category;
    m_document.element(QStringLiteral("StartNr"))->text = startNr;

    Report::Dataset rows;
    rows.columns = QStringList{QStringLiteral("PostenNr"), QStringLiteral("PostenBez")};
    for (const PostRow &post : ActivePosts(data))
        rows.rows.append(QVariantList{post.PostenNr, post.PostenBez});
    m_document.data = rows;
    // Called once the title, the elements and the rows are in place.
    ScorecardLayout::updateTitleLines(m_document);
    return true;
}

// The additional game's column appears only when the event has one and this participant plays it;
// its caption is the event's name for the game, or empty without an event.
void ScorecardReport::LayoutScorecardColumns(bool eventHasAddGame, bool playsAddGame)
{
    const std::optional<EventRow> &event = m_competition.event();
    ScorecardLayout::arrangeColumns(m_document, eventHasAddGame && playsAddGame,
                                    event ? event->ZusatzspielName : QString());
}
