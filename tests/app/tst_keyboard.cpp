/*
 * Drives the real windows with simulated keys over a prepared evening, to check that the program
 * can be used from the keyboard alone. Evening builds a test database with posts, an event,
 * entered teams and a group, creates every window through Forms, and shows the main window. The
 * helpers press, type, viaMenu and whenOpen are used together: whenOpen registers what to do
 * inside the next modal dialog, and the key that opens that dialog comes after it. The tests check
 * unique access keys, Tab order, the list keys, the context menu, the find bar, the number of
 * keystrokes for one participant's results, and the report preview.
 */
#include "app/ui/AboutDialog.h"
#include "app/ui/GuiUserInterface.h"
#include "app/ui/MainForm.h"
#include "app/ui/OpenCompForm.h"
#include "event/ui/DataDetailForm.h"
#include "event/ui/DataForm.h"
#include "event/ui/NewCompForm.h"
#include "participants/Entries.h"
#include "participants/ui/GroupForm.h"
#include "participants/ui/TeamForm.h"
#include "participants/ui/TeamImportDialog.h"
#include "participants/ui/TeamOverviewForm.h"
#include "ranking/ui/RankSelectForm.h"
#include "reportengine/ui/ReportPreviewDialog.h"
#include "reportengine/ui/ReportPrinting.h"
#include "reports/Scorecards.h"
#include "results/ChangeHistory.h"
#include "results/ui/HistoryDialog.h"
#include "results/ui/TeamResultForm.h"
#include "session/ui/Forms.h"
#include "session/ui/HelpWindow.h"
#include "support/KeyboardChecks.h"
#include "support/ModalDialogs.h"
#include "support/ReportTestUtil.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// An evening ready to run: six posts, an event with an additional game, three teams
// entered, a group not yet entered, and the main window shown and active.
struct Evening
{
    TestDatabase t;
    Forms forms;
    int event = 0;
    int senioren = 0;
    QList<int> posts;
    int anna = 0;
    int ben = 0;
    int cleo = 0;
    int zwerge = 0;

    Evening()
    {
        senioren = t.addCategory(QStringLiteral("Senioren"));
        t.addCategory(QStringLiteral("Junioren"));
        // The factors weight the points: Tunnel counts 1.5 times and Wippe twice, which the total
        // in the key-count test relies on.
        const QList<std::pair<const char *, double>> course{{"Slalom", 1}, {"Tunnel", 1.5},
                                                            {"Sprung", 1}, {"Wippe", 2},
                                                            {"Steg", 1},   {"Reifen", 1}};
        for (const auto &[name, factor] : course)
            posts << t.addPost(QString::fromUtf8(name), factor);
        event = t.addEvent(QStringLiteral("Herbstplausch"), QStringLiteral("Punkte/Zeit"), 1, 2,
                           false, 0, true, QStringLiteral("Suchspiel"));
        // The number after the flag is the start number, 11 to 13; the key-count test types it to
        // find the team.
        anna = t.addTeam(QStringLiteral("Arnold"), QStringLiteral("Anna"), senioren, true, 11,
                         QStringLiteral("Asta"));
        ben = t.addTeam(QStringLiteral("Berger"), QStringLiteral("Ben"), senioren, false, 12,
                        QStringLiteral("Bello"));
        cleo = t.addTeam(QStringLiteral("Cramer"), QStringLiteral("Cleo"), senioren, false, 13,
                         QStringLiteral("Cora"));
        zwerge = t.addGroup(QStringLiteral("Zwerge"), senioren);
        t.addMember(zwerge, anna);
        t.open(event);
        // Entered before the windows exist, so the main grid shows three participants from the
        // start.
        for (int team : {anna, ben, cleo})
            Entries(*t.competition).EnterParticipant(event, team, false, 0);
        forms.create(*t.competition, t.ui);
        // The main window's creation opens the database and an event itself, so the test's event
        // is opened again afterwards.
        t.open(event);
        main().show();
        // The later key presses go to the active window, so a main window that cannot be activated
        // ends the run.
        if (!activate(&main()))
            qFatal("main window not active");
    }
    ~Evening() { forms.destroy(); }

