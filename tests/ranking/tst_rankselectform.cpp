/*
 * Checks the rank list selection dialog: FormShow puts a RankListChoice into the category combo
 * box and the kind radio buttons, readChoice copies the controls back into a choice, choose runs
 * the dialog modally, and OKBtnClick refuses to accept without a category. Each test gives the
 * form a Forms whose ui is a ScriptedUserInterface, which records the messages the form shows. The
 * modal test drives the dialog through a callback registered with onNextModal before choose is
 * called.
 */
#include "ranking/ui/RankSelectForm.h"
#include "session/UserInterface.h"
#include "session/ui/Forms.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedUserInterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a choice over three categories, with the "all" entry proposed. categoryNumbers runs
// parallel to categoryItems, so index 1 (Junioren) is number 2 and index 2 (Senioren) is number 1.
// kindEnabled follows addGame, which the test checks as the enabled state of the kind group box.
RankListChoice choice(bool addGame, int kind)
{
    RankListChoice c;
    c.categoryItems = {u"Alle (Gemischt)"_s, u"Junioren"_s, u"Senioren"_s};
    c.categoryNumbers = {0, 2, 1};
    c.categoryIndex = 0;
    c.kind = kind;
    c.kindEnabled = addGame;
    return c;
}

} // namespace

class TestRankSelectForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheChoice_data()
    {
        QTest::addColumn<bool>("addGame");
        QTest::addColumn<int>("kind");
        QTest::newRow("additional game proposed") << true << 1;
        QTest::newRow("no additional game") << false << 0;
    }

    void showsTheChoice()
    {
        QFETCH(bool, addGame);
        QFETCH(int, kind);
        ScriptedUserInterface ui;
        Forms forms;
        forms.ui = &ui;
        TRankSelectForm form(forms, nullptr);
        form.FormShow(choice(addGame, kind));
        QCOMPARE(form.windowTitle(), u"Rangliste erstellen"_s);
        auto *combo = form.findChild<QComboBox *>(u"ComboBox1"_s);
        QVERIFY(combo);
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->currentText(), u"Alle (Gemischt)"_s);
        auto *kinds = form.findChild<QGroupBox *>(u"RadioGroup1"_s);
        QCOMPARE(kinds->title(), u"Welche Rangliste soll erstellt werden"_s);
        QCOMPARE(kinds->isEnabled(), addGame);
        // The radio buttons are named by kind, so the one named for the proposed kind must be the
        // checked one.
        QVERIFY(form.findChild<QRadioButton *>(u"RadioKind%1"_s.arg(kind))->isChecked());

        combo->setCurrentIndex(2);
        RankListChoice chosen = choice(addGame, kind);
        // readChoice takes the combo's new index 2 into categoryIndex; no radio button was
        // touched, so the kind stays as proposed.
        form.readChoice(chosen);
        QCOMPARE(chosen.categoryIndex, 2);
        QCOMPARE(chosen.kind, kind);
    }

    // Driven by keys as an operator would: the proposed category is chosen, Alt+G ticks
    // "Auch bereits gedruckte Teams", Enter confirms.
    void withPrintedIsOffByDefaultAndTickedByItsKey()
    {
        ScriptedUserInterface ui;
        Forms forms;
        forms.ui = &ui;
        TRankSelectForm form(forms, nullptr);
        RankListChoice proposed = choice(false, 0);
        proposed.categoryIndex = 2;
        // The callback drives the dialog that choose opens next, and checks it from inside before
        // confirming.
        onNextModal([](QWidget *dialog) {
            auto *check = childOf<QCheckBox>(*dialog, "WithPrintedCheck");
            QCOMPARE(check->text(), u"Auch bereits &gedruckte Teams"_s);
            QVERIFY(!check->isChecked());
            // Access keys reach the active window only.
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog, Qt::Key_G, Qt::AltModifier);
            QTRY_VERIFY(check->isChecked()); // an access key clicks with a short animation
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QVERIFY(form.choose(proposed));
        // categoryText follows categoryIndex 2 to its item, Senioren, which shows the proposed
        // index survived the dialog unchanged.
        QCOMPARE(proposed.categoryText(), u"Senioren"_s);
        QVERIFY(proposed.withPrinted);

        // The next showing starts unticked again.
        RankListChoice next = choice(false, 0);
        onNextModal([](QWidget *dialog) {
            QVERIFY(!childOf<QCheckBox>(*dialog, "WithPrintedCheck")->isChecked());
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QVERIFY(form.choose(next));
        QVERIFY(!next.withPrinted);
    }

    void okNeedsACategory()
    {
        ScriptedUserInterface ui;
        Forms forms;
        forms.ui = &ui;
        TRankSelectForm form(forms, nullptr);
        RankListChoice none = choice(true, 0);
        // An index of -1 leaves the combo box without a selection.
        none.categoryIndex = -1;
        form.FormShow(none);
        // The result is set to Rejected first, so an OK click that refuses shows up as the result
        // left unchanged.
        form.setResult(QDialog::Rejected);
        form.OKBtnClick();
        QCOMPARE(ui.texts(u"information"_s),
                 QStringList{u"Wählen Sie bitt eine Kategorie aus der Liste aus."_s});
        QCOMPARE(form.result(), int(QDialog::Rejected));
        form.findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentIndex(1);
        form.OKBtnClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Only the first, refused click showed a message; the accepted one added none.
        QCOMPARE(ui.messages.size(), 1);
    }
};

QTEST_MAIN(TestRankSelectForm)
#include "tst_rankselectform.moc"
