/*
 * Tests EventEditor, which checks and stores an event (Anlass) together with its post selection.
 * Each test builds a fresh TestDatabase, constructs the editor on its competition and calls
 * FormShow to get the initial EventInput. It then passes a changed EventInput to SaveBtnClick,
 * which returns whether the event was stored. Messages and yes/no questions are collected by t.ui
 * and compared as exact text. The stored rows are then read back through t.data. dialogMode is set
 * before FormShow: 'E' loads the open event, while 'N' and the default both create a new one.
 */
#include "data/DataLibrary.h"
#include "event/EventEditor.h"
#include "session/Competition.h"
#include "support/TestDatabase.h"

#include <QTest>

namespace {

// Expected when the name is blank (whitespace only counts as blank) or no ranking method is given;
// this check runs before any team-count check.
const QString NameOrMethod =
    QStringLiteral("Geben Sie bitte einen Namen und/oder eine Rangberechnung ein.");
// Expected when automatic ranking is on but the team count is empty, blank, or parses to zero ("0"
// and "00" both do).
const QString TeamCountMissing =
    QStringLiteral("Sie lassen die Ränge nach einer bestimmten Anzahl Teams automatisch berechnen. "
                   "Geben Sie deshalb bitte auch die Anzahl Teams an.");
// The yes/no question SaveBtnClick asks when a new event is saved with clearStartNumbers set.
const QString ClearQuestion = QStringLiteral(
    "Wollen Sie wirklich die Startnummer der Teams dieses Anlasses auf Null setzen?");

// A minimal input that passes every check: a name, a method that uses both sort directions, and
// both directions chosen (non-zero). Each test changes only the field it is about.
EventInput valid()
{
    EventInput in;
    in.AnlassBez = QStringLiteral("Sommerplausch");
    in.Rangberechnung = QStringLiteral("Punkte/Zeit");
    in.PunkteSort = 1;
    in.ZeitSort = 2;
    return in;
}

} // namespace

class TestEventEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("autoRank");
        QTest::addColumn<QString>("teams");
        QTest::addColumn<QString>("message"); // empty: saved

        // The count must parse as an integer from 0 to 32767. Text is refused even when automatic
        // ranking is off, so the format is checked regardless of that flag.
        const QString countRefused =
            QStringLiteral("Geben Sie bitte bei \"Nach Anzahl abgeschlossenen Teams:\" eine ganze "
                           "Zahl von 0 bis 32767 ein.");
        QTest::newRow("blank name") << "   "
                                    << "Nach Zeit" << false << "" << NameOrMethod;
        QTest::newRow("no method") << "Plausch"
                                   << "" << false << "" << NameOrMethod;
        // The name check comes before the number of teams.
        QTest::newRow("blank name and count") << ""
                                              << "Nach Zeit" << true << "" << NameOrMethod;
        // A count of a single space is treated like an empty count, not as text.
        QTest::newRow("auto, empty count") << "Plausch"
                                           << "Nach Zeit" << true << " " << TeamCountMissing;
        QTest::newRow("auto, zero") << "Plausch"
                                    << "Nach Zeit" << true << "0" << TeamCountMissing;
        QTest::newRow("auto, 00") << "Plausch"
                                  << "Nach Zeit" << true << "00" << TeamCountMissing;
        QTest::newRow("auto, one") << "Plausch"
                                   << "Nach Zeit" << true << "1"
                                   << "";
        // With automatic ranking off, a zero count is accepted and stored as 0.
        QTest::newRow("not auto, zero kept") << "Plausch"
                                             << "Nach Zeit" << false << "0"
                                             << "";
        QTest::newRow("not auto, any count kept") << "Plausch"
                                                  << "Nach Zeit" << false << "12"
                                                  << "";
        QTest::newRow("text") << "Plausch"
                              << "Nach Zeit" << true << "zwölf" << countRefused;
        QTest::newRow("text when not auto") << "Plausch"
                                            << "Nach Zeit" << false << "x" << countRefused;
        QTest::newRow("beyond the column") << "Plausch"
                                           << "Nach Zeit" << true << "70000" << countRefused;
        QTest::newRow("negative") << "Plausch"
                                  << "Nach Zeit" << true << "-3" << countRefused;
    }

    // Each row checks four things together: the result of SaveBtnClick, the exact message list
    // (empty on success, exactly one message on failure), whether one Anlass row now exists, and
    // on success the stored count. For example, "12" is stored as 12 and "0" as 0.
    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, method);
        QFETCH(bool, autoRank);
        QFETCH(QString, teams);
        QFETCH(QString, message);
        TestDatabase t;
        EventEditor editor(*t.competition);
        editor.FormShow();
        EventInput in = valid();
        in.AnlassBez = name;
        in.Rangberechnung = method;
        in.AutoRangBerechnung = autoRank;
        in.RangBerNachTeams = teams;
        // Keeps the start-number question out of ui.texts, which would otherwise break the exact
        // comparison with a single message.
        in.clearStartNumbers = false;
        QCOMPARE(editor.SaveBtnClick(in), message.isEmpty());
        QCOMPARE(t.ui.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The fresh database has no event, so 1 means this save inserted exactly one row and 0
        // means a refused save wrote nothing.
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Anlass")), message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QCOMPARE(t.data.ReadEvent(t.competition->CurrentAnlassNr())->RangBerNachTeams,
                     teams.toInt());
    }

    // A sort direction of 0 means none was chosen. The method decides which directions are
    // required: "Punkte/Zeit" and "Zeit/Punkte" need both, "Nach Zeit" needs only time, and "Nach
    // Punkten" needs only points.
    void sortDirectionsTheMethodUsesMustBeChosen_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("punkteSort");
        QTest::addColumn<int>("zeitSort");
        QTest::addColumn<QString>("missing"); // empty: saved

        QTest::newRow("both chosen") << "Punkte/Zeit" << 1 << 2 << "";
        // When both directions are missing, one message names both, joined by "und".
        QTest::newRow("none chosen")
            << "Zeit/Punkte" << 0 << 0 << "\"Punktesortierung\" und \"Zeitsortierung\"";
        QTest::newRow("points missing") << "Punkte/Zeit" << 0 << 2 << "\"Punktesortierung\"";
        QTest::newRow("time missing") << "Punkte/Zeit" << 1 << 0 << "\"Zeitsortierung\"";
        QTest::newRow("by time, points unused") << "Nach Zeit" << 0 << 1 << "";
        QTest::newRow("by points, time unused") << "Nach Punkten" << 2 << 0 << "";
        QTest::newRow("by points, none") << "Nach Punkten" << 0 << 0 << "\"Punktesortierung\"";
    }

    void sortDirectionsTheMethodUsesMustBeChosen()
    {
        QFETCH(QString, method);
        QFETCH(int, punkteSort);
        QFETCH(int, zeitSort);
        QFETCH(QString, missing);
        TestDatabase t;
        EventEditor editor(*t.competition);
        editor.FormShow();
        EventInput in = valid();
        in.Rangberechnung = method;
        in.PunkteSort = punkteSort;
        in.ZeitSort = zeitSort;
        QCOMPARE(editor.SaveBtnClick(in), missing.isEmpty());
        // The expected text is built from the shared template with the missing names put in. For
        // example, "time missing" gives ...bei "Zeitsortierung" "Absteigend"...
        QCOMPARE(t.ui.texts(),
                 missing.isEmpty()
                     ? QStringList()
                     : QStringList{QStringLiteral("Wählen Sie bitte bei %1 \"Absteigend\" oder "
                                                  "\"Aufsteigend\".")
                                       .arg(missing)});
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Anlass")), missing.isEmpty() ? 1 : 0);
    }

    // Both predicates are static. With no method chosen, both sort fields stay enabled.
    void sortEnabling_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("points");
        QTest::addColumn<bool>("time");
        QTest::newRow("none") << "" << true << true;
        QTest::newRow("points") << "Nach Punkten" << true << false;
        QTest::newRow("time") << "Nach Zeit" << false << true;
        QTest::newRow("points/time") << "Punkte/Zeit" << true << true;
        QTest::newRow("time/points") << "Zeit/Punkte" << true << true;
    }

    void sortEnabling()
    {
        QFETCH(QString, method);
        QFETCH(bool, points);
        QFETCH(bool, time);
        QCOMPARE(EventEditor::pointsSortEnabled(method), points);
        QCOMPARE(EventEditor::timeSortEnabled(method), time);
    }

    // In create mode, FormShow presets clearStartNumbers to true and lists every post, with
    // checked taken from its current Aktiv flag. Saving writes the event and writes the selection
    // back into Posten.Aktiv.
    void createStoresTheEventAndThePostSelection()
    {
        TestDatabase t;
        const int slalom = t.addPost(QStringLiteral("Slalom"), 1, true);
        const int tunnel = t.addPost(QStringLiteral("Tunnel"), 1, false);
        const int wippe = t.addPost(QStringLiteral("Wippe"), 1, true);
        EventEditor editor(*t.competition);
        editor.dialogMode = QLatin1Char('N');
        EventInput in = editor.FormShow();
        QVERIFY(in.clearStartNumbers);
        QCOMPARE(in.posts.size(), 3);
        QCOMPARE(in.posts.at(0).PostenBez, QStringLiteral("Slalom"));
        QVERIFY(in.posts.at(0).checked);
        QVERIFY(!in.posts.at(1).checked);

        // The offered post list is kept from FormShow, while valid() replaces the other fields.
        const EventInput defaults = in;
        in = valid();
        in.posts = defaults.posts;
        in.posts[0].checked = false;
        in.posts[1].checked = true;
        in.AutoRangBerechnung = true;
        in.RangBerNachTeams = QStringLiteral("4");
        in.Zusatzspiel = false;
        in.ZusatzspielName = QStringLiteral("bleibt"); // disabled, yet kept
        in.clearStartNumbers = true;
        // The post is deleted after the form was shown, while it is still listed in in.posts; the
        // final count shows the save does not bring it back.
        t.db().exec(QStringLiteral("DELETE FROM Posten WHERE PostenNr = %1").arg(wippe));
        // ui.answers are consumed in order by the yes/no prompts. Declining the clear still lets
        // SaveBtnClick return true.
        t.ui.answers = {false}; // No to the start-number question still saves
        QVERIFY(editor.SaveBtnClick(in));
        QCOMPARE(t.ui.texts(QStringLiteral("yesno")), QStringList{ClearQuestion});

        // A successful save in create mode makes the new event the current one.
        const int n = t.competition->CurrentAnlassNr();
        QVERIFY(n > 0);
        const EventRow row = *t.data.ReadEvent(n);
        QCOMPARE(row.AnlassBez, QStringLiteral("Sommerplausch"));
        QCOMPARE(row.Rangberechnung, QStringLiteral("Punkte/Zeit"));
        QCOMPARE(row.PunkteSort, 1);
        QCOMPARE(row.ZeitSort, 2);
        QVERIFY(row.AutoRangBerechnung);
        QCOMPARE(row.RangBerNachTeams, 4);
        QCOMPARE(row.ZusatzspielName, QStringLiteral("bleibt"));
        // The competition's layout follows the AutoRangBerechnung flag of the saved event.
        QVERIFY(t.competition->autoRankLayout());
        QVERIFY(!t.data.ReadPost(slalom)->Aktiv);
        QVERIFY(t.data.ReadPost(tunnel)->Aktiv);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Posten")),
                 2); // the deleted post stays gone
    }

    // Even with the question answered Yes, the old event's entry and the team's own number keep 5,
    // because the clear reaches only the newly created event.
    void startNumberOptionClearsTheNewEventOnly()
    {
        TestDatabase t;
        const int kat = t.addCategory(QStringLiteral("Senioren"));
        const int old = t.addEvent(QStringLiteral("Alt"));
        const int team = t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), kat, false, 5);
        t.addEntry(old, team, 5);
        t.open(old);
        EventEditor editor(*t.competition);
        editor.FormShow();
        EventInput in = valid();
        in.clearStartNumbers = true;
        t.ui.answers = {true};
        QVERIFY(editor.SaveBtnClick(in));
        QVERIFY(t.competition->CurrentAnlassNr() != old);
        // The new event has no entries, so nothing elsewhere loses its number.
        QCOMPARE(t.data.ReadTeam(team)->StartNr, 5);
        QCOMPARE(t.data.ReadEntry(old, team)->StartNr, 5);
    }

    // In edit mode, FormShow fills the input from the open event, presets clearStartNumbers to
    // false and offers no posts. Saving updates that row in place instead of adding one.
    void editChangesTheOpenEventButNoPost()
    {
        TestDatabase t;
        const int post = t.addPost(QStringLiteral("Slalom"), 1, false);
        const int n = t.addEvent(QStringLiteral("Frühling"), QStringLiteral("Nach Zeit"), 2, 1,
                                 true, 3, true, QStringLiteral("Plausch"));
        // A second event makes sure the update reaches only the open event; the Anlass count stays
        // at 2.
        t.addEvent(QStringLiteral("Anderer"));
        t.open(n);
        EventEditor editor(*t.competition);
        editor.dialogMode = QLatin1Char('E');
        EventInput in = editor.FormShow();
        QCOMPARE(in.AnlassBez, QStringLiteral("Frühling"));
        QCOMPARE(in.Rangberechnung, QStringLiteral("Nach Zeit"));
        QCOMPARE(in.PunkteSort, 2);
        QCOMPARE(in.RangBerNachTeams, QStringLiteral("3"));
        QCOMPARE(in.ZusatzspielName, QStringLiteral("Plausch"));
        QVERIFY(!in.clearStartNumbers);
        QVERIFY(in.posts.isEmpty());

        in.AnlassBez = QStringLiteral("Sommer");
        in.AutoRangBerechnung = false;
        // Posts handed in while editing are not written: Slalom stays inactive.
        in.posts = {PostChoice{post, QStringLiteral("Slalom"), true}};
        in.clearStartNumbers = true; // not offered when editing: no question
        QVERIFY(editor.SaveBtnClick(in));
        QVERIFY(t.ui.texts().isEmpty());
        QCOMPARE(t.competition->CurrentAnlassNr(), n);
        QCOMPARE(t.count(QStringLiteral("SELECT count(*) FROM Anlass")), 2);
        const EventRow row = *t.data.ReadEvent(n);
        QCOMPARE(row.AnlassBez, QStringLiteral("Sommer"));
        QCOMPARE(row.PunkteSort, 2); // disabled by "Nach Zeit", kept
        // The stored team count survives turning automatic ranking off.
        QCOMPARE(row.RangBerNachTeams, 3);
        QVERIFY(!row.AutoRangBerechnung);
        QVERIFY(!t.competition->autoRankLayout());
        QVERIFY(!t.data.ReadPost(post)->Aktiv);
    }
};

// No widgets are created, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestEventEditor)
#include "tst_eventeditor.moc"
