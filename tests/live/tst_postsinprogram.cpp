/*
 * Tests results that post judges send over the live HTTP server while the main program runs. The
 * Program fixture builds two posts, two teams entered in one event with a result row per post
 * each, creates the forms and opens the event. postSaves logs in with a post's code and sends one
 * result, returning the HTTP status. The tests check the grid totals after saves from the
 * program's own server (at once) and from a second LiveServer on the same database directory (by
 * polling), the delay while a modal dialog is open, and how ResultSheet handles a judge saving
 * into a sheet the operator has open.
 */
#include "app/ui/MainForm.h"
#include "app/ui/ParticipantModel.h"
#include "engine/Snapshots.h"
#include "engine/Statement.h"
#include "live/LiveServer.h"
#include "live/PostAccess.h"
#include "live/ui/LiveResultsDialog.h"
#include "reportengine/render/ReportRenderer.h"
#include "results/ResultSheet.h"
#include "results/ui/TeamResultForm.h"
#include "session/ui/Forms.h"
#include "support/HttpClient.h"
#include "support/ModalDialogs.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Listening without a port lets the system choose one. The probe closes when it goes out of scope
// and leaves the number free for the dialog's spin box.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The program on an evening of two posts (factors 2 and 1) and two teams.
struct Program
{
    TestDatabase t;
    Forms forms;
    int event = 0;
    int slalom = 0;
    int tunnel = 0;
    int anna = 0;
    int bruno = 0;

    // addResult stores 2 points and 10 time per post directly, so each team's grid total starts at
    // 2 + 2 = 4.
    Program()
    {
        const int kat = t.addCategory(u"Senioren"_s);
        slalom = t.addPost(u"Slalom"_s, 2);
        tunnel = t.addPost(u"Tunnel"_s, 1);
        event = t.addEvent(u"Herbst"_s);
        anna = t.addTeam(u"Amsel"_s, u"Anna"_s, kat, false, 1);
        bruno = t.addTeam(u"Buch"_s, u"Bruno"_s, kat, false, 2);
        for (const int team : {anna, bruno}) {
            t.addEntry(event, team, team == anna ? 1 : 2);
            for (const int p : {slalom, tunnel})
                t.addResult(event, p, team, 2, 10);
        }
        forms.create(*t.competition, t.ui);
        t.open(event);
    }
    // Member destructors run after this body, so the forms are destroyed while the database still
    // exists.
    ~Program() { forms.destroy(); }

    TMainForm &main() { return *forms.MainForm; }

    // The points total the grid shows for a team.
    QString gridPoints(int teamNr)
    {
        ParticipantModel *model = main().participantModel();
        // The row is looked up through participantIndex, so the grid order does not matter.
        const int row = t.competition->participantIndex(teamNr);
        return model->data(model->index(row, ParticipantModel::CalcSumOfPoints), Qt::DisplayRole)
            .toString();
    }

    // The column name is spliced into the SQL text because a column cannot be bound as a
    // parameter. Returns -1 when no row matches.
    double stored(const char *column, int postenNr, int teamNr)
    {
        Statement s(t.db(),
                    u"SELECT %1 FROM Parcours WHERE AnlassNr = :a AND PostenNr = :p AND "
                    "TeamNr = :t"_s.arg(QLatin1String(column)));
        s.bind("a", event).bind("p", postenNr).bind("t", teamNr);
        return s.next() ? s.real(0) : -1;
    }
};

// A judge saving at a post of a running server: the status of the answer.
int postSaves(LiveServer &server, int postenNr, int teamNr, double punkte, double zeit)
{
    // The code stays empty if the server lists no code for this post.
    QString code;
    for (const PostCode &c : server.postCodes()) {
        if (c.postenNr == postenNr)
            code = c.code;
    }
    // The login answer carries a token in JSON, sent back as a Bearer header with the result.
    const QByteArray token =
        httpPost(server.port(), "/api/login",
                 QJsonDocument(QJsonObject{{u"postenNr"_s, postenNr}, {u"code"_s, code}}).toJson())
            .json()
            .object()
            .value(u"token")
            .toString()
            .toLatin1();
    return httpPost(
               server.port(), "/api/ergebnis",
               QJsonDocument(
                   QJsonObject{{u"teamNr"_s, teamNr}, {u"punkte"_s, punkte}, {u"zeit"_s, zeit}})
                   .toJson(),
               {"Authorization: Bearer " + token})
        .status;
}

