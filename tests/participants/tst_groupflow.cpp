/*
 * Drives the group maintenance windows through real clicks and checks what they leave in the
 * database. Program builds a test database with two categories, two posts, four teams, one group
 * and, by default, two events; it then creates the forms and opens one event. Each test first
 * builds an Operator with its steps and only then triggers the menu entry or action that opens the
 * first modal window. That call blocks until every window has closed again, after which the test
 * checks the counts and rows it expects. Operator's timers are the only code that runs while the
 * windows are open.
 */
#include "app/ui/MainForm.h"
#include "engine/Statement.h"
#include "participants/ui/GroupForm.h"
#include "participants/ui/TeamForm.h"
#include "participants/ui/TeamOverviewForm.h"
#include "session/ui/Forms.h"
#include "support/ModalDialogs.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Plays the operator through windows that open one inside the other. Each step waits until
// its window is the active modal one and then acts on it; the next step is armed as a step
// begins, so that a step may open the window the next one works in. Once a check has failed
// or time has run out, every modal window still open is closed, so that a test never hangs.
class Operator
{
public:
    using Step = std::pair<QWidget *, std::function<void()>>;

    // The steps run strictly in list order; the watchdog and its clock start here, so the
    // ten-second limit counts from construction.
    explicit Operator(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_clock.start();
        m_watchdog.setInterval(20);
        // Every 20 ms the watchdog does nothing while the test is passing and under 10000 ms old.
        // After that, it rejects the active modal dialog once per tick, so nested dialogs close
        // one at a time, innermost first.
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (!QTest::currentTestFailed() && m_clock.elapsed() < 10000)
                return;
            // qobject_cast yields null when the active modal widget is not a QDialog, and such a
            // window is then left alone.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                qWarning() << "left open:" << dialog->objectName() << dialog->windowTitle();
                dialog->reject();
            }
        });
        m_watchdog.start();
        arm();
    }
    // The step timers are created without a parent, so the Operator owns them and deletes them all
    // here.
    ~Operator() { qDeleteAll(m_timers); }

    // Counts each step whose action has begun; tests compare it with the number of steps to show
    // that none was skipped.
    int done = 0; // steps run so far

private:
    // Starts a fresh 5 ms timer for the first remaining step. A new timer is needed each time
    // because the previous one may still be executing its action, which can be stuck inside a
    // nested modal loop.
    void arm()
    {
        if (m_steps.isEmpty())
            return;
        auto *timer = new QTimer;
        m_timers << timer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            QWidget *window = m_steps.first().first;
            // A step waits until its own window is both the active modal widget and visible. After
            // any failed check no further step runs, which leaves the closing to the watchdog.
            if (QTest::currentTestFailed() || QApplication::activeModalWidget() != window
                || !window->isVisible())
                return;
            // Stopping first keeps this step from firing again from inside the modal loop its
            // action may open.
            timer->stop();
            // The action is taken out of the list and copied before arm() reads the next step, so
            // it stays alive while it runs.
            const std::function<void()> action = m_steps.takeFirst().second;
            ++done;
            // Arming before the action matters: an action that opens a dialog blocks in that
            // dialog's loop, and the next step's timer must already be running to act in it.
            arm();
            action();
        });
        timer->start();
    }

    QList<Step> m_steps;
    QList<QTimer *> m_timers;
    QTimer m_watchdog;
    QElapsedTimer m_clock;
};

// The whole program on a test database: the event "Herbst" with two posts and Dietrich
// entered under number 5, Arnold entered elsewhere under 40; Berger has the standing
// number 12, Arnold and Cramer none; the group "Wirbelwinde" has Berger as its member.
struct Program
{
    // Owns the database, the competition and the UI stub whose messages and printed lists the
    // tests inspect.
    TestDatabase t;
    Forms forms;
    // Record numbers filled in by the constructor; event stays 0 when no events are created.
    int senioren = 0, junioren = 0, event = 0;
    int arnold = 0, berger = 0, cramer = 0, dietrich = 0, wirbel = 0;

