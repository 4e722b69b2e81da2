/*
 * Drives the group dialog through Qt Test on a freshly built test database. The tests check the
 * layout in both modes, the F1 help page, the one-group view, where the selection lands after
 * removals and deletions, a membership whose team is gone, two groups with one name, entering into
 * the open event, and creating a group. Each test builds a Program, which writes the data, creates
 * every form and opens the event. show() then prepares the dialog the way the menu command does.
 * Yes/no questions are answered from t.ui.answers, which each test fills before the click that
 * asks. Other modal dialogs are answered through withDialogs.
 */
#include "participants/ui/GroupForm.h"
#include "participants/ui/TeamForm.h"
#include "session/ui/Forms.h"
#include "session/ui/HelpWindow.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

namespace {

// The whole program on a test database: an open event with two posts, three teams, and the
// groups "Wirbelwinde" (all three teams), "All" (one) and "Adler" (none).
struct Program
{
    // Declared before forms, so the database and the recording ui exist before forms.create
    // receives them, and are destroyed only after the destructor has run forms.destroy().
    TestDatabase t;
    Forms forms;
    // Record numbers returned by the add helpers, so that tests select and compare by number
    // rather than by name.
    int kat = 0;
    int event = 0;
    // In creation order: Arnold, Berger, Cramer.
    int teams[3] = {};
    int wirbel = 0;
    int all = 0;
    int adler = 0;

    Program()
    {
        kat = t.addCategory(QStringLiteral("Senioren"));
        t.addPost(QStringLiteral("Slalom"));
        t.addPost(QStringLiteral("Tunnel"));
        event = t.addEvent(QStringLiteral("Herbst"));
        teams[0] = t.addTeam(QStringLiteral("Arnold"), QStringLiteral("Anna"), kat, false, 0,
                             QStringLiteral("Asta"));
        teams[1] = t.addTeam(QStringLiteral("Berger"), QStringLiteral("Ben"), kat, false, 0,
                             QStringLiteral("Bello"));
        teams[2] = t.addTeam(QStringLiteral("Cramer"), QStringLiteral("Cleo"), kat, false, 0,
                             QStringLiteral("Cora"));
        // Adler is given no members and stays empty throughout.
        wirbel = t.addGroup(QStringLiteral("Wirbelwinde"), kat);
        all = t.addGroup(QStringLiteral("All"), kat);
        adler = t.addGroup(QStringLiteral("Adler"), kat);
        // Every team joins Wirbelwinde; only Berger joins All below.
        for (int team : teams)
            t.addMember(wirbel, team);
        t.addMember(all, teams[1]);
        // The forms are created only after all data is written, and the event is opened last.
        forms.create(*t.competition, t.ui);
        t.open(event);
    }
    ~Program() { forms.destroy(); }

    TGroupForm &form() { return *forms.GroupForm; }
    // Each call looks the control up again by object name; findChild gives null if no child has
    // that name.
    QListWidget *list() { return form().findChild<QListWidget *>(QStringLiteral("GroupList")); }
    QTableWidget *grid() { return form().findChild<QTableWidget *>(QStringLiteral("MemberGrid")); }
    QPushButton *button(const char *name)
    {
        return form().findChild<QPushButton *>(QLatin1String(name));
    }

    // The dialog as its menu command prepares it, shown without a modal loop of its own.
    void show(QChar mode)
    {
        // The mode is set before LoadGroups and FormShow, which then lay the dialog out for it. In
        // the data rows, ' ' is maintenance and 'G' is entry. show() is used instead of exec(), so
        // the test keeps control while the dialog is up.
        form().mode = mode;
        form().LoadGroups();
        form().FormShow();
        form().show();
    }

