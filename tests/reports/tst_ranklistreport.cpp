/*
 * Tests how the rank-list report picks, orders, lays out and marks participants. Each test builds
 * a ListFixture, whose TestDatabase holds two categories and one event, writes TeamsProAnlass
 * entries and Rang rows directly, then opens the event and calls PrepareRankList with a category
 * (0 for all), a kind (0 main game, 1 additional game, 2 combined, as the data rows name them) and
 * a group flag. It then reads the prepared document's elements and dataset. Every test opens the
 * event only after its rows are written. The rendering tests pass the document to ReportRenderer
 * to count pages and bands, and one of them also exports a PDF.
 */
#include "engine/Statement.h"
#include "ranking/Ranking.h"
#include "reportengine/render/ReportExport.h"
#include "reportengine/render/ReportRenderer.h"
#include "reports/RankListReport.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An event and a rank table written directly: each participant with its rank, category,
// values and entry flags, so that the report's choice of rows is all that is tested.
struct ListFixture
{
    TestDatabase t;
    // Numbers handed back by the database for the two categories and the event; they stay zero
    // until the constructor fills them.
    int katA = 0;
    int katB = 0;
    int event = 0;

    // The method string is stored as the event's ranking method; valueColumns passes other strings
    // here to change the column order. The additional game is named Plauschrunde, which shows up
    // in the titles.
    explicit ListFixture(const QString &method = u"Punkte/Zeit"_s)
    {
        katA = t.addCategory(u"Senioren"_s);
        katB = t.addCategory(u"Junioren"_s);
        event = t.addEvent(u"Herbstlauf"_s, method, 1, 2, true, 0, true, u"Plauschrunde"_s);
    }

    // flags: Abgeschlossen, RangBerechnet, ZusatzAbgeschlossen, ZusatzRangBerechnet
    int listed(const QString &name, int katNr, int rang, double punkte, double zeit,
               const QList<bool> &flags = {true, false, true, false}, int startNr = 0)
    {
        // The dog name is built from the surname, so "Muster" owns "Musters Hund", as rowFields
        // expects.
        const int nr = t.addTeam(name, u"Vorname"_s, katNr, true, 0, name + u"s Hund"_s);
        EntryRow e;
        e.AnlassNr = event;
        e.TeamNr = nr;
        // A start number of 0 means the team number is used as the start number.
        e.StartNr = startNr ? startNr : nr;
        // The flags list must hold four values, in the order given above listed; a shorter list
        // would index past its end.
        e.Abgeschlossen = flags[0];
        e.RangBerechnet = flags[1];
        e.ZusatzAbgeschlossen = flags[2];
        e.ZusatzRangBerechnet = flags[3];
        t.data.SaveEntry(e);
        // The entry is saved before its rank row, and both use the same team number, so the report
        // can join them.
        rankRow(nr, katNr, rang, punkte, zeit);
        return nr;
    }

    void rankRow(int teamNr, int katNr, int rang, double punkte, double zeit)
    {
        // Writes a Rang row with no TeamsProAnlass entry, so tests can rank groups or numbers such
        // as 4711 that have no entry in the event.
        Statement s(t.db(),
                    u"INSERT INTO Rang (TeamNr, KatNr, Rang, Punkte, Zeit) VALUES "
                    "(:t, :k, :r, :p, :z)"_s);
        s.bind("t", teamNr).bind("k", katNr).bind("r", rang).bind("p", punkte).bind("z", zeit);
        s.exec();
    }

    RankListReport &report() { return m_ranking.report(); }
    // Declared after t, so t is built first and t.competition exists when Ranking takes it; moving
    // this member above t would break that.
    Ranking m_ranking{*t.competition};

    // Reads one field across every row of the prepared dataset, in row order; it is only
    // meaningful after PrepareRankList.
    QStringList column(const QString &name)
    {
        QStringList values;
        const Report::Dataset &d = report().document().data;
        for (int r = 0; r < d.rows.size(); ++r)
            values << d.value(r, name).toString();
        return values;
    }

    // The column name goes into the SQL text as it is; the flag counts as set when the value
    // t.count returns for the team's entry is not zero.
    bool flag(int teamNr, const char *column)
    {
        return t.count(u"SELECT %1 FROM TeamsProAnlass WHERE AnlassNr = %2 AND TeamNr = %3"_s
                           .arg(QLatin1String(column))
                           .arg(event)
                           .arg(teamNr))
            != 0;
    }
};

} // namespace

class TestRankListReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A German locale makes numbers render with a decimal comma, so 12.5 shows as "12,50" in
    // rowFields.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void titles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("groupList");
        QTest::addColumn<QString>("subtitle");
        // The subtitle is "<list kind> sortiert <method>". A group list changes it only for the
        // main game ("Gruppen-" instead of "Einzel-"), while the additional game and combined
        // lists read the same with or without groups.
        const QString m = u"\"Punkte/Zeit (Punkte ab/Zeit auf)\""_s;
        QTest::newRow("single") << 0 << false << u"Einzel-Rangliste sortiert "_s + m;
        QTest::newRow("group") << 0 << true << u"Gruppen-Rangliste sortiert "_s + m;
        QTest::newRow("additional game")
            << 1 << false << u"Plauschrunde - Rangliste sortiert "_s + m;
        QTest::newRow("additional game, group")
            << 1 << true << u"Plauschrunde - Rangliste sortiert "_s + m;
        QTest::newRow("combined") << 2 << false << u"Kombinierte Rangliste sortiert "_s + m;
        QTest::newRow("combined, group") << 2 << true << u"Kombinierte Rangliste sortiert "_s + m;
    }

    void titles()
    {
        QFETCH(int, kind);
        QFETCH(bool, groupList);
        QFETCH(QString, subtitle);
        ListFixture f;
        f.t.open(f.event);
        // Category 0 lists all categories. The fixture writes no rows, so only the titles are
        // checked.
        f.report().PrepareRankList(0, kind, groupList);
        const Report::ReportDocument &doc = f.report().document();
        QCOMPARE(doc.title, u"Herbstlauf"_s);
        QCOMPARE(doc.element(u"Subtitle"_s)->text, subtitle);
        QCOMPARE(doc.element(u"Footer"_s)->text, u"Velunda 3.00 - https://www.velunda.ch"_s);
        QCOMPARE(doc.titleLines, (QStringList{u"Herbstlauf"_s, subtitle}));
        // No participant was added, so the dataset stays empty.
        QVERIFY(doc.data.rows.isEmpty());
    }

    void valueColumns_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("pointsFirst");
        // Only "Punkte/Zeit" and "Nach Punkten" put points first; every other method, including an
        // unknown string, puts time first.
        QTest::newRow("Punkte/Zeit") << u"Punkte/Zeit"_s << true;
        QTest::newRow("Nach Punkten") << u"Nach Punkten"_s << true;
        QTest::newRow("Zeit/Punkte") << u"Zeit/Punkte"_s << false;
        QTest::newRow("Nach Zeit") << u"Nach Zeit"_s << false;
        QTest::newRow("other") << u"Irgendwie"_s << false;
    }

    void valueColumns()
    {
        QFETCH(QString, method);
        QFETCH(bool, pointsFirst);
        ListFixture f(method);
        f.t.open(f.event);
        f.report().PrepareRankList(0, 0, false);
        const Report::ReportDocument &doc = f.report().document();
        QCOMPARE(doc.element(u"ValueHeading"_s)->text,
                 pointsFirst ? u"Punkte / Zeit"_s : u"Zeit / Punkte"_s);
        // The two value fields swap their left positions (174.6 and 185.7) rather than their
        // widths, and export columns 7 and 8 swap in the same way.
        QCOMPARE(doc.element(u"Punkte"_s)->left, pointsFirst ? 174.6 : 185.7);
        QCOMPARE(doc.element(u"Zeit"_s)->left, pointsFirst ? 185.7 : 174.6);
        QCOMPARE(doc.exportColumns.at(7).field, pointsFirst ? u"Punkte"_s : u"Zeit"_s);
        QCOMPARE(doc.exportColumns.at(8).field, pointsFirst ? u"Zeit"_s : u"Punkte"_s);
    }

    void rowsPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("category"); // 0 all, 1 Senioren, 2 Junioren
        QTest::addColumn<QStringList>("names");
        // Equal ranks keep the order in which the table was filled: Gleich before Erst.
        QTest::newRow("main game, all")
            << 0 << 0 << QStringList{u"Gleich"_s, u"Erst"_s, u"Jung"_s, u"NurHaupt"_s};
        QTest::newRow("main game, Senioren")
            << 0 << 1 << QStringList{u"Gleich"_s, u"Erst"_s, u"NurHaupt"_s};
        QTest::newRow("main game, Junioren") << 0 << 2 << QStringList{u"Jung"_s};
        QTest::newRow("additional game")
            << 1 << 0 << QStringList{u"Gleich"_s, u"Erst"_s, u"Jung"_s, u"NurZusatz"_s};
        QTest::newRow("combined") << 2 << 0 << QStringList{u"Gleich"_s, u"Erst"_s, u"Jung"_s};
    }

    void rowsPerKind()
    {
        QFETCH(int, kind);
        QFETCH(int, category);
        QFETCH(QStringList, names);
        ListFixture f;
        // In this list Abgeschlossen and ZusatzAbgeschlossen are set and both "Berechnet" flags
        // are clear, which lets the row appear in every kind of list.
        const QList<bool> all{true, false, true, false};
        // RangBerechnet is clear but ZusatzRangBerechnet is set, so this row appears only in the
        // main game list.
        f.listed(u"NurHaupt"_s, f.katA, 4, 5, 5, {true, false, true, true});
        f.listed(u"Gleich"_s, f.katA, 1, 20, 30, all);
        f.listed(u"Erst"_s, f.katA, 1, 20, 30, all);
        f.listed(u"Jung"_s, f.katB, 3, 10, 10, all);
        // RangBerechnet is set, so this row appears only in the additional game list; the combined
        // list drops both it and NurHaupt.
        f.listed(u"NurZusatz"_s, f.katA, 5, 1, 1, {true, true, true, false});
        // Not finished: it is absent from every list, even though its points are the highest.
        f.listed(u"Offen"_s, f.katA, 999, 50, 50, {false, false, false, false});
        f.listed(u"Übergangen"_s, f.katA, 0, 40, 40, all); // empty rank
        f.listed(u"Unfertig"_s, f.katB, 2, 30, 30, {false, false, false, false});
        f.rankRow(4711, f.katA, 1, 99, 99); // no entry in the event
        f.t.open(f.event);
        // Maps the data row's category code to the fixture's numbers, so 1 becomes katA, 2 becomes
        // katB and 0 stays 0 for all categories.
        const int katNr = category == 1 ? f.katA : category == 2 ? f.katB : 0;
        f.report().PrepareRankList(katNr, kind, false);
        QStringList got;
        // CalcFullName is "<surname> Vorname", and its first word is the name given to listed.
        for (const QString &full : f.column(u"CalcFullName"_s))
            got << full.section(u' ', 0, 0);
        QCOMPARE(got, names);
        // The current row starts at 0, the point from which MarkListedPrinted marks.
        QCOMPARE(f.report().currentRow(), 0);
    }

    // 999 stands for "not finished", yet in a long field finished participants reach it and
    // go beyond: they stay on the list, the unfinished do not.
    void ranksFrom999_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("main game")
            << 0 << QStringList{u"Vor"_s, u"Neunneun"_s, u"Tausend"_s, u"MitgliedFertig"_s};
        QTest::newRow("additional game")
            << 1 << QStringList{u"Vor"_s, u"Neunneun"_s, u"Tausend"_s, u"MitgliedFertig"_s};
        QTest::newRow("combined") << 2
                                  << QStringList{u"Vor"_s, u"Neunneun"_s, u"Tausend"_s,
                                                 u"MitgliedFertig"_s};
    }

    void ranksFrom999()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, names);
        ListFixture f;
        const QList<bool> all{true, false, true, false};
        // The ranks step across 999 (998, 999, 1000) among finished rows, so the cut has to follow
        // the finished flag and not the value 999.
        f.listed(u"Vor"_s, f.katA, 998, 5, 5, all);
        f.listed(u"Neunneun"_s, f.katA, 999, 4, 4, all);
        f.listed(u"Offen"_s, f.katA, 999, 9, 9, {false, false, false, false});
        f.listed(u"Tausend"_s, f.katA, 1000, 3, 3, all);
        // Members' own entries are stored finished; their groups decide.
        for (const bool groupFinished : {true, false}) {
            // One group is finished and one is not. Each gets one member whose own rank row is
            // 1001 or 999, so only the group's state separates them.
            const int g = f.t.addGroup(groupFinished ? u"G1"_s : u"G2"_s, f.katA);
            f.t.addEntry(f.event, g, 0, true, 0, groupFinished, groupFinished);
            const int m = f.t.addTeam(groupFinished ? u"MitgliedFertig"_s : u"MitgliedOffen"_s,
                                      u"Vorname"_s, f.katA);
            f.t.addEntry(f.event, m, 0, false, g, true, true);
            f.rankRow(m, f.katA, groupFinished ? 1001 : 999, 1, 1);
        }
        f.t.open(f.event);
        // All three kinds are expected to give the same four names.
        f.report().PrepareRankList(0, kind, false);
        QStringList got;
        for (const QString &full : f.column(u"CalcFullName"_s))
            got << full.section(u' ', 0, 0);
        QCOMPARE(got, names);
    }

    void rowFields()
    {
        ListFixture f;
        // Category B, rank 2 and start number 17 differ from the defaults, so each field can be
        // traced to its source.
        const int nr =
            f.listed(u"Muster"_s, f.katB, 2, 12.5, 61.25, {true, false, true, false}, 17);
        f.t.open(f.event);
        f.report().PrepareRankList(0, 0, false);
        const Report::ReportDocument &doc = f.report().document();
        QCOMPARE(doc.data.rows.size(), 1);
        QCOMPARE(doc.data.value(0, u"Rang"_s).toInt(), 2);
        QCOMPARE(doc.data.value(0, u"TeamNr"_s).toInt(), nr);
        QCOMPARE(doc.data.value(0, u"StartNr"_s).toInt(), 17);
        QCOMPARE(doc.data.value(0, u"CalcFullName"_s).toString(), u"Muster Vorname"_s);
        // listed passes no club or breed, so these values come from what addTeam stores.
        QCOMPARE(doc.data.value(0, u"CalcVerein"_s).toString(), u"HC Test"_s);
        QCOMPARE(doc.data.value(0, u"CalcHund"_s).toString(), u"Musters Hund"_s);
        QCOMPARE(doc.data.value(0, u"CalcRasse"_s).toString(), u"Mischling"_s);
        QCOMPARE(doc.data.value(0, u"CalcKategorie"_s).toString(), u"Junioren"_s);
        Render::ReportRenderer renderer(doc);
        const Report::Element *points = doc.element(u"Punkte"_s);
        const Report::Element *time = doc.element(u"Zeit"_s);
        // elementText formats with two decimals and the German comma set in initTestCase: 12.5
        // becomes "12,50" and 61.25 becomes "61,25".
        QCOMPARE(renderer.elementText(*points, 0), u"12,50"_s);
        QCOMPARE(renderer.elementText(*time, 0), u"61,25"_s);
    }

    void marking()
    {
        ListFixture f;
        const QList<bool> all{true, false, true, false};
        const int a = f.listed(u"A"_s, f.katA, 1, 3, 3, all);
        const int b = f.listed(u"B"_s, f.katA, 2, 2, 2, all);
        const int other = f.listed(u"C"_s, f.katB, 1, 1, 1, all);
        const int g = f.t.addGroup(u"Gruppe"_s, f.katA);
        const int member = f.t.addTeam(u"Mitglied"_s, u"Mia"_s, f.katA);
        // The group is entered in the event with its member attached, and only the group gets a
        // rank row.
        f.t.addEntry(f.event, g, 5, true, 0, true, true);
        f.t.addEntry(f.event, member, 0, false, g, true, true);
        f.rankRow(g, f.katA, 3, 1, 1);
        f.t.open(f.event);
        // Combined group list for category A: a, b and the group are listed, while C (category B)
        // and the member are not, which gives 3 rows.
        f.report().PrepareRankList(f.katA, 2, true);
        QCOMPARE(f.report().document().data.rows.size(), 3);
        // Marks from the current row to the end, which moves the current row past the last of the
        // 3 rows.
        f.report().MarkListedPrinted(false);
        QCOMPARE(f.report().currentRow(), 3);
        // One flag per mark, also after a combined list; the group's members stay unmarked.
        for (int nr : {a, b, g}) {
            // Even after a combined list, MarkListedPrinted(false) sets only RangBerechnet.
            QVERIFY(f.flag(nr, "RangBerechnet"));
            QVERIFY(!f.flag(nr, "ZusatzRangBerechnet"));
        }
        QVERIFY(!f.flag(other, "RangBerechnet"));
        QVERIFY(!f.flag(member, "RangBerechnet"));

        // From the current row on: at the end, nothing more is marked.
        f.report().MarkListedPrinted(true);
        QVERIFY(!f.flag(a, "ZusatzRangBerechnet"));
        // Marks a single entry by team number: true sets ZusatzRangBerechnet only, on a team that
        // was not in the list.
        f.report().MarkEntryPrinted(other, true);
        QVERIFY(f.flag(other, "ZusatzRangBerechnet"));
        QVERIFY(!f.flag(other, "RangBerechnet"));
        f.report().MarkEntryPrinted(4711, false); // no such entry
        // Marking a team with no entry adds no entry for it.
        QCOMPARE(f.t.count(u"SELECT count(*) FROM TeamsProAnlass WHERE TeamNr = 4711"_s), 0);
    }

    void emptyListStillRenders()
    {
        ListFixture f;
        f.t.open(f.event);
        f.report().PrepareRankList(0, 0, false);
        Render::ReportRenderer renderer(f.report().document());
        // With no rows the renderer still makes one page, holding only the title and page footer
        // bands.
        QCOMPARE(renderer.pageCount(), 1);
        QList<Report::BandKind> kinds;
        for (const auto &placed : renderer.bandsOnPage(0))
            kinds << renderer.document().bands.at(placed.band).kind;
        QCOMPARE(kinds,
                 (QList<Report::BandKind>{Report::BandKind::Title, Report::BandKind::PageFooter}));
    }

    // The layout of a long list; also written to the temporary directory for a look at it.
    void longListPages()
    {
        ListFixture f(u"Zeit/Punkte"_s);
        // 60 rows alternate between the categories. Rank i has 100 - i points and 30 + i·0.5 time,
        // so participant 4 has 96 points and time 32.
        for (int i = 1; i <= 60; ++i)
            f.listed(u"Teilnehmer%1"_s.arg(i), i % 2 ? f.katA : f.katB, i, 100 - i, 30 + i * 0.5);
        f.t.open(f.event);
        f.report().PrepareRankList(0, 0, false);
        Render::ReportRenderer renderer(f.report().document());
        // 60 detail rows need exactly two pages.
        QCOMPARE(renderer.pageCount(), 2);
        int details = 0;
        for (int page = 0; page < renderer.pageCount(); ++page) {
            int titles = 0;
            int footers = 0;
            double bottom = 0;
            for (const auto &placed : renderer.bandsOnPage(page)) {
                const Report::Band &band = renderer.document().bands.at(placed.band);
                titles += band.kind == Report::BandKind::Title;
                footers += band.kind == Report::BandKind::PageFooter;
                if (band.kind == Report::BandKind::Detail) {
                    ++details;
                    bottom = qMax(bottom, placed.top + band.height);
                }
            }
            // The title band appears on the first page only, and a page footer on every page.
            QCOMPARE(titles, page == 0 ? 1 : 0);
            QCOMPARE(footers, 1);
            // The 1e-9 allows for rounding in the summed band positions.
            QVERIFY(bottom <= 297.0 - 10.0 - 6.6 + 1e-9); // no row runs into the footer
        }
        QCOMPARE(details, 60);
        const QString pdf = QDir::temp().filePath(u"velunda-ranklist-60.pdf"_s);
        // A file left over from an earlier run is removed, so the size check can only pass for a
        // freshly written file.
        QFile::remove(pdf);
        // As the preview saves it.
        QCOMPARE(Render::ReportExport::exportDocument(renderer, pdf, Render::ExportFormat::Pdf),
                 QStringList{pdf});
        // The export returns the list of files written; one file of more than 1000 bytes shows
        // that the pages were actually drawn.
        QVERIFY(QFile(pdf).size() > 1000);
    }
};

QTEST_MAIN(TestRankListReport)
#include "tst_ranklistreport.moc"
