/*
 * Drives the master-data list dialog (TDataForm) and its detail dialog through real modal widgets.
 * Each dialog runs its own modal event loop, so the test queues lambdas with onModals before the
 * call that opens the first dialog. A polling timer hands each newly active modal widget to the
 * next lambda. The lambda records what it sees into a list and presses buttons by objectName. Once
 * the list dialog is closed, the recordings and the stored data are compared.
 */
#include "data/DataLibrary.h"
#include "event/ui/DataForm.h"
#include "session/Competition.h"
#include "session/ui/Forms.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs the actions on the modal dialogs as they come up, one after the other.
void onModals(QList<std::function<void(QWidget *)>> actions)
{
    // The timer lives on the heap and deletes itself after the last action, so onModals returns at
    // once and the polling continues inside the dialogs' event loops.
    auto *timer = new QTimer;
    // Starts with the modal that is active at call time (possibly null), so it is not taken for a
    // new one. The shared_ptr lets the lambda copies share the list.
    auto seen = std::make_shared<QList<QWidget *>>();
    seen->append(QApplication::activeModalWidget());
    auto pending = std::make_shared<QList<std::function<void(QWidget *)>>>(std::move(actions));
    QObject::connect(timer, &QTimer::timeout, [timer, seen, pending] {
        QWidget *modal = QApplication::activeModalWidget();
        // Polls every 10 ms and ignores the dialog it handled last, so each new dialog receives
        // exactly one action.
        if (!modal || modal == seen->last())
            return;
        seen->append(modal);
        // Actions are paired with dialogs in the order the dialogs appear. Once the last action is
        // taken, polling stops.
        const auto action = pending->takeFirst();
        if (pending->isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
        // A timer does not fire again while its own handler runs, and the action may
        // open the next dialog from here.
        QTimer::singleShot(0, modal, [action, modal] { action(modal); });
    });
    timer->start(10);
}

// Looks the line edit up by objectName; findChild returns null when no child matches.
QLineEdit *field(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}

void press(QWidget *dialog, const char *name)
{
    dialog->findChild<QPushButton *>(QLatin1String(name))->click();
}

} // namespace

class TestMasterDataForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Opens the posts list, adds a post with an invalid factor and then a valid one, then reopens
    // the categories list and cancels an edit there.
    void detailDialogOffersTheFieldsOfItsMode()
    {
        TestDatabase t;
        t.addPost(QStringLiteral("Slalom"), 2, false);
        Forms forms;
        forms.create(*t.competition, t.ui);
        TDataForm *list = forms.DataForm;

        // Posts: a new row with a factor that is no number is refused, the dialog stays.
        // The dialogs are driven from timers, so what they show is noted and compared after.
        QStringList seen;
        // Presses CloseBtn 20 ms later on whatever modal is then active. By that time the detail
        // dialog has returned and the list dialog is on top; closing it lets the blocking
        // ItemClick call return.
        const auto closeList = [] {
            QTimer::singleShot(20, qApp,
                               [] { press(QApplication::activeModalWidget(), "CloseBtn"); });
        };
        onModals(
            {[&seen](QWidget *dataForm) {
                 // Records the first row: column 1 holds the factor with a decimal comma ("2,00"),
                 // column 2 the active flag ("Nein"), and column 0's background colour.
                 const QAbstractItemModel *model = dataForm->findChild<QTableView *>()->model();
                 seen << dataForm->windowTitle() << dataForm->findChild<QGroupBox *>()->title()
                      << model->index(0, 1).data().toString()
                      << model->index(0, 2).data().toString()
                      << model->index(0, 0).data(Qt::BackgroundRole).value<QColor>().name();
                 press(dataForm, "NewBtn");
             },
             [&seen, &t, closeList](QWidget *detail) {
                 seen << detail->findChild<QGroupBox *>()->title()
                      << QString::number(detail->height())
                      << (field(detail, "Leistungsfaktor")->isHidden() ? QStringLiteral("hidden")
                                                                       : QStringLiteral("shown"));
                 field(detail, "Bezeichnung")->setText(QStringLiteral("Tunnel"));
                 field(detail, "Leistungsfaktor")->setText(QStringLiteral("abc"));
                 detail->findChild<QCheckBox *>(QStringLiteral("Aktiv"))->setChecked(true);
                 // With "abc" as the factor, OK keeps the dialog open and shows one information
                 // message.
                 press(detail, "OkBtn");
                 seen << (detail->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"))
                      << QString::number(t.ui.texts(QStringLiteral("information")).size());
                 // A decimal comma is accepted: "1,25" is stored as 1.25.
                 field(detail, "Leistungsfaktor")->setText(QStringLiteral("1,25"));
                 press(detail, "OkBtn");
                 closeList();
             }});
        // Blocks until the list dialog closes; the queued actions run inside its event loop.
        list->PostenItemClick();
        QCOMPARE(
            seen,
            (QStringList{QStringLiteral("Stammdaten"),
                         QStringLiteral("Geben Sie die verwendeten Posten ein"),
                         QStringLiteral("2,00"), QStringLiteral("Nein"), QStringLiteral("#c0c0c0"),
                         QStringLiteral("Posten"), QStringLiteral("143"), QStringLiteral("shown"),
                         QStringLiteral("open"), QStringLiteral("1")}));
        // The new post comes after Slalom in the list Posts() returns.
        QCOMPARE(t.data.Posts().size(), 2);
        QCOMPARE(t.data.Posts().at(1).PostenBez, QStringLiteral("Tunnel"));
        QCOMPARE(t.data.Posts().at(1).Faktor, 1.25);
        QVERIFY(t.data.Posts().at(1).Aktiv);

        // Categories afterwards: no factor and no "Aktiv"; Abbrechen stores nothing.
        seen.clear();
        onModals({[](QWidget *dataForm) { press(dataForm, "EditBtn"); },
                  [&seen, closeList](QWidget *detail) {
                      // Without the factor and Aktiv fields, the dialog is 123 high instead of
                      // 143. The name is limited to 20 characters.
                      seen << detail->findChild<QGroupBox *>()->title()
                           << QString::number(detail->height())
                           << QString::number(field(detail, "Bezeichnung")->maxLength())
                           << (field(detail, "Leistungsfaktor")->isHidden()
                                   ? QStringLiteral("hidden")
                                   : QStringLiteral("shown"))
                           << (detail->findChild<QCheckBox *>(QStringLiteral("Aktiv"))->isHidden()
                                   ? QStringLiteral("hidden")
                                   : QStringLiteral("shown"));
                      field(detail, "Bezeichnung")->setText(QStringLiteral("Verworfen"));
                      press(detail, "CancelBtn");
                      closeList();
                  }});
        list->KategorienItemClick();
        QCOMPARE(
            seen,
            (QStringList{QStringLiteral("Kategorien"), QStringLiteral("123"), QStringLiteral("20"),
                         QStringLiteral("hidden"), QStringLiteral("hidden")}));
        // CancelBtn discarded the typed name, so no category exists.
        QVERIFY(t.data.Categories().isEmpty());
        QCOMPARE(t.data.Posts().size(), 2);
        // Tears the forms down while the TestDatabase still exists.
        forms.destroy();
    }
};

// Real widgets are shown, so a full QApplication is needed.
QTEST_MAIN(TestMasterDataForms)
#include "tst_masterdataforms.moc"