    TMainForm &main() { return *forms.MainForm; }
    // The participant's row in the main grid, looked up through the competition.
    int row(int teamNr) { return t.competition->participantIndex(teamNr); }
};

// Lists and grids whose cells Tab walks instead of leaving them; only the result grid
// has a Tab rhythm of its own.
QStringList tabTraps(QWidget *window)
{
    QStringList traps;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        // StringGrid1 is excluded because its Tab walks the result cells by design, as
        // resultDialogTabsThroughItsCellsAndOut checks.
        if (view->tabKeyNavigation() && view->objectName() != u"StringGrid1"_s)
            traps << window->objectName() + u": Tab walks the cells of "_s + view->objectName();
    }
    return traps;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accessKeysUniqueAndNoListTrapsTabInEveryWindow()
    {
        Evening e;
        Forms &f = e.forms;
        QStringList problems;
        // The access keys of each menu of the menu bar are checked within that menu.
        for (QAction *a : e.main().menuBar()->actions())
            problems << menuAccessKeyProblems(a->menu());
        // The context menu is built when it pops up, so it is prepared first to be checked.
        e.main().PopupMenu1Popup();
        problems << menuAccessKeyProblems(e.main().findChild<QMenu *>(u"PopupMenu1"_s));
        problems << menuAccessKeyProblems(
            f.TeamOverviewForm->findChild<QMenu *>(u"FunktionenMenu"_s));
        problems << menuAccessKeyProblems(f.TeamOverviewForm->findChild<QMenu *>(u"PopupMenu1"_s));
        problems << accessKeyProblems(&e.main());
        problems << tabTraps(&e.main());

        // Every window in each of its modes, as it is shown.
        const auto check = [&problems](QWidget *window) {
            // Each window is shown, so that only visible controls count, and hidden again before
            // the next one.
            window->show();
            problems << accessKeyProblems(window);
            problems << tabTraps(window);
            window->hide();
        };
        // The team form in its two layouts, a single team and a group, have different controls.
        for (QChar kind : {QLatin1Char('T'), QLatin1Char('G')}) {
            f.TeamForm->SetLayout(kind);
            f.TeamForm->FormShow();
            check(f.TeamForm);
        }
        for (QChar mode : {QLatin1Char('G'), QLatin1Char(' ')}) {
            f.GroupForm->mode = mode;
            f.GroupForm->FormShow();
            check(f.GroupForm);
        }
        for (QChar mode : {QLatin1Char('M'), QLatin1Char('S')}) {
            f.TeamOverviewForm->overview().mode = mode;
            f.TeamOverviewForm->FormShow();
            check(f.TeamOverviewForm);
        }
        for (QChar mode : {QLatin1Char('N'), QLatin1Char('E')}) {
            f.NewCompForm->dialogMode = mode;
            f.NewCompForm->FormShow();
            check(f.NewCompForm);
        }
        for (QChar mode : {QLatin1Char('K'), QLatin1Char('P')}) {
            f.DataForm->ListMode = mode;
            f.DataForm->FormShow();
            check(f.DataForm);
            // The detail form is checked once per list mode, with the list just shown as its
            // source, and is detached from it again afterwards.
            f.DataDetailForm->setList(&f.DataForm->list());
            f.DataDetailForm->FormShow();
            check(f.DataDetailForm);
            f.DataDetailForm->setList(nullptr);
        }
        // The result form needs a participant; the first team's row is used.
        f.TeamResultForm->FormShow(e.t.competition->participants().at(e.row(e.anna)));
        check(f.TeamResultForm);
        RankListChoice choice;
        choice.categoryItems = {QStringLiteral("Alle (Gemischt)")};
        choice.kindEnabled = true;
        f.RankSelectForm->FormShow(choice);
        check(f.RankSelectForm);
        f.OpenCompForm->FormShow();
        check(f.OpenCompForm);
        check(f.About);
        TeamImportDialog import(*e.t.competition, &e.main());
        check(&import);
        // An empty folder is enough, since only the window's controls are checked.
        HelpWindow help(QString{});
        check(&help);
        // Producing the scorecards records a preview in the scripted interface, and that first
        // recorded document is shown here.
        Scorecards(*e.t.competition).OutputScorecards(false, e.anna);
        ReportPreviewDialog preview(e.t.ui.previews.constFirst(), nullptr, e.t.ui);
        check(&preview);
        HistoryDialog history(QStringLiteral("Arnold Anna"), {}, &e.main());
        check(&history);
        const std::unique_ptr<QProgressDialog> progress =
            ReportPrinting::progressDialog(QStringLiteral("Bewertungsbögen"), &e.main());
        check(progress.get());
        // The restore command's choice of a backup.
        whenOpen([&](QWidget *dialog) { problems << accessKeyProblems(dialog); });
        // The chooser is shown through the real GuiUserInterface, which the scripted one replaces
        // elsewhere, so that its own dialog is checked too.
        int index = 0;
        GuiUserInterface gui(f);
        gui.setParentWidget(&e.main());
        gui.chooseItem(QStringLiteral("Sicherung wiederherstellen"),
                       QStringLiteral("Vorhandene Sicherungen, die neueste zuoberst:"),
                       {QStringLiteral("heute")}, index);
        // All problems from every window are collected and reported together.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n")));
    }

    void accessKeysReachTheirControls()
    {
        Evening e;
        QString focused;
        // The team dialog is opened by its menu keys, Alt+H moves to the field labelled with the
        // access key H, and that field must be Hund.
        viaMenu(&e.main(), Qt::Key_S, {Qt::Key_T}, [&](QWidget *dialog) {
            press(Qt::Key_H, Qt::AltModifier);
            focused = controlName(QApplication::focusWidget());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(focused, u"Hund"_s);
    }

    void tabGoesRoundEveryDialogInVisualOrder_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QStringList>("path");
        // Qt::Key values go into the data table as ints and are turned back in the test function.
        const auto keys = [](std::initializer_list<Qt::Key> list) {
            QList<int> k;
            for (Qt::Key key : list)
                k << int(key);
            return k;
        };
        // The team dialog in entry mode: field after field, the "<" and "..." helpers left
        // out, so that a dog's name typed in Tab rhythm lands in "Hund".
        QTest::newRow("team") << int(Qt::Key_S) << keys({Qt::Key_T})
                              << QStringList{u"Name"_s,        u"Vorname"_s,     u"Verein"_s,
                                             u"Hund"_s,        u"Rasse"_s,       u"KatNr"_s,
                                             u"Zusatzspiel"_s, u"PrintOnSave"_s, u"SaveBtn"_s,
                                             u"CloseBtn"_s,    u"StartNr"_s};
        // The overview's walk leaves the grid with one Tab, because bindListKeys turns off walking
        // its cells.
        QTest::newRow("team overview")
            << int(Qt::Key_S) << keys({Qt::Key_V})
            << QStringList{u"NameBox"_s,    u"KindAlles"_s,   u"EventListBox"_s, u"DBGrid1"_s,
                           u"NewTeamBtn"_s, u"EditTeamBtn"_s, u"DeleteBtn"_s,    u"CloseBtn"_s};
        QTest::newRow("groups") << int(Qt::Key_S) << keys({Qt::Key_U})
                                << QStringList{u"GroupList"_s,       u"NewGroupBtn"_s,
                                               u"DeleteGroupBtn"_s,  u"MemberGrid"_s,
                                               u"AddMemberBtn"_s,    u"EditMemberBtn"_s,
                                               u"RemoveMemberBtn"_s, u"CloseBtn"_s};
        // In entry mode the groups dialog has the PrintOnSave check box between the list and the
        // buttons.
        QTest::newRow("groups, entry")
            << int(Qt::Key_S) << keys({Qt::Key_G})
            << QStringList{u"GroupList"_s,      u"PrintOnSave"_s,     u"NewGroupBtn"_s,
                           u"DeleteGroupBtn"_s, u"MemberGrid"_s,      u"AddMemberBtn"_s,
                           u"EditMemberBtn"_s,  u"RemoveMemberBtn"_s, u"CloseBtn"_s};
        QTest::newRow("posts") << int(Qt::Key_S) << keys({Qt::Key_P})
                               << QStringList{u"DBGrid1"_s, u"NewBtn"_s, u"EditBtn"_s,
                                              u"DeleteBtn"_s, u"CloseBtn"_s};
        QTest::newRow("new event")
            << int(Qt::Key_A) << keys({Qt::Key_N})
            << QStringList{u"AnlassBez"_s,         u"Rangberechnung"_s,     u"PunkteSortDown"_s,
                           u"ZeitSortDown"_s,      u"AutoRangBerechnung"_s, u"Zusatzspiel"_s,
                           u"ClearStartNumbers"_s, u"PostList"_s,           u"SaveBtn"_s,
                           u"CancelBtn"_s};
        QTest::newRow("open event") << int(Qt::Key_A) << keys({Qt::Key_F})
                                    << QStringList{u"DBGrid1"_s, u"OkBtn"_s, u"CancelBtn"_s};
    }

    void tabGoesRoundEveryDialogInVisualOrder()
    {
        QFETCH(int, menu);
        QFETCH(QList<int>, items);
        QFETCH(QStringList, path);
        Evening e;
        QList<Qt::Key> keys;
        for (int k : items)
            keys << Qt::Key(k);
        QStringList walked;
        // tabPath records the focus from the first control round to it again; Escape then closes
        // the dialog.
        viaMenu(&e.main(), Qt::Key(menu), keys, [&](QWidget *dialog) {
            walked = tabPath();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(walked, path);
    }

    void resultDialogTabsThroughItsCellsAndOut()
    {
        Evening e;
        // Return on the main grid opens the results of the current row, here the first team's,
        // which has the additional game.
        e.main().setCurrentRow(e.row(e.anna));
        QStringList walked;
        whenOpen([&](QWidget *) {
            walked = tabPath(80);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        // Four cells a post (points, time, and those of the additional game), six posts;
        // then out of the grid to the buttons, left to right, and round to the check boxes
        // above it.
        QStringList expected(4 * 6, u"StringGrid1"_s);
        // 24 Tab stops in the grid, 4 cells at each of 6 posts, then the three buttons and the two
        // check boxes before the walk comes round.
        expected << u"HistoryBtn"_s << u"SaveBtn"_s << u"CancelBtn"_s << u"CheckBox1"_s
                 << u"CheckBox2"_s;
        QCOMPARE(walked, expected);
    }

    void mainGridAnswersInsertDeleteEnter()
    {
        Evening e;
        // The second team's row is made current, so Enter, Insert and Delete all act on that team.
        e.main().setCurrentRow(e.row(e.ben));
        bool results = false;
        whenOpen([&](QWidget *dialog) {
            results = dialog == e.forms.TeamResultForm;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // Enter on the main grid must open the result dialog, not the team dialog.
        press(Qt::Key_Return);
        QVERIFY(results);
        QVERIFY(activate(&e.main()));

        QChar mode;
        bool entryMode = false;
        whenOpen([&](QWidget *dialog) {
            mode = e.forms.TeamOverviewForm->overview().mode;
            entryMode = e.t.competition->entryMode();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        press(Qt::Key_Insert);
        QCOMPARE(mode, QLatin1Char('I'));
        QVERIFY(entryMode);
        QVERIFY(activate(&e.main()));

        // The scripted answer No keeps the participant; the question must still have been asked
        // with the team's name.
        e.t.ui.answers = {false};
        press(Qt::Key_Delete);
        QCOMPARE(e.t.ui.texts(u"yesno"_s),
                 QStringList{u"Wollen Sie den Eintrag [Berger Ben] wirklich löschen?"_s});
        QCOMPARE(e.t.competition->participants().size(), 3);
    }

    void finishedMarkFromTheContextMenuByKeys()
    {
        Evening e;
        e.main().setCurrentRow(e.row(e.ben));
        // Shift+F10 opens the menu of the current row; F is "Team ist fertig".
        press(Qt::Key_F10, Qt::ShiftModifier);
        // The popup must be the main grid's own context menu, not one of another control.
        QWidget *menu = QApplication::activePopupWidget();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"PopupMenu1"_s);
        QTest::keyClick(menu, Qt::Key_F);
        QVERIFY(e.t.data.ReadEntry(e.event, e.ben)->Abgeschlossen);
        // The menu key of the keyboard: "Zusatzspiel", then its "Team ist fertig".
        QVERIFY(activate(&e.main()));
        // A Keyboard context-menu event is what the menu key sends; it is delivered straight to
        // the grid.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(e.main().grid(), &key);
        // Z opens the additional-game submenu, and F in it marks that game finished.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Z);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_F);
        QVERIFY(e.t.data.ReadEntry(e.event, e.ben)->ZusatzAbgeschlossen);
    }

    void postListAnswersInsertDeleteEnter()
    {
        Evening e;
        QStringList names;
        QString editedName;
        // The three inner steps run inside the post list opened by its menu keys; each inner
        // dialog is arranged before the key that opens it.
        viaMenu(&e.main(), Qt::Key_S, {Qt::Key_P}, [&](QWidget *list) {
            // Insert: a new post, typed in the detail dialog and taken with Enter.
            whenOpen([&](QWidget *) {
                // The name, then after Tab the factor with a decimal comma, and Return saves the
                // new post.
                type(u"Hecke"_s);
                press(Qt::Key_Tab);
                type(u"1,5"_s);
                press(Qt::Key_Return);
            });
            press(Qt::Key_Insert);
            // The list is activated again after each inner dialog, so the next key reaches it.
            activate(list);
            // Enter edits the current row, the new one.
            whenOpen([&](QWidget *) {
                // The focused field on opening is the name field, whose text shows which post
                // Enter opened.
                editedName = qobject_cast<QLineEdit *>(QApplication::focusWidget())->text();
                press(Qt::Key_Escape);
            });
            press(Qt::Key_Return);
            activate(list);
            // Delete asks first.
            e.t.ui.answers = {true};
            // Answered Yes, so the new post is deleted and the six original posts remain.
            press(Qt::Key_Delete);
            for (const MasterRecord &r : e.forms.DataForm->list().rows())
                names << r.name;
            QTest::keyClick(list, Qt::Key_Escape);
        });
        QCOMPARE(editedName, u"Hecke"_s);
        QCOMPARE(e.t.ui.texts(u"yesno"_s),
                 QStringList{u"Wollen Sie den Eintrag [Hecke] wirklich löschen?"_s});
        QCOMPARE(names.size(), 6);
        QVERIFY(!names.contains(u"Hecke"_s));
    }

    void findAndNewTeamByKeys()
    {
        Evening e;
        e.main().setCurrentRow(0);
        const auto current = [&e] {
            return e.main().currentParticipant()->TeamNr;
        };
        // Ctrl+F opens the find bar and puts the focus in FindBox.
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(controlName(QApplication::focusWidget()), u"FindBox"_s);
        // Matches the family name of the third team, ignoring case.
        type(u"cra"_s); // a part of the name, in any case
        QCOMPARE(current(), e.cleo);
        press(Qt::Key_Escape);
        QCOMPARE(controlName(QApplication::focusWidget()), u"DBGrid1"_s);

        press(Qt::Key_F, Qt::ControlModifier);
        // Typing in a reopened bar replaces the old text, so 12 is a start number alone and finds
        // the second team.
        type(u"12"_s); // a start number, replacing the text of the last search
        QCOMPARE(current(), e.ben);
        // "124" matches no start number; the current row stays and the status says none was found.
        type(u"4"_s);
        QCOMPARE(current(), e.ben); // no start number 124: the grid stays
        QCOMPARE(e.main().findChild<QLabel *>(u"FindStatus"_s)->text(),
                 u"Kein Teilnehmer gefunden."_s);
        press(Qt::Key_Escape);

        // "Asta" is Anna's dog; F3 goes on to the next match and round.
        press(Qt::Key_F, Qt::ControlModifier);
        type(u"a"_s);
        const int first = current();
        // F3 moves to the next match of "a", and so the current team must change.
        press(Qt::Key_F3);
        QVERIFY(current() != first);
        // Return closes the find bar and returns to the grid.
        press(Qt::Key_Return);
        QVERIFY(!e.main().findChild<QWidget *>(u"FindBar"_s)->isVisible());

        QChar kind;
        bool entryMode = false;
        whenOpen([&](QWidget *dialog) {
            kind = e.forms.TeamForm->kind();
            entryMode = e.t.competition->entryMode();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // Ctrl+N opens the team dialog for a new single team, kind T, in entry mode, which is off
        // again once it is closed.
        press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(kind, QLatin1Char('T'));
        QVERIFY(entryMode);
        QVERIFY(!e.t.competition->entryMode());
    }

    void oneParticipantsResultsAtSixPostsByKeys_data()
    {
        // One row per case of the additional game, with the exact keystroke count each must keep.
        QTest::addColumn<bool>("addGame");
        QTest::addColumn<int>("expected");
        // 5 keys to find and open, 21 digits, 11 Tabs, 1 to save, 1 to answer.
        QTest::newRow("main game") << false << 39;
        // The additional game's two cells per post are passed with two more Tabs.
        QTest::newRow("with additional game") << true << 49;
    }

    void oneParticipantsResultsAtSixPostsByKeys()
    {
        // The operator's round for one participant: find it by start number, open its
        // results, type points and time at each of six posts, save, and answer the
        // question that marks it finished. Every key is counted.
        QFETCH(bool, addGame);
        QFETCH(int, expected);
        Evening e;
        // The first team plays the additional game, the second does not; both start numbers have
        // two digits.
        const int team = addGame ? e.anna : e.ben;
        e.main().setCurrentRow(e.row(e.cleo));
        int keys = 0;
        // Each key and each typed character is counted as one keystroke.
        const auto key = [&keys](Qt::Key k, Qt::KeyboardModifiers m = {}) {
            ++keys;
            press(k, m);
        };
        const auto text = [&keys](const QString &s) {
            keys += int(s.size());
            type(s);
        };
        const QStringList points{u"8"_s, u"7,5"_s, u"10"_s, u"6"_s, u"9"_s, u"5"_s};
        const QStringList times{u"35"_s, u"41"_s, u"28"_s, u"52"_s, u"30"_s, u"45"_s};
        // Answers the finished question Yes; its Enter is counted by hand, because the scripted
        // interface takes no key.
        e.t.ui.answers = {true}; // the finished question, answered with Enter on "Ja"
        whenOpen([&](QWidget *) {
            for (int post = 0; post < 6; ++post) {
                text(points.at(post));
                key(Qt::Key_Tab);
                text(times.at(post));
                // After the last time no Tab is typed; Return saves at once.
                if (post == 5)
                    break;
                key(Qt::Key_Tab);
                // Two more Tabs pass the two cells of the additional game at each of the first
                // five posts, 10 more keys in all.
                if (addGame) {
                    key(Qt::Key_Tab);
                    key(Qt::Key_Tab);
                }
            }
            key(Qt::Key_Return);
        });
        // 5 keys find and open: Ctrl+F, the 2 digits of the start number, and two Returns.
        key(Qt::Key_F, Qt::ControlModifier);
        text(QString::number(e.t.data.ReadTeam(team)->StartNr));
        key(Qt::Key_Return); // to the grid
        key(Qt::Key_Return); // open the results
        ++keys; // Enter on "Ja" in the finished question
        QCOMPARE(e.t.ui.texts(u"yesno"_s).size(), 1);
        QVERIFY(e.t.data.ReadEntry(e.event, team)->Abgeschlossen);
        // 8 + 7.5 × 1.5 + 10 + 6 × 2 + 9 + 5 = 55.25, each post's points times its factor.
        QCOMPARE(e.t.data.TotalPoints(e.event, team, false, false),
                 8 + 7.5 * 1.5 + 10 + 6 * 2 + 9 + 5);
        // 35 + 41 + 28 + 52 + 30 + 45 = 231; the times are not weighted.
        QCOMPARE(e.t.data.TotalTime(e.event, team, false, false), 231.0);
        qInfo("keys for one participant's results at six posts: %d", keys);
        // 5 + 21 digits (9 for the points, 12 for the times) + 11 Tabs + 1 + 1 = 39; with the
        // additional game 49.
        QCOMPARE(keys, expected);
    }

    void previewIsNavigatedAndClosedByKeys()
    {
        Evening e;
        // 150 rows fill at least three pages, which the page key checks need.
        const Report::ReportDocument list = ReportTestUtil::rankListDocument(150);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(u"liste.pdf"_s));
        // The progress dialog is switched off while printing, so it does not get in the way of the
        // key presses, and on again after the preview.
        ReportPrinting::setProgressShown(false);
        QList<int> pages;
        bool focusOnPage = false;
        bool closed = false;
        whenOpen([&](QWidget *dialog) {
            auto *preview = qobject_cast<ReportPreviewDialog *>(dialog);
            // The page has the focus: the arrows scroll it, the page keys turn the pages.
            focusOnPage = controlName(QApplication::focusWidget()) == u"previewScrollArea"_s;
            // pageCount first, then currentPage after each key; the pages are counted from 0.
            pages << preview->pageCount();
            for (auto [key, modifiers] : QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                     {Qt::Key_PageDown, {}},
                     {Qt::Key_End, Qt::ControlModifier},
                     {Qt::Key_PageUp, {}},
                     {Qt::Key_Home, Qt::ControlModifier}}) {
                press(key, modifiers);
                pages << preview->currentPage();
            }
            // Ctrl+P prints the whole list to the PDF printer, so its page count must equal the
            // preview's.
            press(Qt::Key_P, Qt::ControlModifier); // printed at once, the preview stays
            // A button's access key clicks it a moment later, as a click would show.
            press(Qt::Key_C, Qt::AltModifier); // "Schließen"
            // The access key clicks the button a moment later, so the close is waited for, not
            // checked at once.
            closed = QTest::qWaitFor([dialog] { return !dialog->isVisible(); });
        });
        ReportPreviewDialog::preview(list, &printer, e.t.ui, &e.main());
        ReportPrinting::setProgressShown(true);
        QVERIFY(focusOnPage);
        QCOMPARE(ReportTestUtil::pdfPageCount(printer.outputFileName()), pages.first());
        QVERIFY(pages.first() >= 3);
        const int last = pages.first() - 1;
        // With 3 pages: 3 pages in all, then page 1 after PageDown, 2 after Ctrl+End, 1 after
        // PageUp and 0 after Ctrl+Home.
        QCOMPARE(pages, (QList<int>{last + 1, 1, last, last - 1, 0}));
        QVERIFY(closed);
    }
};

// QTEST_MAIN creates the QApplication the windows need and runs every private slot as a test.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
