/*
 * Qt Test suite that drives the program's main window and its event dialogs against a test
 * database, checking labels, grid columns, actions, row colours, selection and dialog flows. Each
 * test seeds events, teams and entries through a Window's TestDatabase before calling create(),
 * because the forms are built from the data present at that moment. Modal dialogs are scripted
 * with onNextModal callbacks registered before the call that opens them. Messages shown to the
 * operator are read back from t.ui.texts(), and replies to questions are preset in t.ui.answers.
 */
#include "app/ui/MainForm.h"
#include "app/ui/OpenCompForm.h"
#include "app/ui/ParticipantModel.h"
#include "data/DataLibrary.h"
#include "event/ui/NewCompForm.h"
#include "results/FinishedStatus.h"
#include "session/Competition.h"
#include "session/ui/Forms.h"
#include "support/ModalDialogs.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// The main window with all dialogs over a test database, as the program creates them.
struct Window
{
    // Owns the database, the competition and the ui recorder that the forms are built on; declared
    // before forms so it outlives them.
    TestDatabase t;
    Forms forms;
    Window() = default;
    // Must run after all seeding, since the first event added becomes the one the window opens
    // with.
    void create() { forms.create(*t.competition, t.ui); }
    // Runs before the members are destroyed, so the forms are torn down while the database they
    // use still exists.
    ~Window() { forms.destroy(); }
    TMainForm *main() const { return forms.MainForm; }
    ParticipantGrid *grid() const { return forms.MainForm->grid(); }
};