    // Without events the program has no event open, as after the last one was deleted.
    explicit Program(bool withEvents = true)
    {
        senioren = t.addCategory(QStringLiteral("Senioren"));
        junioren = t.addCategory(QStringLiteral("Junioren"));
        t.addPost(QStringLiteral("Slalom"));
        t.addPost(QStringLiteral("Tunnel"));
        // The fifth argument is the standing start number: 0 for Arnold and Cramer, 12 for Berger,
        // 5 for Dietrich.
        arnold = t.addTeam(QStringLiteral("Arnold"), QStringLiteral("Anna"), senioren, false, 0,
                           QStringLiteral("Asta"));
        berger = t.addTeam(QStringLiteral("Berger"), QStringLiteral("Ben"), senioren, false, 12,
                           QStringLiteral("Bello"));
        cramer = t.addTeam(QStringLiteral("Cramer"), QStringLiteral("Cleo"), senioren, false, 0,
                           QStringLiteral("Cora"));
        dietrich = t.addTeam(QStringLiteral("Dietrich"), QStringLiteral("Dora"), senioren, false, 5,
                             QStringLiteral("Dino"));
        wirbel = t.addGroup(QStringLiteral("Wirbelwinde"), senioren);
        t.addMember(wirbel, berger);
        if (withEvents) {
            event = t.addEvent(QStringLiteral("Herbst"));
            // Dietrich is the only entry in "Herbst", with start number 5; this is why a new group
            // there is expected to get 6.
            t.addEntry(event, dietrich, 5);
            // Arnold's entry belongs to a second event, so in "Herbst" he counts as not entered.
            t.addEntry(t.addEvent(QStringLiteral("Anderswo")), arnold, 40);
        }
        // The forms are created only after all data exists, and then the event is opened; without
        // events t.open receives 0.
        forms.create(*t.competition, t.ui);
        t.open(event);
    }
    ~Program() { forms.destroy(); }

    TMainForm &main() { return *forms.MainForm; }
    TGroupForm &groups() { return *forms.GroupForm; }
    TTeamForm &teamForm() { return *forms.TeamForm; }
    TTeamOverviewForm &overview() { return *forms.TeamOverviewForm; }

    QPushButton *button(QWidget &w, const char *name) { return childOf<QPushButton>(w, name); }
    // Triggers a main-window action by object name. trigger() runs synchronously, so a dialog
    // opened by it blocks here until the Operator closes it.
    void menu(const char *name) { main().action(QLatin1String(name))->trigger(); }

    QListWidget *groupList() { return childOf<QListWidget>(groups(), "GroupList"); }
    QTableWidget *memberGrid() { return childOf<QTableWidget>(groups(), "MemberGrid"); }
    QStringList groupNames()
    {
        QStringList names;
        for (int i = 0; i < groupList()->count(); ++i)
            names << groupList()->item(i)->text();
        return names;
    }
    // Selects by the group number held under Qt::UserRole rather than by text, since two groups
    // may share a name. A failed QCOMPARE leaves only this helper, but the test is still marked
    // failed and the Operator stops.
    void selectGroup(int groupNr)
    {
        for (int i = 0; i < groupList()->count(); ++i) {
            if (groupList()->item(i)->data(Qt::UserRole).toInt() == groupNr)
                QTest::mouseClick(groupList()->viewport(), Qt::LeftButton, {},
                                  groupList()->visualItemRect(groupList()->item(i)).center());
        }
        QCOMPARE(groups().currentGroup(), groupNr);
    }
    QStringList members()
    {
        QStringList texts;
        for (int row = 0; row < memberGrid()->rowCount(); ++row)
            texts << (memberGrid()->item(row, 0) ? memberGrid()->item(row, 0)->text() : QString());
        return texts;
    }
    QList<int> memberships(int groupNr)
    {
        QList<int> teams;
        // Reads memberships straight from TeamsProGruppe, sorted by TeamNr, bypassing the forms.
        Statement s(t.db(),
                    QStringLiteral("SELECT TeamNr FROM TeamsProGruppe WHERE GruppenNr = "
                                   ":GruppenNr ORDER BY TeamNr"));
        s.bind("GruppenNr", groupNr);
        while (s.next())
            teams << int(s.integer(0));
        return teams;
    }

