/*
 * Tests TeamEditor, which validates and saves a TeamInput as a new or existing team row. The
 * caller sets kind ('T' team, 'G' group), mode ('M' for an existing TeamNr) and TeamNr, then calls
 * PrepareRecord before Save. Save returns Saved, Refused or Entered, the last in entry mode, where
 * the team is also entered into the open event. The tests check what reaches the Team and
 * TeamsProAnlass tables, the messages shown through the ui stub, and the proposed start numbers.
 */
#include "engine/Statement.h"
#include "participants/TeamEditor.h"
#include "support/TestDatabase.h"

#include <QTest>

namespace {

// An event with two entries (start numbers 3 and 7) and one active post, a second event in
// which the first team is entered too, and a group.
struct Fixture
{
    TestDatabase t;
    // Category number every fixture team and every input uses.
    int kat = 0;
    int event = 0;
    int other = 0;
    int anna = 0;
    int ben = 0;
    int group = 0;

    // addGame is passed through to the open event and decides whether it has an additional game.
    explicit Fixture(bool addGame = false)
    {
        kat = t.addCategory(QStringLiteral("Senioren"));
        t.addPost(QStringLiteral("Slalom"));
        // Event under test, with one post added beforehand.
        event = t.addEvent(QStringLiteral("Herbst"), QStringLiteral("Punkte/Zeit"), 1, 2, false, 0,
                           addGame);
        other = t.addEvent(QStringLiteral("Frühling"));
        anna = t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), kat, true, 3);
        ben = t.addTeam(QStringLiteral("Beispiel"), QStringLiteral("Ben"), kat, false, 7);
        group = t.addGroup(QStringLiteral("Wirbelwinde"), kat, false, 0);
        t.addEntry(event, anna, 3);
        t.addEntry(event, ben, 7);
        t.addEntry(other, anna, 12);
        t.open(event);
    }

    // Input with every field a team needs; callers blank single fields from here. StartNr is left
    // as TeamInput's default.
    TeamInput team(const QString &name) const
    {
        TeamInput in;
        in.Name = name;
        in.Vorname = QStringLiteral("Vera");
        in.Hund = QStringLiteral("Bello");
        in.Rasse = QStringLiteral("Pudel");
        in.Verein = QStringLiteral("HC Thun");
        in.KatNr = kat;
        return in;
    }

    // Dereferences the optional, so the team must exist.
    TeamRow row(int teamNr) { return *t.data.ReadTeam(teamNr); }
};

} // namespace

class TestTeamEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per field left blank. The club is never required, the team-only fields count only
    // for kind 'T', and a missing category refuses both kinds.
    void validationFollowsTheKind_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("blank"); // the field left empty
        QTest::addColumn<bool>("valid");
        const QChar team = QLatin1Char('T');
        const QChar group = QLatin1Char('G');
        QTest::newRow("team complete") << team << QString() << true;
        QTest::newRow("team without club") << team << QStringLiteral("Verein") << true;
        QTest::newRow("team without first name") << team << QStringLiteral("Vorname") << false;
        QTest::newRow("team without dog") << team << QStringLiteral("Hund") << false;
        QTest::newRow("team without breed") << team << QStringLiteral("Rasse") << false;
        QTest::newRow("team without category") << team << QStringLiteral("KatNr") << false;
        QTest::newRow("group without team fields") << group << QStringLiteral("Vorname") << true;
        QTest::newRow("group without category") << group << QStringLiteral("KatNr") << false;
    }

    void validationFollowsTheKind()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, blank);
        QFETCH(bool, valid);
        Fixture f;
        TeamEditor editor(*f.t.competition);
        editor.kind = kind;
        // No mode or TeamNr is set, so Save inserts a new row and the team count rises by one.
        editor.PrepareRecord();
        TeamInput in = f.team(QStringLiteral("Neu"));
        // A group input never carries first name, dog or breed, so the group rows also prove those
        // are not required.
        if (kind == QLatin1Char('G'))
            in.Vorname = in.Hund = in.Rasse = QString();
        if (blank == QLatin1String("Verein"))
            in.Verein.clear();
        else if (blank == QLatin1String("Vorname"))
            in.Vorname.clear();
        else if (blank == QLatin1String("Hund"))
            in.Hund.clear();
        else if (blank == QLatin1String("Rasse"))
            in.Rasse.clear();
        else if (blank == QLatin1String("KatNr"))
            in.KatNr = 0;
        const qint64 before = f.t.count(QStringLiteral("SELECT count(*) FROM Team"));
        const TeamEditor::SaveResult result = editor.Save(in);
        QCOMPARE(result == TeamEditor::SaveResult::Saved, valid);
        // A refused save must insert nothing.
        QCOMPARE(f.t.count(QStringLiteral("SELECT count(*) FROM Team")), before + (valid ? 1 : 0));
        // Exactly one information message on refusal, none on success.
        QCOMPARE(f.t.ui.texts(QStringLiteral("information")),
                 valid ? QStringList()
                       : QStringList{QStringLiteral("Füllen Sie bitte alle Felder aus.")});
    }

    // A name of only blanks is stored as "0", and Save writes that back into the caller's input.
    void aBlankNameIsSavedAsZeroAndAnUnknownCategoryIsNone()
    {
        Fixture f;
        TeamEditor editor(*f.t.competition);
        editor.PrepareRecord();
        TeamInput in = f.team(QStringLiteral("   "));
        QCOMPARE(editor.Save(in), TeamEditor::SaveResult::Saved);
        QCOMPARE(in.Name, QStringLiteral("0"));
        QCOMPARE(f.row(editor.TeamNr).Name, QStringLiteral("0"));

        // A category number that no longer exists is not "shown".
        editor.PrepareRecord();
        in = f.team(QStringLiteral("Weg"));
        // An unknown category number counts as blank, so ValidateInput fails.
        in.KatNr = 999;
        QVERIFY(!editor.ValidateInput(in));
    }

    // A group edited in the team layout must fill the team fields. Once saved, its Typ stays 2.
    void aGroupEditedInTheTeamLayoutNeedsTheTeamFields()
    {
        Fixture f;
        TeamEditor editor(*f.t.competition);
        editor.kind = QLatin1Char('T');
        editor.mode = QLatin1Char('M');
        editor.TeamNr = f.group;
        editor.PrepareRecord();
        TeamInput in = f.team(QStringLiteral("Sturmwinde"));
        in.Vorname.clear();
        // Refused; the stored name must still be the old one.
        QCOMPARE(editor.Save(in), TeamEditor::SaveResult::Refused);
        QCOMPARE(f.row(f.group).Name, QStringLiteral("Wirbelwinde"));
        in.Vorname = QStringLiteral("x");
        QCOMPARE(editor.Save(in), TeamEditor::SaveResult::Saved);
        const TeamRow saved = f.row(f.group);
        QCOMPARE(saved.Name, QStringLiteral("Sturmwinde"));
        QCOMPARE(saved.Typ, 2); // editing never changes the kind
    }

    // Empty means 0. A leading blank is accepted, and values up to 2147483647 are stored. A sign,
    // decimal comma, letters or overflow beyond 32 bits are refused, marked -1 here.
    void badStartNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored"); // -1: refused
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("999") << QStringLiteral("999") << 999;
        QTest::newRow("blanks around") << QStringLiteral(" 42") << 42;
        QTest::newRow("negative") << QStringLiteral("-1") << -1;
        QTest::newRow("letters") << QStringLiteral("1a") << -1;
        QTest::newRow("decimal") << QStringLiteral("1,5") << -1;
        QTest::newRow("four digits") << QStringLiteral("1000") << 1000;
        QTest::newRow("largest") << QStringLiteral("2147483647") << 2147483647;
        QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << -1;
        QTest::newRow("plus sign") << QStringLiteral("+5") << -1;
    }

    // Edits Ben, whose standing number is 7, so a refused save must leave 7.
    void badStartNumbersAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        Fixture f;
        TeamEditor editor(*f.t.competition);
        editor.mode = QLatin1Char('M');
        editor.TeamNr = f.ben;
        editor.PrepareRecord();
        TeamInput in = f.team(QStringLiteral("Beispiel"));
        in.StartNr = text;
        const TeamEditor::SaveResult result = editor.Save(in);
        if (stored < 0) {
            QCOMPARE(result, TeamEditor::SaveResult::Refused);
            QCOMPARE(f.t.ui.texts(QStringLiteral("information")),
                     QStringList{QStringLiteral(
                         "Die Startnummer muss eine ganze Zahl von 0 bis 2147483647 sein.")});
            QCOMPARE(f.row(f.ben).StartNr, 7);
        } else {
            QCOMPARE(result, TeamEditor::SaveResult::Saved);
            QCOMPARE(f.row(f.ben).StartNr, stored);
        }
    }

    // For a new group, PrepareRecord proposes Typ 2 and the next free number: highest entry 7 plus
    // 1 gives 8. Switching kind to 'T' proposes Typ 1 with TeamNr 0 again. In an event without
    // entries the proposal is 1.
    void newRecordsGetTheirKindAndTheNextStartNumber()
    {
        Fixture f;
        TeamEditor editor(*f.t.competition);
        editor.kind = QLatin1Char('G');
        editor.PrepareRecord();
        QCOMPARE(editor.record().Typ, 2);
        QCOMPARE(editor.record().StartNr, 8); // highest entry number 7
        TeamInput in = f.team(QStringLiteral("Sturm"));
        QCOMPARE(editor.Save(in), TeamEditor::SaveResult::Saved);
        QCOMPARE(f.row(editor.TeamNr).Typ, 2);
        // Proposed outside entry mode as well, where nothing is entered.
        QVERIFY(!f.t.data.ReadEntry(f.event, editor.TeamNr));

        editor.kind = QLatin1Char('T');
        editor.PrepareRecord();
        QCOMPARE(editor.record().Typ, 1);
        QCOMPARE(editor.record().TeamNr, 0);

        // An event without entries proposes 1.
        f.t.open(f.t.addEvent(QStringLiteral("Leer")));
        editor.PrepareRecord();
        QCOMPARE(editor.record().StartNr, 1);
    }

    // In entry mode each save returns Entered and enters the team with the proposed number 8, 9,
    // 10 in turn. It also creates one Parcours row per team, as the fixture has one post. Printing
    // happens only for the team saved with printOnSave set.
    void entryModeEntersEachTeamAndProposesTheNextNumber()
    {
        Fixture f;
        f.t.competition->setEntryMode(true);
        TeamEditor editor(*f.t.competition);
        editor.PrepareRecord();
        QVERIFY(editor.printOnSaveEnabled());
        QList<int> saved;
        for (int n : {8, 9, 10}) {
            QCOMPARE(editor.record().StartNr, n);
            TeamInput in = f.team(QStringLiteral("Team %1").arg(n));
            // Uses the editor's own proposal as the typed start number.
            in.StartNr = QString::number(editor.record().StartNr);
            in.printOnSave = n == 9;
            QCOMPARE(editor.Save(in), TeamEditor::SaveResult::Entered);
            saved << editor.TeamNr;
            QCOMPARE(editor.record().TeamNr, 0); // a fresh record is pending
        }
        for (int i = 0; i < saved.size(); ++i) {
            const std::optional<EntryRow> entry = f.t.data.ReadEntry(f.event, saved.at(i));
            QVERIFY(entry);
            QCOMPARE(entry->StartNr, 8 + i);
            QVERIFY(!entry->IsGroup);
            QCOMPARE(f.t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE TeamNr = %1")
                                   .arg(saved.at(i))),
                     qint64(1));
        }
        // Anna and Ben plus the three new teams.
        QCOMPARE(f.t.competition->participants().size(), 5);
        QCOMPARE(f.t.ui.printed.size(), 1); // only the team saved with print-on-save
    }

    // Outside entry mode, editing Anna's number writes 21 to her team row and to her entry in the
    // open event only. The other event keeps 12, no entry is added, and print-on-save is ignored.
    void editingOutsideEntryModeCopiesTheNumberIntoTheOpenEventOnly()
    {
        Fixture f;
        TeamEditor editor(*f.t.competition);
        QVERIFY(!editor.printOnSaveEnabled());
        editor.mode = QLatin1Char('M');
        editor.TeamNr = f.anna;
        editor.PrepareRecord();
        QCOMPARE(editor.record().Name, QStringLiteral("Muster"));
        TeamInput in = f.team(QStringLiteral("Muster"));
        in.StartNr = QStringLiteral("21");
        in.printOnSave = true; // not offered outside entry mode, so it does nothing
        QCOMPARE(editor.Save(in), TeamEditor::SaveResult::Saved);
        QCOMPARE(f.row(f.anna).StartNr, 21);
        QCOMPARE(f.t.data.ReadEntry(f.event, f.anna)->StartNr, 21);
        QCOMPARE(f.t.data.ReadEntry(f.other, f.anna)->StartNr, 12);
        QCOMPARE(f.row(f.anna).Typ, 1);
        QVERIFY(f.t.ui.printed.isEmpty());
        // Nothing entered or changed elsewhere.
        QCOMPARE(f.t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), qint64(3));
    }

    // stored is the Zusatzspiel value expected after saving with the box unchecked.
    void theAddGameBoxCountsOnlyWhenTheEventHasOne_data()
    {
        QTest::addColumn<bool>("eventAddGame");
        QTest::addColumn<bool>("stored");
        QTest::newRow("event with additional game") << true << false;
        QTest::newRow("event without, stored value stays") << false << true;
    }

    void theAddGameBoxCountsOnlyWhenTheEventHasOne()
    {
        QFETCH(bool, eventAddGame);
        QFETCH(bool, stored);
        // With an additional game, the unchecked box clears Anna's flag; without one, her stored
        // value is kept.
        Fixture f(eventAddGame);
        TeamEditor editor(*f.t.competition);
        QCOMPARE(editor.addGameEnabled(), eventAddGame);
        editor.mode = QLatin1Char('M');
        editor.TeamNr = f.anna; // plays the additional game
        editor.PrepareRecord();
        TeamInput in = f.team(QStringLiteral("Muster"));
        in.Zusatzspiel = false;
        QCOMPARE(editor.Save(in), TeamEditor::SaveResult::Saved);
        QCOMPARE(f.row(f.anna).Zusatzspiel, stored);
    }

    // Clubs Zug, Aarau, Zug and the group's empty club give one item each, sorted, with the empty
    // item first.
    void pickListsHoldEachValueOnceInOrder()
    {
        Fixture f;
        f.t.db().exec(
            QStringLiteral("UPDATE Team SET Verein = 'Zug' WHERE TeamNr = %1").arg(f.anna));
        f.t.db().exec(
            QStringLiteral("UPDATE Team SET Verein = 'Aarau' WHERE TeamNr = %1").arg(f.ben));
        f.t.addTeam(QStringLiteral("Dritt"), QStringLiteral("D"), f.kat);
        f.t.db().exec(QStringLiteral("UPDATE Team SET Verein = 'Zug' WHERE Name = 'Dritt'"));
        TeamEditor editor(*f.t.competition);
        const QStringList clubs = editor.ClubList();
        // The group has no club: an empty item, as the list of such teams shows it.
        QCOMPARE(clubs, (QStringList{QString(), QStringLiteral("Aarau"), QStringLiteral("Zug")}));
        QCOMPARE(editor.BreedList().size(), 2);
    }
};

// Runs without widgets; the editor is driven directly.
QTEST_GUILESS_MAIN(TestTeamEditor)
#include "tst_teameditor.moc"