// Sorting makes the result independent of the order in which rows were selected, so it can be
// compared with ascending lists such as {1, 2, 3}.
QList<int> selectedRows(QTableView *grid)
{
    QList<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Clicks the centre of the row's first cell in viewport coordinates; the grid must be shown and
// laid out, otherwise visualRect is empty.
void click(QTableView *grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks that labels, grid columns and menu actions switch when an event with automatic
    // ranking and an additional game replaces a plain one.
    void layoutFollowsTheEventsOptions()
    {
        Window w;
        // Arguments after the ranking method follow the same order as in silverRows: two numbers,
        // automatic ranking, the team count, the additional game and its name.
        const int plain =
            w.t.addEvent(QStringLiteral("Ohne"), QStringLiteral("Nach Punkten"), 1, 1);
        const int full = w.t.addEvent(QStringLiteral("Mit"), QStringLiteral("Nach Zeit"), 1, 2,
                                      true, 4, true, QStringLiteral("Plausch"));
        w.create();
        TMainForm *m = w.main();
        ParticipantGrid *g = w.grid();
        const auto label = [m](const char *name) {
            return m->findChild<QLabel *>(QLatin1String(name));
        };
        // Columns that belong only to the additional game, including the Dummy separator.
        const QList<int> addGameColumns{ParticipantModel::Dummy,
                                        ParticipantModel::CalcZusatz,
                                        ParticipantModel::CalcSumOfPointsAdd,
                                        ParticipantModel::CalcSumOfTimeAdd,
                                        ParticipantModel::CalcZusatzAbgeschlossen,
                                        ParticipantModel::CalcZusatzGedruckt};

        // The first event added is the one opened by create().
        QCOMPARE(w.t.competition->CurrentAnlassNr(), plain);
        QCOMPARE(label("lblName")->text(), QStringLiteral("Ohne"));
        QCOMPARE(label("lblRangberechnung")->text(), QStringLiteral("Nach Punkten (absteigend)"));
        QCOMPARE(label("lblAutoRangBer")->text(), QStringLiteral("Nein"));
        for (int column : addGameColumns)
            QVERIFY(g->isColumnHidden(column));
        QVERIFY(!g->isColumnHidden(ParticipantModel::Verein));
        // Kept to compare against the narrower width once the additional game's columns take room.
        const int nameWithout = g->columnWidth(ParticipantModel::CalcFullName);
        QVERIFY(nameWithout > g->columnWidth(ParticipantModel::Hund));
        QVERIFY(label("lblNachAnzahlTeamsCaption")->isHidden());
        QVERIFY(label("lblZusatzspielNameCaption")->isHidden());
        QVERIFY(m->lbxTeams()->isHidden());
        QVERIFY(m->lbxTeamsAdd()->isHidden());
        QVERIFY(!m->action(QStringLiteral("ResetItem"))->isEnabled());
        QVERIFY(!m->action(QStringLiteral("ResetAddItem"))->isVisible());
        QVERIFY(!m->action(QStringLiteral("AdditionalGameItem"))->isVisible());

        // Opening another event relayouts the existing window; no new forms are created.
        w.t.competition->OpenEvent(full);
        QCOMPARE(label("lblZusatzspiel")->text(), QStringLiteral("Ja"));
        QCOMPARE(label("lblZusatzspielName")->text(), QStringLiteral("Plausch"));
        QCOMPARE(label("lblRangBerNachTeams")->text(), QStringLiteral("4"));
        QVERIFY(!label("lblNachAnzahlTeamsCaption")->isHidden());
        QVERIFY(!label("lblZusatzspielNameCaption")->isHidden());
        for (int column : addGameColumns)
            QVERIFY(!g->isColumnHidden(column));
        QVERIFY(g->isColumnHidden(ParticipantModel::Verein));
        // Name and dog share less room with the additional game's columns.
        QVERIFY(g->columnWidth(ParticipantModel::CalcFullName) < nameWithout);
        QVERIFY(g->columnWidth(ParticipantModel::CalcFullName)
                > g->columnWidth(ParticipantModel::Hund));
        QVERIFY(!m->lbxTeams()->isHidden());
        QVERIFY(!m->lbxTeamsAdd()->isHidden());
        QVERIFY(m->action(QStringLiteral("ResetItem"))->isEnabled());
        QVERIFY(m->action(QStringLiteral("ResetAddItem"))->isVisible());
        QVERIFY(m->action(QStringLiteral("AdditionalGameItem"))->isVisible());

        // Only visible columns are collected; the single space between "Gedruckt" and "Zusatz" is
        // the Dummy separator's header.
        QStringList titles;
        for (int c = 0; c < ParticipantModel::ColumnCount; ++c) {
            if (!g->isColumnHidden(c))
                titles << g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        QCOMPARE(
            titles.join(QLatin1Char('|')),
            QStringLiteral("StartNr|Name|Hund|Rasse|Kategorie|Punkte|Zeit|Fertig|Gedruckt| |Zusatz|"
                           "Z-Punkte|Z-Zeit|Z-Fertig|Z-Gedruckt"));
    }

    // Rows are silver only with automatic ranking and the main list printed, plus the game list
    // when there is an additional game; for example "auto+game, main list only" has printed true
    // and addPrinted false, so silver is false.
    void silverRows_data()
    {
        QTest::addColumn<bool>("autoRank");
        QTest::addColumn<bool>("addGame");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("addPrinted");
        QTest::addColumn<bool>("silver");
        QTest::newRow("auto, printed") << true << false << true << false << true;
        // Without an additional game the game list's flag is ignored: addPrinted is true here and
        // the row still stays plain.
        QTest::newRow("auto, not printed") << true << false << false << true << false;
        QTest::newRow("auto+game, both printed") << true << true << true << true << true;
        QTest::newRow("auto+game, main list only") << true << true << true << false << false;
        QTest::newRow("auto+game, game list only") << true << true << false << true << false;
        QTest::newRow("no auto, printed") << false << false << true << true << false;
        QTest::newRow("no auto+game, printed") << false << true << true << true << false;
    }

    void silverRows()
    {
        QFETCH(bool, autoRank);
        QFETCH(bool, addGame);
        QFETCH(bool, printed);
        QFETCH(bool, addPrinted);
        QFETCH(bool, silver);
        Window w;
        const int kat = w.t.addCategory(QStringLiteral("Senioren"));
        const int n = w.t.addEvent(QStringLiteral("Anlass"), QStringLiteral("Nach Punkten"), 1, 1,
                                   autoRank, 3, addGame);
        const int team = w.t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), kat);
        w.t.addEntry(n, team, 1);
        w.t.addEntry(n, w.t.addTeam(QStringLiteral("Zweit"), QStringLiteral("Zora"), kat), 2);
        // Sets the printed flags for the first team only, so the second team's row stays plain and
        // serves as the contrast.
        w.t.db().exec(
            QStringLiteral("UPDATE TeamsProAnlass SET RangBerechnet = %1, ZusatzRangBerechnet = %2 "
                           "WHERE TeamNr = %3")
                .arg(int(printed))
                .arg(int(addPrinted))
                .arg(team));
        w.create();
        const QAbstractItemModel *model = w.grid()->model();
        // Exact grey expected for the separator column.
        const QVariant silverColour = QColor(192, 192, 192);
        for (int column : {int(ParticipantModel::StartNr), int(ParticipantModel::CalcSumOfPoints),
                           int(ParticipantModel::CalcZusatzGedruckt)}) {
            // Only whether a background is set is compared, for a main column, a result column and
            // an additional-game column.
            QCOMPARE(model->data(model->index(0, column), Qt::BackgroundRole).isValid(), silver);
            QVERIFY(!model->data(model->index(1, column), Qt::BackgroundRole).isValid());
        }
        // The separator is grey in every row; it is only shown with an additional game.
        QCOMPARE(model->data(model->index(1, ParticipantModel::Dummy), Qt::BackgroundRole),
                 silverColour);
        QCOMPARE(w.grid()->isColumnHidden(ParticipantModel::Dummy), !addGame);
    }

    // Checks shift and control clicks, the selection anchor and that a refresh keeps the current
    // participant.
    void rowSelection()
    {
        Window w;
        const int kat = w.t.addCategory(QStringLiteral("Senioren"));
        const int n = w.t.addEvent(QStringLiteral("Anlass"));
        // Six teams with start numbers 1 to 6, so row i holds start number i + 1.
        for (int i = 1; i <= 6; ++i)
            w.t.addEntry(n, w.t.addTeam(QStringLiteral("Team%1").arg(i), QStringLiteral("V"), kat),
                         i);
        w.create();
        w.main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main()));
        ParticipantGrid *g = w.grid();

        click(g, 1);
        QCOMPARE(selectedRows(g), (QList<int>{1}));
        // Shift-click from the anchor at row 1 to row 3 selects the whole range 1..3.
        click(g, 3, Qt::ShiftModifier);
        QCOMPARE(selectedRows(g), (QList<int>{1, 2, 3}));
        QCOMPARE(g->lastClickedRow(), 3);
        QCOMPARE(g->selectionAnchor(), 1);
        // Upward from the same anchor; the earlier range is replaced.
        click(g, 0, Qt::ShiftModifier);
        QCOMPARE(selectedRows(g), (QList<int>{0, 1}));
        // Control-click toggles one row: the first adds row 5, the second removes it again.
        click(g, 5, Qt::ControlModifier);
        QCOMPARE(selectedRows(g), (QList<int>{0, 1, 5}));
        click(g, 5, Qt::ControlModifier);
        QCOMPARE(selectedRows(g), (QList<int>{0, 1}));
        // A move by keyboard without Shift sets the anchor as well.
        click(g, 4);
        // Moving up from row 4 makes row 3 current and the new anchor, so the next shift-click to
        // 5 selects 3, 4 and 5.
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(g->selectionAnchor(), 3);
        click(g, 5, Qt::ShiftModifier);
        QCOMPARE(selectedRows(g), (QList<int>{3, 4, 5}));
        // The three selected rows map to three team numbers.
        QCOMPARE(w.main()->selectedTeamNrs().size(), 3);

        // A refresh keeps the current participant.
        click(g, 2);
        w.t.competition->RefreshParticipants();
        QCOMPARE(w.main()->currentRow(), 2);
        // ... also when the new list puts it elsewhere (a new start number).
        const int teamNr = w.main()->currentParticipant()->TeamNr;
        // Start number 99 is above all others, so after the refresh the participant is expected in
        // the last row, 5, and must still be current.
        w.t.db().exec(
            QStringLiteral("UPDATE TeamsProAnlass SET StartNr = 99 WHERE TeamNr = %1").arg(teamNr));
        w.t.competition->RefreshParticipants();
        QCOMPARE(w.main()->currentParticipant()->TeamNr, teamNr);
        QCOMPARE(w.main()->currentRow(), 5);
    }

    // Walks the event dialog through cancel, create and edit, checking the database and the grid
    // after each.
    void createCancelAndEditThroughTheDialog()
    {
        Window w;
        // An active post; the cancelled dialog unchecks it, and the test checks that this change
        // was not stored.
        const int post = w.t.addPost(QStringLiteral("Slalom"), 1, true);
        const int first = w.t.addEvent(QStringLiteral("Erster"));
        w.create();

        // Edits made before Cancel must leave no trace: still one event, the post still active,
        // the first event still open.
        onNextModal([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("AnlassBez"))
                ->setText(QStringLiteral("Verworfen"));
            dialog->findChild<QListWidget *>(QStringLiteral("PostList"))
                ->item(0)
                ->setCheckState(Qt::Unchecked);
            dialog->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        });
        w.main()->CreateEvent();
        QCOMPARE(w.t.count(QStringLiteral("SELECT count(*) FROM Anlass")), 1);
        QVERIFY(w.t.data.ReadPost(post)->Aktiv);
        QCOMPARE(w.t.competition->CurrentAnlassNr(), first);

        // Saving creates the event and opens it, so its additional game shows the Dummy column at
        // once.
        onNextModal([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Neuen Anlass erstellen"));
            dialog->findChild<QLineEdit *>(QStringLiteral("AnlassBez"))
                ->setText(QStringLiteral("Neu"));
            dialog->findChild<QComboBox *>(QStringLiteral("Rangberechnung"))->setCurrentIndex(1);
            dialog->findChild<QRadioButton *>(QStringLiteral("ZeitSortUp"))->setChecked(true);
            dialog->findChild<QCheckBox *>(QStringLiteral("Zusatzspiel"))->setChecked(true);
            dialog->findChild<QCheckBox *>(QStringLiteral("ClearStartNumbers"))->setChecked(false);
            dialog->findChild<QPushButton *>(QStringLiteral("SaveBtn"))->click();
        });
        w.main()->CreateEvent();
        const int created = w.t.competition->CurrentAnlassNr();
        QVERIFY(created != first);
        QCOMPARE(w.t.competition->event()->AnlassBez, QStringLiteral("Neu"));
        QVERIFY(!w.grid()->isColumnHidden(ParticipantModel::Dummy));

        // In edit mode the post list and the start-number option are hidden; switching off the
        // additional game hides its columns again.
        onNextModal([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Anlass ändern"));
            QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("PostGroup"))->isHidden());
            QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("ClearStartNumbers"))->isHidden());
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("AnlassBez"))->text(),
                     QStringLiteral("Neu"));
            dialog->findChild<QCheckBox *>(QStringLiteral("Zusatzspiel"))->setChecked(false);
            dialog->findChild<QPushButton *>(QStringLiteral("SaveBtn"))->click();
        });
        w.main()->EditItemClick();
        QCOMPARE(w.t.competition->CurrentAnlassNr(), created);
        QVERIFY(!w.t.competition->hasAddGame());
        QVERIFY(w.grid()->isColumnHidden(ParticipantModel::Dummy));
        // The whole flow must pass without any message to the operator.
        QVERIFY(w.t.ui.texts().isEmpty());
    }

    // Drives the event dialog directly in edit mode to check which controls enable with the
    // ranking options and that a refused number is not saved.
    void eventDialogEnablingAndRefusal()
    {
        Window w;
        const int n = w.t.addEvent(QStringLiteral("Erster"), QStringLiteral("Nach Zeit"), 2, 1);
        w.create();
        TNewCompForm *form = w.forms.NewCompForm;
        // Set before FormShow so the dialog loads the current event instead of blank fields.
        form->dialogMode = QLatin1Char('E');
        form->FormShow();
        form->show();
        const auto widget = [form](const char *name) {
            return form->findChild<QWidget *>(QLatin1String(name));
        };
        // With ranking "Nach Zeit" only the time sort is enabled; "Punkte/Zeit" enables the points
        // sort too.
        QVERIFY(!widget("PunkteSort")->isEnabled());
        QVERIFY(widget("ZeitSort")->isEnabled());
        QVERIFY(!widget("RangBerNachTeams")->isEnabled());
        QVERIFY(!widget("ZusatzspielNameLabel")->isEnabled());
        form->findChild<QComboBox *>(QStringLiteral("Rangberechnung"))
            ->setCurrentText(QStringLiteral("Punkte/Zeit"));
        QVERIFY(widget("PunkteSort")->isEnabled());
        // The team-count field and its label follow the automatic-ranking box.
        form->findChild<QCheckBox *>(QStringLiteral("AutoRangBerechnung"))->setChecked(true);
        QVERIFY(widget("RangBerNachTeams")->isEnabled());
        QVERIFY(widget("RangBerNachTeamsLabel")->isEnabled());

        // A refused number keeps the dialog open with what was typed.
        auto *teams = form->findChild<QLineEdit *>(QStringLiteral("RangBerNachTeams"));
        teams->setText(QStringLiteral("70000"));
        // The dialog refuses 70000: it stays open with the typed text, shows one information
        // message and writes nothing.
        form->SaveBtnClick();
        QVERIFY(form->isVisible());
        QCOMPARE(teams->text(), QStringLiteral("70000"));
        QCOMPARE(w.t.ui.texts(QStringLiteral("information")).size(), 1);
        QCOMPARE(w.t.data.ReadEvent(n)->AutoRangBerechnung, false);
        // Cancelling afterwards leaves the stored ranking method unchanged.
        form->CancelBtnClick();
        QCOMPARE(w.t.data.ReadEvent(n)->Rangberechnung, QStringLiteral("Nach Zeit"));
    }

    // Cancel in the open dialog keeps the current event; OK opens the chosen one.
    void openDialogOpensOrLeavesTheEvent()
    {
        Window w;
        const int first = w.t.addEvent(QStringLiteral("Erster"));
        const int second = w.t.addEvent(QStringLiteral("Zweiter"), QStringLiteral("Nach Zeit"), 1,
                                        1, false, 0, true);
        w.create();

        onNextModal([](QWidget *dialog) {
            // The expected title ends with a space, and the list preselects the current event.
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Anlass öffnen "));
            auto *list = dialog->findChild<QTreeWidget *>();
            QCOMPARE(list->topLevelItemCount(), 2);
            QCOMPARE(list->currentItem()->text(0), QStringLiteral("Erster"));
            list->setCurrentItem(list->topLevelItem(1));
            dialog->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        });
        w.main()->OpenItemClick();
        QCOMPARE(w.t.competition->CurrentAnlassNr(), first);
        QCOMPARE(w.t.competition->event()->AnlassNr, first);

        // Choosing the second event, which has an additional game, makes its columns visible.
        onNextModal([](QWidget *dialog) {
            auto *list = dialog->findChild<QTreeWidget *>();
            list->setCurrentItem(list->topLevelItem(1));
            dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
        });
        w.main()->OpenItemClick();
        QCOMPARE(w.t.competition->CurrentAnlassNr(), second);
        QVERIFY(!w.grid()->isColumnHidden(ParticipantModel::CalcZusatz));
    }

    // A finished mark that reaches the threshold asks nothing from inside the call that
    // counted: the main window asks once the loop is back, and not while a dialog is open.
    void proposalWaitsForAnIdleWindow()
    {
        Window w;
        const int kat = w.t.addCategory(QStringLiteral("Senioren"));
        // Automatic ranking with a team count of 1, so marking the single team finished reaches
        // the threshold.
        const int event =
            w.t.addEvent(QStringLiteral("Herbst"), QStringLiteral("Punkte/Zeit"), 1, 2, true, 1);
        const int team = w.t.addTeam(QStringLiteral("Muster"), QStringLiteral("Anna"), kat);
        w.t.addEntry(event, team, 1);
        w.create();
        w.main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main()));
        // Lets startup work finish, then clears its messages so only the proposal is checked.
        QCoreApplication::processEvents();
        w.t.ui.clear();

        // A modal dialog stands for the operator being busy; while it is open no question may
        // appear.
        QDialog busy(w.main());
        busy.setModal(true);
        busy.show();
        FinishedStatus(*w.t.competition).SetFinished(team, true, true);
        QVERIFY(w.t.ui.texts().isEmpty());
        QTest::qWait(400);
        QVERIFY(w.t.ui.texts().isEmpty()); // the operator is busy with the dialog
        // Preset answer "no" to the print question, consumed once the dialog closes.
        w.t.ui.answers = {false};
        busy.close();
        // Polls until the queued proposal is asked; afterwards the declined proposal is no longer
        // pending.
        QTRY_COMPARE(w.t.ui.texts(),
                     QStringList{QStringLiteral(
                         "Es ist Zeit für die Senioren - Rangliste. Wollen Sie sie ausdrucken?")});
        QVERIFY(!w.t.competition->hasRankListProposal());
    }

    // With no event at all, Edit and Delete must open no dialog, show no message and create no
    // event.
    void withoutAnyEventEditAndDeleteDoNothing()
    {
        Window w;
        w.create();
        bool dialogShown = false;
        // Records and rejects any dialog that opens, so an unexpected dialog cannot block the
        // test.
        onNextModal([&dialogShown](QWidget *dialog) {
            dialogShown = true;
            QMetaObject::invokeMethod(dialog, "reject");
        });
        w.main()->EditItemClick();
        w.main()->DeleteItemClick();
        // Gives queued calls time to open a dialog before the checks.
        QTest::qWait(50);
        QVERIFY(!dialogShown);
        QVERIFY(w.t.ui.texts().isEmpty());
        QCOMPARE(w.t.count(QStringLiteral("SELECT count(*) FROM Anlass")), 0);
    }
};

// Creates the application object the widgets need and runs every private slot as a test; the moc
// include is needed because the Q_OBJECT class sits in this source file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