    // A click on the overview's row of teamNr, as the operator makes it.
    void clickRow(int teamNr, Qt::KeyboardModifiers modifiers = {})
    {
        // Finds the view row through the overview's own row list. scrollTo ensures visualRect
        // points at a visible cell before the click.
        QTableView *grid = overview().grid();
        const int row = overview().overview().indexOf(teamNr);
        QVERIFY2(row >= 0, "team not listed");
        const QModelIndex index = grid->model()->index(row, 0);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->visualRect(index).center());
    }
    // Returns the distinct Typ values in ascending order. {1} means only teams are listed, and {1,
    // 2} means groups as well; the first test shows a group's row has Typ 2.
    QList<int> listedTypes()
    {
        QList<int> types;
        for (const OverviewRow &row : overview().overview().rows()) {
            if (!types.contains(row.Typ))
                types << row.Typ;
        }
        std::sort(types.begin(), types.end());
        return types;
    }
};

} // namespace

class TestGroupFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The path is main menu, group window, New Group, team form in group mode, overview in choice
    // mode, back to the group window, insert, close.
    void newGroupIsEnteredAndGetsItsChosenMembers()
    {
        Program p;
        int group = 0;
        Operator op({
            {&p.groups(),
             [&] {
                 p.button(p.groups(), "NewGroupBtn")->click();
             }},
            {&p.teamForm(),
             [&] {
                 TTeamForm &f = p.teamForm();
                 // In group mode the team form is titled "Gruppe" and hides the first-name and dog
                 // fields.
                 QCOMPARE(f.windowTitle(), QStringLiteral("Gruppe"));
                 QVERIFY(!childOf<QLineEdit>(f, "Vorname")->isVisible());
                 QVERIFY(!childOf<QLineEdit>(f, "Hund")->isVisible());
                 // 6 is one above Dietrich's 5, the only number used in this event; Berger's
                 // standing 12 plays no part here.
                 QCOMPARE(childOf<QLineEdit>(f, "StartNr")->text(), QStringLiteral("6"));
                 QTest::keyClicks(childOf<QLineEdit>(f, "Name"), QStringLiteral("Zwerge"));
                 auto *category = childOf<QComboBox>(f, "KatNr");
                 category->setCurrentIndex(category->findData(p.junioren));
                 p.button(f, "SaveBtn")->click();
             }},
            {&p.overview(),
             [&] {
                 // The group is in the event already, without members and result rows.
                 group = p.groups().currentGroup();
                 QVERIFY(group > 0);
                 QVERIFY(p.t.data.ReadEntry(p.event, group)->IsGroup);
                 // Saving the group enters it but creates no Parcours rows yet.
                 QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM Parcours")), 0);

                 TTeamOverviewForm &o = p.overview();
                 QCOMPARE(p.listedTypes(), QList<int>{1});
                 // Opened for choosing members, the overview allows multi-selection and its delete
                 // button reads "Übernehmen".
                 QCOMPARE(o.grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
                 QCOMPARE(p.button(o, "DeleteBtn")->text(), QStringLiteral("&Übernehmen"));
                 // Arnold is taken once with the Delete key and then again with the others.
                 p.clickRow(p.arnold);
                 // The Delete key in this mode must not close the overview; Arnold is then clicked
                 // again as part of the three-row selection.
                 QTest::keyClick(o.grid(), Qt::Key_Delete);
                 QVERIFY(o.isVisible());
                 p.clickRow(p.arnold);
                 p.clickRow(p.berger, Qt::ControlModifier);
                 p.clickRow(p.cramer, Qt::ControlModifier);
                 QCOMPARE(o.selectedTeamNrs().size(), 3);
                 p.button(o, "DeleteBtn")->click();
             }},
            {&p.groups(),
             [&] {
                 QCOMPARE(p.groups().currentGroup(), group);
                 QCOMPARE(p.groupList()->currentItem()->text(), QStringLiteral("Zwerge"));
                 QCOMPARE(p.groupNames(),
                          (QStringList{QStringLiteral("Wirbelwinde"), QStringLiteral("Zwerge")}));
                 QCOMPARE(p.members(),
                          (QStringList{QStringLiteral("Arnold Anna mit Asta"),
                                       QStringLiteral("Berger Ben mit Bello"),
                                       QStringLiteral("Cramer Cleo mit Cora")}));
                 // Choosing members enters none of them.
                 QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass "
                                                   "WHERE AnlassNr = ")
                                    + QString::number(p.event)),
                          2);
                 // For a group freshly entered, the delete button is relabelled "Einfügen";
                 // clicking it inserts the members and keeps the window open.
                 QCOMPARE(p.button(p.groups(), "DeleteGroupBtn")->text(),
                          QStringLiteral("&Einfügen"));
                 p.button(p.groups(), "DeleteGroupBtn")->click();
                 QVERIFY(p.groups().isVisible());
                 p.button(p.groups(), "CloseBtn")->click();
             }},
        });
        p.menu("NewGroupItem");
        // All four steps ran, and no modal window remains after the menu call returned.
        QCOMPARE(op.done, 4);
        QVERIFY(!QApplication::activeModalWidget());

        const std::optional<TeamRow> row = p.t.data.ReadTeam(group);
        QCOMPARE(row->Typ, 2);
        QCOMPARE(row->KatNr, p.junioren);
        QCOMPARE(p.memberships(group), (QList<int>{p.arnold, p.berger, p.cramer}));
        const std::optional<EntryRow> entry = p.t.data.ReadEntry(p.event, group);
        QVERIFY(entry->IsGroup);
        QCOMPARE(entry->StartNr, 6);
        // A member without a standing number takes the group's and keeps it; Berger keeps 12.
        const QList<std::pair<int, int>> numbers{{p.arnold, 6}, {p.berger, 12}, {p.cramer, 6}};
        for (const auto &[team, startNr] : numbers) {
            const std::optional<EntryRow> member = p.t.data.ReadEntry(p.event, team);
            QVERIFY(member);
            QCOMPARE(member->GroupNr, group);
            QVERIFY(!member->IsGroup);
            QCOMPARE(member->StartNr, startNr);
            // Each member is marked finished and unranked for both the main and the extra result,
            // and has two Parcours rows, one per post.
            QVERIFY(member->Abgeschlossen && member->ZusatzAbgeschlossen);
            QVERIFY(!member->RangBerechnet && !member->ZusatzRangBerechnet);
            QCOMPARE(p.t.data.ReadTeam(team)->StartNr, startNr);
            QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE AnlassNr = %1 "
                                              "AND TeamNr = %2")
                                   .arg(p.event)
                                   .arg(team)),
                     2);
        }
        // The group itself has no result rows; only its members compete.
        QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM Parcours WHERE TeamNr = ")
                           + QString::number(group)),
                 0);
        // The participant list shows the group, not its members.
        QCOMPARE(p.t.competition->participants().size(), 2);
        QVERIFY(p.t.competition->participantIndex(group) >= 0);
        QCOMPARE(p.t.competition->participantIndex(p.arnold), -1);
        QVERIFY(p.t.ui.messages.isEmpty());
    }

    // The first choice is cancelled, and the second takes Arnold together with Berger, who is
    // already a member. A second menu call then opens the overview normally.
    void memberChoiceClosedOrTakenAndTheOverviewAfterwards()
    {
        Program p;
        const qint64 entries = p.t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass"));
        // teams and buttonName are captured by value because the step runs after choose has
        // returned; p outlives the Operator.
        const auto choose = [&](QList<int> teams, const char *buttonName) {
            return Operator::Step{&p.overview(), [&p, teams, buttonName] {
                                      QCOMPARE(p.listedTypes(), QList<int>{1});
                                      p.clickRow(teams.first());
                                      for (int team : teams.mid(1))
                                          p.clickRow(team, Qt::ControlModifier);
                                      p.button(p.overview(), buttonName)->click();
                                  }};
        };
        // Both this helper and the explicit third step select Wirbelwinde and open the member
        // choice.
        const auto add = [&] {
            return Operator::Step{&p.groups(), [&p] {
                                      p.selectGroup(p.wirbel);
                                      p.button(p.groups(), "AddMemberBtn")->click();
                                  }};
        };
        Operator op({
            add(),
            choose({p.arnold, p.cramer}, "CloseBtn"),
            {&p.groups(),
             [&] {
                 QCOMPARE(p.members(), QStringList{QStringLiteral("Berger Ben mit Bello")});
                 QCOMPARE(p.memberships(p.wirbel), QList<int>{p.berger});
                 p.selectGroup(p.wirbel);
                 p.button(p.groups(), "AddMemberBtn")->click();
             }},
            // Berger is a member already.
            choose({p.berger, p.arnold}, "DeleteBtn"),
            {&p.groups(),
             [&] {
                 QCOMPARE(p.groups().currentGroup(), p.wirbel);
                 QCOMPARE(p.members(),
                          (QStringList{QStringLiteral("Arnold Anna mit Asta"),
                                       QStringLiteral("Berger Ben mit Bello")}));
                 p.button(p.groups(), "CloseBtn")->click();
             }},
            // The overview opened from the main menu is itself again: all rows, one at a time.
            {&p.overview(),
             [&] {
                 TTeamOverviewForm &o = p.overview();
                 QCOMPARE(p.listedTypes(), (QList<int>{1, 2}));
                 QVERIFY(childOf<QRadioButton>(o, "KindAlles")->isChecked());
                 // In normal mode, selection is single, so the Ctrl-click replaces Arnold with
                 // Cramer instead of adding him.
                 QCOMPARE(o.grid()->selectionMode(), QAbstractItemView::SingleSelection);
                 QCOMPARE(p.button(o, "DeleteBtn")->text(), QStringLiteral("Team &löschen"));
                 p.clickRow(p.arnold);
                 p.clickRow(p.cramer, Qt::ControlModifier);
                 QCOMPARE(o.selectedTeamNrs(), QList<int>{p.cramer});
                 p.button(o, "CloseBtn")->click();
             }},
        });
        p.menu("MaintainGroupsItem");
        p.menu("MaintainTeamsItem");
        QCOMPARE(op.done, 6);
        // Only Arnold was added; the closed choice of Arnold and Cramer changed nothing.
        QCOMPARE(p.memberships(p.wirbel), (QList<int>{p.arnold, p.berger}));
        // Members are chosen, not entered.
        QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), entries);
        QVERIFY(p.t.ui.messages.isEmpty());
    }

    void editMemberOpensTheTeamDialogOnIt()
    {
        Program p;
        // With Arnold added, the grid lists Arnold in row 0 and Berger in row 1, so cell (1, 0) is
        // Berger.
        p.t.addMember(p.wirbel, p.arnold);
        Operator op({
            {&p.groups(),
             [&] {
                 p.selectGroup(p.wirbel);
                 p.memberGrid()->setCurrentCell(1, 0);
                 p.button(p.groups(), "EditMemberBtn")->click();
             }},
            {&p.teamForm(),
             [&] {
                 TTeamForm &f = p.teamForm();
                 QCOMPARE(f.windowTitle(), QStringLiteral("Team"));
                 QVERIFY(childOf<QLineEdit>(f, "Vorname")->isVisible());
                 QCOMPARE(childOf<QLineEdit>(f, "Name")->text(), QStringLiteral("Berger"));
                 QLineEdit *dog = childOf<QLineEdit>(f, "Hund");
                 dog->clear();
                 QTest::keyClicks(dog, QStringLiteral("Bruno"));
                 p.button(f, "SaveBtn")->click();
             }},
            {&p.groups(),
             [&] {
                 QCOMPARE(p.members(),
                          (QStringList{QStringLiteral("Arnold Anna mit Asta"),
                                       QStringLiteral("Berger Ben mit Bruno")}));
                 // After a save, the edited member's row stays current.
                 QCOMPARE(p.memberGrid()->currentRow(), 1);
                 // A double-click edits as well; "Schliessen" there keeps everything.
                 QTableWidget *grid = p.memberGrid();
                 const QPoint cell = grid->visualItemRect(grid->item(0, 0)).center();
                 // The single click makes row 0 current, so the double-click edits Arnold.
                 QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
                 QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
             }},
            {&p.teamForm(),
             [&] {
                 TTeamForm &f = p.teamForm();
                 QCOMPARE(childOf<QLineEdit>(f, "Name")->text(), QStringLiteral("Arnold"));
                 childOf<QLineEdit>(f, "Hund")->setText(QStringLiteral("Wolf"));
                 // Closing without saving drops "Wolf"; Arnold's dog stays "Asta", as checked at
                 // the end.
                 p.button(f, "CloseBtn")->click();
             }},
            {&p.groups(),
             [&] {
                 QCOMPARE(p.members().first(), QStringLiteral("Arnold Anna mit Asta"));
                 p.button(p.groups(), "CloseBtn")->click();
             }},
        });
        p.menu("MaintainGroupsItem");
        QCOMPARE(op.done, 5);
        QCOMPARE(p.t.data.ReadTeam(p.berger)->Hund, QStringLiteral("Bruno"));
        QCOMPARE(p.t.data.ReadTeam(p.arnold)->Hund, QStringLiteral("Asta"));
    }

    // The popup entry of a group row in the participant list shows that group alone, even
    // when another group has the same name.
    void showGroupFromTheParticipantList()
    {
        Program p;
        // A second group with the same name but a different member, Cramer, is the case being
        // tested.
        const int twin = p.t.addGroup(QStringLiteral("Wirbelwinde"), p.senioren);
        p.t.addMember(twin, p.cramer);
        // Enters Wirbelwinde under number 7 so that it appears as a row in the participant list.
        p.t.addEntry(p.event, p.wirbel, 7, true);
        p.t.competition->RefreshParticipants();
        p.main().setCurrentRow(p.t.competition->participantIndex(p.wirbel));
        // Opening the popup relabels ShowTeamItem for a group row; it must run before the text is
        // compared.
        p.main().PopupMenu1Popup();
        QCOMPARE(p.main().action(QStringLiteral("ShowTeamItem"))->text(),
                 QStringLiteral("Gruppe &anzeigen"));
        Operator op({
            {&p.groups(),
             [&] {
                 QCOMPARE(p.groupNames(), QStringList{QStringLiteral("Wirbelwinde")});
                 QCOMPARE(p.groups().currentGroup(), p.wirbel);
                 QCOMPARE(p.members(), QStringList{QStringLiteral("Berger Ben mit Bello")});
                 QList<bool> enabled;
                 // In show mode every editing button except EditMemberBtn is disabled.
                 for (const char *name : {"NewGroupBtn", "DeleteGroupBtn", "AddMemberBtn",
                                          "RemoveMemberBtn", "EditMemberBtn"})
                     enabled << p.button(p.groups(), name)->isEnabled();
                 QCOMPARE(enabled, (QList<bool>{false, false, false, false, true}));
                 // For a group that is already entered, the button reads "&Löschen", unlike
                 // "&Einfügen" right after a new group.
                 QCOMPARE(p.button(p.groups(), "DeleteGroupBtn")->text(),
                          QStringLiteral("&Löschen"));
                 p.button(p.groups(), "CloseBtn")->click();
             }},
        });
        p.main().action(QStringLiteral("ShowTeamItem"))->trigger();
        QCOMPARE(op.done, 1);
    }

    // Without an open event there is nothing to enter into, and no scorecard to print.
    void insertWithoutAnOpenEventDoesNothing()
    {
        // No events exist, so CurrentAnlassNr() is 0.
        Program p(false);
        QCOMPARE(p.t.competition->CurrentAnlassNr(), 0);
        const qint64 entries = p.t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass"));
        Operator op({
            {&p.groups(),
             [&] {
                 p.selectGroup(p.wirbel);
                 childOf<QCheckBox>(p.groups(), "PrintOnSave")->setChecked(true);
                 // With no open event, the insert click changes nothing: no entry, no Parcours
                 // row, and nothing printed even though PrintOnSave is checked.
                 p.button(p.groups(), "DeleteGroupBtn")->click();
                 p.button(p.groups(), "CloseBtn")->click();
             }},
        });
        p.menu("NewGroupItem");
        QCOMPARE(op.done, 1);
        QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), entries);
        QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM Parcours")), 0);
        QVERIFY(p.t.ui.printed.isEmpty());
        // No message is shown to the operator either.
        QVERIFY(p.t.ui.messages.isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and timers need.
QTEST_MAIN(TestGroupFlow)
#include "tst_groupflow.moc"