    QStringList groupNames()
    {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i)
            names << list()->item(i)->text();
        return names;
    }
    void selectGroup(int groupNr)
    {
        for (int i = 0; i < list()->count(); ++i) {
            // Matches on the number stored under Qt::UserRole rather than on the text, because two
            // groups may share a name.
            if (list()->item(i)->data(Qt::UserRole).toInt() == groupNr)
                list()->setCurrentRow(i);
        }
        // If this QCOMPARE fails, the failure is recorded and only this helper returns; the
        // calling test goes on.
        QCOMPARE(form().currentGroup(), groupNr);
    }
    QStringList column(int c)
    {
        QStringList texts;
        for (int row = 0; row < grid()->rowCount(); ++row)
            texts << (grid()->item(row, c) ? grid()->item(row, c)->text() : QString());
        return texts;
    }

    // Runs action; every modal dialog it opens besides the group dialog is handed to the
    // next handler of the script, and cancelled when the script has none left (or the
    // handler left it open).
    void withDialogs(QList<std::function<void(QDialog &)>> script,
                     const std::function<void()> &action)
    {
        // The timer fires only while action() is inside a nested event loop, such as a modal exec.
        // It is destroyed when withDialogs returns, which stops the polling. It checks every 5 ms.
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // The group dialog is itself modal, so it is skipped. Only dialogs opened from it
            // reach the script.
            if (!dialog || dialog == forms.GroupForm)
                return;
            // Each tick uses at most one handler. A handler that accepts closes its dialog.
            // Anything still open is rejected on the same tick, so an empty script cancels every
            // dialog.
            if (!script.isEmpty())
                script.takeFirst()(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        timer.start();
        action();
    }
};

} // namespace

class TestGroupForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothModesArrangeTheirControls_data()
    {
        QTest::addColumn<QChar>("mode");
        QTest::addColumn<QString>("firstButton");
        QTest::addColumn<bool>("printBox");
        QTest::addColumn<int>("listHeight");
        // Each row gives the mode, the first command button's text without its accelerator,
        // whether the print box is visible, and the list height in pixels.
        QTest::newRow("maintenance")
            << QChar(QLatin1Char(' ')) << QStringLiteral("Löschen") << false << 156;
        QTest::newRow("entry") << QChar(QLatin1Char('G')) << QStringLiteral("Einfügen") << true
                               << 136;
    }
    void bothModesArrangeTheirControls()
    {
        QFETCH(QChar, mode);
        QFETCH(QString, firstButton);
        QFETCH(bool, printBox);
        QFETCH(int, listHeight);
        Program p;
        // Entry mode first, so that maintenance shows it puts everything back.
        p.show(QLatin1Char('G'));
        p.show(mode);
        TGroupForm &form = p.form();
        QCOMPARE(form.windowTitle(), QStringLiteral("Gruppen verwalten"));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.isModal());
        QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("GroupFrame"))->title(),
                 QStringLiteral("&Gruppenname"));
        QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("TeamFrame"))->title(),
                 QStringLiteral("&Teams"));
        // '&' marks the accelerator and is removed before comparing.
        QCOMPARE(p.button("DeleteGroupBtn")->text().remove(u'&'), firstButton);
        auto *print = form.findChild<QCheckBox *>(QStringLiteral("PrintOnSave"));
        QCOMPARE(print->text(), QStringLiteral("Bewertungsbogen beim &Speichern drucken"));
        QCOMPARE(print->isVisible(), printBox);
        QCOMPARE(p.list()->height(), listHeight);
        if (printBox) {
            // The print box must sit between the bottom of the list and the top of the New button,
            // and must be wide enough for its text.
            QVERIFY(print->width() >= print->sizeHint().width());
            QVERIFY(print->geometry().top() >= p.list()->geometry().bottom());
            QVERIFY(print->geometry().bottom() < p.button("NewGroupBtn")->geometry().top());
        }
        for (const char *name : {"NewGroupBtn", "DeleteGroupBtn", "AddMemberBtn", "EditMemberBtn",
                                 "RemoveMemberBtn"}) {
            QPushButton *b = p.button(name);
            QVERIFY2(b->isVisible() && b->isEnabled(), name);
            // Each command button must lie wholly within its parent and be at least as wide as its
            // size hint.
            QVERIFY2(b->parentWidget()->rect().contains(b->geometry()), name);
            QVERIFY2(b->width() >= b->sizeHint().width(), name);
        }
        QCOMPARE(p.button("CloseBtn")->text(), QStringLiteral("S&chliessen"));

        // Sorted by name, whatever order the groups were created in.
        QCOMPARE(p.groupNames(),
                 (QStringList{QStringLiteral("Adler"), QStringLiteral("All"),
                              QStringLiteral("Wirbelwinde")}));
        p.selectGroup(p.wirbel);
        // Member rows read surname, first name, "mit", dog, in team order.
        QCOMPARE(p.column(0),
                 (QStringList{QStringLiteral("Arnold Anna mit Asta"),
                              QStringLiteral("Berger Ben mit Bello"),
                              QStringLiteral("Cramer Cleo mit Cora")}));
        QCOMPARE(p.column(1),
                 (QStringList{QString::number(p.teams[0]), QString::number(p.teams[1]),
                              QString::number(p.teams[2])}));
        // Column 1 holds the team numbers and is hidden from the user.
        QVERIFY(p.grid()->isColumnHidden(1));
        // A group without members: one empty row, on which the member commands do nothing.
        p.selectGroup(p.adler);
        QCOMPARE(p.column(0), QStringList{QString()});
        p.button("RemoveMemberBtn")->click();
        p.button("EditMemberBtn")->click();
        // On the blank row, neither click may produce a message.
        QVERIFY(p.t.ui.messages.isEmpty());
    }

    void f1OpensItsHelpPage()
    {
        Program p;
        // The help folder comes from the VELUNDA_SOURCE_DIR environment variable. It is cleared
        // again at the end so that later tests do not see it.
        HelpWindow::setHelpFolder(qEnvironmentVariable("VELUNDA_SOURCE_DIR")
                                  + QStringLiteral("/help"));
        p.show(QLatin1Char(' '));
        p.form().activateWindow();
        // Key clicks reach the list only once the dialog's window is active.
        QVERIFY(QTest::qWaitForWindowActive(&p.form()));
        QTest::keyClick(p.list(), Qt::Key_F1);
        HelpWindow *help = HelpWindow::current();
        QVERIFY(help && help->isVisible());
        // The browser must show exactly the page that topicUrl builds for this dialog's topic.
        QCOMPARE(help->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"))->source(),
                 help->topicUrl(1033));
        help->close();
        HelpWindow::setHelpFolder(QString());
    }

    void oneGroupViewDisablesTheChangingCommands()
    {
        Program p;
        QStringList names;
        QStringList members;
        QList<bool> enabled;
        // Opened from the participant list on the group called "All".
        QTimer::singleShot(0, &p.form(), [&] {
            names = p.groupNames();
            members = p.column(0);
            for (const char *name : {"NewGroupBtn", "DeleteGroupBtn", "AddMemberBtn",
                                     "RemoveMemberBtn", "EditMemberBtn", "CloseBtn"})
                enabled << p.button(name)->isEnabled();
            p.form().reject();
        });
        // ShowTeamItemClick returns only after the dialog has closed, so everything checked
        // afterwards was captured by the lambda above.
        p.form().ShowTeamItemClick(p.all);
        QCOMPARE(names, QStringList{QStringLiteral("All")});
        QCOMPARE(members, QStringList{QStringLiteral("Berger Ben mit Bello")});
        // In the order of the name list above, only Edit and Close stay enabled.
        QCOMPARE(enabled, (QList<bool>{false, false, false, false, true, true}));

        // The menu command lists every group again, with its commands.
        QTimer::singleShot(0, &p.form(), [&] {
            names = p.groupNames();
            enabled = {p.button("NewGroupBtn")->isEnabled(), p.button("AddMemberBtn")->isEnabled()};
            p.form().reject();
        });
        // The same capture-and-reject pattern, now through the menu command.
        p.form().MaintainGroupsItemClick();
        QCOMPARE(names.size(), 3);
        QCOMPARE(enabled, (QList<bool>{true, true}));
    }

    void selectionKeepsItsPlace()
    {
        Program p;
        p.show(QLatin1Char(' '));
        p.selectGroup(p.wirbel);
        // Row 1 is Berger.
        p.grid()->setCurrentCell(1, 0);
        // The answer is used by the removal question; false declines it, so all three members
        // remain.
        p.t.ui.answers = {false};
        p.button("RemoveMemberBtn")->click();
        QCOMPARE(p.column(1).size(), 3);
        p.t.ui.answers = {true};
        // Accepting removes Berger, which leaves Arnold and Cramer while Wirbelwinde stays
        // selected.
        p.button("RemoveMemberBtn")->click();
        QCOMPARE(p.column(1),
                 (QStringList{QString::number(p.teams[0]), QString::number(p.teams[2])}));
        QCOMPARE(p.form().currentGroup(), p.wirbel);

        // The deleted group's place goes to the next one, and its members are shown.
        p.selectGroup(p.all);
        p.t.ui.answers = {true};
        // All stood at row 1 of Adler, All, Wirbelwinde. After the deletion, row 1 holds
        // Wirbelwinde, which becomes current and shows its remaining two members.
        p.button("DeleteGroupBtn")->click();
        QCOMPARE(p.t.ui.texts(QStringLiteral("yesno")).last(),
                 QStringLiteral("Wollen Sie die Gruppe All wirklich löschen?"));
        QCOMPARE(p.groupNames(),
                 (QStringList{QStringLiteral("Adler"), QStringLiteral("Wirbelwinde")}));
        QCOMPARE(p.list()->currentRow(), 1);
        QCOMPARE(p.form().currentGroup(), p.wirbel);
        QCOMPARE(p.column(1).size(), 2);
        // Deleting the last group of the list selects the first.
        p.t.ui.answers = {true};
        // Wirbelwinde is now the last row. No row follows it, so the selection falls back to row
        // 0, Adler, whose blank row is shown.
        p.button("DeleteGroupBtn")->click();
        QCOMPARE(p.groupNames(), QStringList{QStringLiteral("Adler")});
        QCOMPARE(p.form().currentGroup(), p.adler);
        QCOMPARE(p.column(0), QStringList{QString()});
    }

    // A membership can outlive its team only through outside changes to the files; it is
    // listed so that it can be removed, but there is nothing to edit.
    void memberWhoseTeamHasGoneIsOnlyRemoved()
    {
        Program p;
        // The team row is deleted directly in SQL, bypassing Groups, so Cramer's membership in
        // Wirbelwinde remains.
        p.t.db().exec(QStringLiteral("DELETE FROM Team WHERE TeamNr = ")
                      + QString::number(p.teams[2]));
        p.show(QLatin1Char(' '));
        p.selectGroup(p.wirbel);
        QCOMPARE(p.column(1).last(), QString::number(p.teams[2]));
        p.grid()->setCurrentCell(2, 0);
        int dialogs = 0;
        // Counts any dialog that Edit opens; zero means Edit did nothing for a member whose team
        // row is gone.
        p.withDialogs({[&](QDialog &) {
                          ++dialogs;
                      }},
                      [&] { p.button("EditMemberBtn")->click(); });
        QCOMPARE(dialogs, 0);
        p.t.ui.answers = {true};
        // Removal still works for that member, leaving Arnold and Berger.
        p.button("RemoveMemberBtn")->click();
        QCOMPARE(p.column(1),
                 (QStringList{QString::number(p.teams[0]), QString::number(p.teams[1])}));
    }

    void twoGroupsOfOneNameAreTold()
    {
        Program p;
        // The twin has the same name and category as Adler but holds Cramer, while Adler stays
        // empty.
        const int twin = p.t.addGroup(QStringLiteral("Adler"), p.kat);
        p.t.addMember(twin, p.teams[2]);
        // A team with the surname Adler must not appear in the list; only the two groups count.
        p.t.addTeam(QStringLiteral("Adler"), QString(), p.kat);
        p.show(QLatin1Char(' '));
        QCOMPARE(p.groupNames().count(QStringLiteral("Adler")), 2);
        p.selectGroup(twin);
        QCOMPARE(p.column(1), QStringList{QString::number(p.teams[2])});
        p.selectGroup(p.adler);
        QCOMPARE(p.column(0), QStringList{QString()});

        p.selectGroup(twin);
        p.t.ui.answers = {true};
        p.button("DeleteGroupBtn")->click();
        // Only the selected twin is deleted, which shows that deletion goes by group number and
        // not by name.
        QVERIFY(!p.t.data.ReadTeam(twin));
        QVERIFY(p.t.data.ReadTeam(p.adler));
        QCOMPARE(p.groupNames().count(QStringLiteral("Adler")), 1);
    }

    void insertEntersTheSelectedGroupAndPrints()
    {
        Program p;
        // In entry mode 'G', the button named DeleteGroupBtn carries "Einfügen" and enters the
        // selected group.
        p.show(QLatin1Char('G'));
        p.selectGroup(p.wirbel);
        p.form().findChild<QCheckBox *>(QStringLiteral("PrintOnSave"))->setChecked(true);
        p.button("DeleteGroupBtn")->click();
        QVERIFY(p.t.data.ReadEntry(p.event, p.wirbel)->IsGroup);
        for (int team : p.teams)
            QCOMPARE(p.t.data.ReadEntry(p.event, team)->GroupNr, p.wirbel);
        // Four printed cards: the group's own and one for each of its three members.
        QCOMPARE(p.t.ui.printed.size(), 4);
        QVERIFY(!p.t.data.ReadEntry(p.event, p.all));
        // After entering, the dialog stays open, and no message is shown.
        QVERIFY(p.form().isVisible());
        QVERIFY(p.t.ui.messages.isEmpty());
    }

    // The team dialog is scripted from outside: the group it would save is written here and
    // its number handed back the way the dialog reports a save.
    void newGroupIsEnteredAndSelected()
    {
        Program p;
        p.show(QLatin1Char(' '));
        p.selectGroup(p.adler);
        int created = 0;
        // Checks that the dialog is the team form, writes a group named Neu as the team form
        // would, reports its number through TeamNr and accepts.
        const auto saveGroup = [&](QDialog &dialog) {
            QCOMPARE(&dialog, static_cast<QDialog *>(p.forms.TeamForm));
            created = p.t.addGroup(QStringLiteral("Neu"), p.kat);
            p.forms.TeamForm->TeamNr = created;
            dialog.accept();
        };
        // Cancelled: nothing.
        p.withDialogs({}, [&] { p.button("NewGroupBtn")->click(); });
        // With the team dialog cancelled, there are still three groups and no entries.
        QCOMPARE(p.groupNames().size(), 3);
        QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), 0);

        // The member choice that follows is cancelled.
        p.withDialogs({saveGroup}, [&] { p.button("NewGroupBtn")->click(); });
        QVERIFY(created > 0);
        QCOMPARE(p.groupNames(),
                 (QStringList{QStringLiteral("Adler"), QStringLiteral("All"), QStringLiteral("Neu"),
                              QStringLiteral("Wirbelwinde")}));
        // The new group becomes current and is found among the sorted names between All and
        // Wirbelwinde.
        QCOMPARE(p.form().currentGroup(), created);
        QCOMPARE(p.list()->currentItem()->text(), QStringLiteral("Neu"));
        QCOMPARE(p.column(0), QStringList{QString()});
        // Entered at once, in maintenance mode too, as a group without members.
        QVERIFY(p.t.data.ReadEntry(p.event, created)->IsGroup);
        // One entry, for the new group only. A group without members has no result rows.
        QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM TeamsProAnlass")), 1);
        QCOMPARE(p.t.count(QStringLiteral("SELECT count(*) FROM Parcours")), 0);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestGroupForm)
#include "tst_groupform.moc"