// Two decimals in the default locale, which initTestCase sets to German, so 4 becomes "4,00" as
// the grid shows it.
QString de(double value)
{
    return QLocale().toString(value, 'f', 2);
}

} // namespace

// A judge's save in the running program: the grid shows it, the result dialog keeps it.
class TestPostsInProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void gridShowsASaveOfItsOwnServerAtOnce()
    {
        Program p;
        p.main().action(u"LiveItem"_s)->trigger();
        auto *dialog = p.main().findChild<LiveResultsDialog *>(u"LiveResultsDialog"_s);
        QVERIFY(dialog);
        // A free port avoids a clash with a fixed number.
        childOf<QSpinBox>(*dialog, "LivePort")->setValue(freePort());
        QTest::mouseClick(childOf<QPushButton>(*dialog, "LiveStartStop"), Qt::LeftButton);
        QVERIFY(dialog->server().isRunning());
        QCOMPARE(dialog->findChildren<QLabel *>(u"LivePostCode"_s).size(), 2);
        QCOMPARE(dialog->findChildren<QLabel *>(u"LivePostQrCode"_s).size(), 2);
        // Selects a row to check afterwards that the refresh keeps the selection.
        p.main().setCurrentRow(1);

        // The judge sends 5 points at Slalom (factor 2). The stored value is 5 × 2 = 10, so the
        // total goes from 2 + 2 = 4 to 10 + 2 = 12.
        QCOMPARE(p.gridPoints(p.anna), de(4));
        QCOMPARE(postSaves(dialog->server(), p.slalom, p.anna, 5, 12), 200);
        // No waiting: the answer comes after the grid has been refreshed.
        QCOMPARE(p.gridPoints(p.anna), de(12));
        QCOMPARE(p.main().currentRow(), 1);
        QCOMPARE(p.stored("Punkte", p.slalom, p.anna), 10.0);
        // A judge's save counts as results entered: the regular snapshot is taken.
        const QList<Snapshot> snapshots = Snapshots::list(p.t.databaseDir());
        QCOMPARE(snapshots.size(), 1);
        QCOMPARE(snapshots.first().cause, u"Ergebniseingabe"_s);

        // The cards: one per post, with its code and a QR code to scan.
        QTest::mouseClick(childOf<QPushButton>(*dialog, "LivePostCards"), Qt::LeftButton);
        // The report preview is recorded by t.ui instead of being shown.
        QCOMPARE(p.t.ui.previews.size(), 1);
        const Report::ReportDocument &cards = p.t.ui.previews.first();
        QCOMPARE(cards.title, u"Zugangskarten für Posten"_s);
        QCOMPARE(cards.data.rows.size(), 2);
        QCOMPARE(cards.data.value(0, u"Posten"_s).toString(), u"Posten %1: Slalom"_s.arg(p.slalom));
        QCOMPARE(cards.data.value(0, u"Code"_s).toString(), dialog->server().postCodes()[0].code);
        // Each card paints its code where the layout puts it: dark modules on white.
        const Render::ReportRenderer renderer(cards);
        QCOMPARE(renderer.pageCount(), 1);
        constexpr double Dpi = 100;
        const QImage page = renderer.renderPage(0, Dpi);
        // Converts millimetres to pixels at 100 dpi with 25.4 mm per inch; for example, 70 mm
        // gives int(275.6) = 275.
        const auto px = [](double mm) {
            return int(mm / 25.4 * Dpi);
        };
        const QRect code(px(10 + 8), px(10 + 36), px(70), px(70)); // page margins of 10 mm
        int dark = 0;
        // Samples every second pixel in both directions, so about a quarter of the area's pixels
        // are looked at.
        for (int y = code.top(); y < code.bottom(); y += 2) {
            for (int x = code.left(); x < code.right(); x += 2)
                dark += qGray(page.pixel(x, y)) < 64;
        }
        // More than a fifth of the sampled pixels must be dark (gray below 64); with a 275-pixel
        // square that means more than 275 × 275 / 4 / 5 = 3781.
        QVERIFY2(dark > code.width() * code.height() / 4 / 5, qPrintable(QString::number(dark)));

        // Writes images only when SCREENSHOT_DIR is set.
        if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR"); !dir.isEmpty()) {
            QTest::qWait(100); // the dialog grows to its codes once the event loop runs
            dialog->grab().save(dir + u"/live-dialog.png"_s);
            renderer.writePdf(dir + u"/post-cards.pdf"_s); // as printed
        }
    }

    void gridShowsASaveBesideTheProgramWithinTwoSeconds()
    {
        Program p;
        // Another server on the same files, as velunda-cli serve on a second computer.
        LiveServer beside;
        beside.setSource(p.t.databaseDir(), p.event);
        // Port 0 lets the system choose; postSaves reads the port back from the server.
        beside.start(0, QHostAddress::LocalHost);
        QCOMPARE(postSaves(beside, p.tunnel, p.bruno, 7, 12), 200);
        // Polls for up to 2000 ms. Bruno's total is Slalom 2 + Tunnel 7 × 1 = 9.
        QTRY_COMPARE_WITH_TIMEOUT(p.gridPoints(p.bruno), de(9), 2000);
    }

    // A save from the second server is not shown in the grid while the operator has a modal dialog
    // open.
    void gridWaitsWhileTheOperatorIsInADialog()
    {
        Program p;
        LiveServer beside;
        beside.setSource(p.t.databaseDir(), p.event);
        beside.start(0, QHostAddress::LocalHost);
        p.main().setCurrentRow(p.t.competition->participantIndex(p.anna));
        QString whileOpen;
        // Runs once the modal opened by the double-click appears. It saves from the second server
        // and waits 1.2 s, which is longer than a refresh took in the test before, then reads the
        // grid.
        onNextModal([&](QWidget *) {
            QCOMPARE(postSaves(beside, p.tunnel, p.anna, 7, 12), 200);
            QTest::qWait(1200);
            whileOpen = p.gridPoints(p.anna);
        });
        p.main().DBGrid1DblClick();
        // While the dialog was open, the total stayed at 4. Only after it is closed does the grid
        // reach 2 + 7 = 9.
        QCOMPARE(whileOpen, de(4));
        QTRY_COMPARE_WITH_TIMEOUT(p.gridPoints(p.anna), de(9), 2000);
    }

    void resultDialogKeepsAPostsSave_data()
    {
        QTest::addColumn<bool>("typeOverIt");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<double>("slalomAfter");
        QTest::newRow("other cell: nothing asked, the post's value stays")
            << false << false << 14.0;
        QTest::newRow("same cell, No: the post's value stays") << true << false << 14.0;
        QTest::newRow("same cell, Yes: the operator's value") << true << true << 3.0;
    }

    // The sheet is loaded before the judge's save, so the values it opened with are the old ones.
    void resultDialogKeepsAPostsSave()
    {
        QFETCH(bool, typeOverIt);
        QFETCH(bool, answer);
        QFETCH(double, slalomAfter);
        Program p;
        ResultSheet sheet(p.t.data);
        sheet.Load(p.t.competition->participants().at(0), false);
        LiveServer beside;
        beside.setSource(p.t.databaseDir(), p.event);
        beside.start(0, QHostAddress::LocalHost);
        // While the operator has the dialog open, the slalom's judge stores 7 points (14).
        QCOMPARE(postSaves(beside, p.slalom, p.anna, 7, 12), 200);

        // Row 1 is the tunnel and row 0 the slalom, in the order the posts were added.
        QVERIFY(sheet.setValue(1, ResultSheet::Points, 3)); // the tunnel
        if (typeOverIt)
            QVERIFY(sheet.setValue(0, ResultSheet::Points, 1.5));
        // The first answer declines marking the entry finished. The second answers the overwrite
        // question, which appears only when a cell changed by the post was also typed over.
        p.t.ui.answers = {false, answer}; // not finished; overwrite?
        bool finished = false;
        sheet.SaveResults(p.t.ui, finished);
        const QStringList questions = p.t.ui.texts(u"yesno"_s);
        QCOMPARE(questions.size(), typeOverIt ? 2 : 1);
        // The opened value 1,00 is the stored 2 divided by factor 2. The judge's 7 is shown as
        // entered. Answering Yes stores the operator's 1.5 × 2 = 3.0 instead of 14.
        if (typeOverIt)
            QVERIFY2(questions.last().contains(u"Slalom, Punkte: geöffnet mit 1,00, jetzt 7,00, "
                                               "Ihre Eingabe 1,50"_s),
                     qPrintable(questions.last()));
        QCOMPARE(p.stored("Punkte", p.slalom, p.anna), slalomAfter);
        QCOMPARE(p.stored("Zeit", p.slalom, p.anna), 12.0); // not typed over: the post's
        QCOMPARE(p.stored("Punkte", p.tunnel, p.anna), 3.0);
    }
};

QTEST_MAIN(TestPostsInProgram)
#include "tst_postsinprogram.moc"
