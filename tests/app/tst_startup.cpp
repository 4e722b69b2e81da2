/*
 * Tests how the program starts and how it closes, using a temporary program directory that holds a
 * "Database" folder and a Velunda.ini settings file. Program follows main(): write the settings
 * and events first, then call start() to build the Competition and the forms and show the main
 * window, then call close() with the scripted answer to the exit question. The settings file is
 * read at start and written only on a Yes at exit. The tests cover the database path and its
 * fallback, the window layout, the previous event, error reporting, button texts and the window
 * icon.
 */
#include "app/IniFile.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/MainForm.h"
#include "app/ui/VelundaApplication.h"
#include "data/DataLibrary.h"
#include "engine/Database.h"
#include "engine/DatabaseError.h"
#include "engine/Statement.h"
#include "participants/ui/TeamForm.h"
#include "session/Competition.h"
#include "session/DataLocation.h"
#include "session/ui/Forms.h"
#include "support/ScriptedUserInterface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// A program directory with its own "Database", started and closed the way main() does it.
class Program
{
public:
    Program()
    {
        // Called before any tables are created, so the tables of this fixture are made with
        // durable writes turned off.
        Database::setDurable(false);
        // createTables needs the folder to exist already.
        QDir(dir.path()).mkdir(QStringLiteral("Database"));
        Database::createTables(databaseDir());
        // The temporary root is the program directory, and the default database sits below it in
        // "Database".
        data.setDataDirectory(dir.path());
    }
    // The forms are destroyed before the members, so no window outlives the Competition it shows.
    ~Program() { forms.destroy(); }

    QString databaseDir() const { return QDir(dir.path()).filePath(QStringLiteral("Database")); }
    QString iniPath() const { return QDir(dir.path()).filePath(QStringLiteral("Velunda.ini")); }

    // QVERIFY in a helper returns only from the helper, so a failed open still lets the calling
    // test go on.
    void writeIni(const QByteArray &text) const
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Returns an empty array when the file is missing, so a file that is missing and a file that
    // is empty read the same here.
    QByteArray ini() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An event written straight into the database before start-up.
    int addEvent(const QString &dbDir, const QString &name)
    {
        // A second DataLibrary on the same program directory, closed again before start(), so the
        // program opens the database afresh and finds the row there.
        DataLibrary other;
        other.setDataDirectory(dir.path());
        other.OpenDatabase(dbDir);
        EventRow row;
        row.AnlassBez = name;
        row.Rangberechnung = QStringLiteral("Nach Punkten");
        other.SaveEvent(row);
        other.CloseDatabase();
        // Read back after SaveEvent, which gives the row its number.
        return row.AnlassNr;
    }

    // Builds a new Competition on each call, so a second start after forms.destroy() begins clean.
    // processEvents lets queued start-up work run before the test looks at the window.
    void start(const std::optional<DataLocation> &location = {})
    {
        competition = std::make_unique<Competition>(data, ui);
        if (location)
            competition->setDataLocation(*location);
        forms.create(*competition, ui);
        forms.MainForm->show();
        QCoreApplication::processEvents();
    }
    TMainForm *window() const { return forms.MainForm; }
    QString statusText() const
    {
        return window()->findChild<QLabel *>(QStringLiteral("statusFirst"))->text();
    }

    // Closes the main window with the operator's answer to the exit question.
    bool close(bool yes)
    {
        // Exactly one answer is queued, for the exit question. The result is false when No refuses
        // the close and the window stays open.
        ui.answers = {yes};
        return window()->close();
    }

    QTemporaryDir dir;
    DataLibrary data;
    ScriptedUserInterface ui;
    std::unique_ptr<Competition> competition;
    Forms forms;
};

// Finds the first line, in any section, that begins with key followed by "=", and returns the rest
// of the line trimmed. For example, "FormWidth=1006\r" gives "1006". Returns "<missing>" when no
// line matches, so an absent key can be compared like a value.
QString section(const QByteArray &ini, const QString &key)
{
    for (const QString &line : QString::fromUtf8(ini).split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1).trimmed();
    }
    return QStringLiteral("<missing>");
}

// Throws a DatabaseError out of its event handler for QEvent::User and passes every other event on
// to QObject, so a test can see what the application does with an exception that escapes event
// dispatch.
class Thrower : public QObject
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw DatabaseError(QStringLiteral("database is locked"));
        return QObject::event(e);
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunCreatesFileAndWritesFiveKeysOnYes();
    void noToExitQuestionLeavesFileUntouched();
    void configuredPathIsKeptWhenFallingBack();
    void configuredPath_data();
    void configuredPath();
    void userDataFolderIsMadeOnFirstStartAndNamed();
    void windowLayoutFromSettings_data();
    void windowLayoutFromSettings();
    void maximisedWindowWritesMaximisedState();
    void previousEvent_data();
    void previousEvent();
    void unopenableDatabaseIsReportedOnce();
    void escapedEngineErrorIsShownAndProgramGoesOn();
    void standardButtonsAreGerman();
    void everyWindowShowsTheProgramIcon();
};

void TestStartup::firstRunCreatesFileAndWritesFiveKeysOnYes()
{
    Program p;
    // The test starts with no settings file at all.
    QVERIFY(!QFile::exists(p.iniPath()));
    p.start();
    QVERIFY(QFile::exists(p.iniPath()));
    // Start-up creates the file but leaves it empty. Keys appear only when the program exits.
    QCOMPARE(p.ini(), QByteArray());
    QVERIFY(!p.window()->isMaximized());
    // 1006×719 is the default size when the settings give none.
    QCOMPARE(p.window()->size(), QSize(1006, 719));
    QVERIFY(p.data.databaseOpen());
    QCOMPARE(p.competition->CurrentAnlassNr(), 0);

    // On Yes the exit writes the [Default] keys and closes the database.
    QVERIFY(p.close(true));
    const QByteArray ini = p.ini();
    QVERIFY(ini.startsWith("[Default]"));
    QCOMPARE(section(ini, QStringLiteral("PreviousComp")), QStringLiteral("0"));
    QCOMPARE(section(ini, QStringLiteral("DBPath")), p.databaseDir());
    QCOMPARE(section(ini, QStringLiteral("WindowState")), QStringLiteral("wsNormal"));
    QCOMPARE(section(ini, QStringLiteral("FormWidth")), QStringLiteral("1006"));
    QCOMPARE(section(ini, QStringLiteral("FormHeight")), QStringLiteral("719"));
    // Written in the order of the exit sequence.
    QVERIFY(ini.indexOf("PreviousComp") < ini.indexOf("DBPath"));
    QVERIFY(ini.indexOf("WindowState") < ini.indexOf("FormWidth"));
    QVERIFY(!p.data.databaseOpen());
}

void TestStartup::noToExitQuestionLeavesFileUntouched()
{
    Program p;
    // The file has a comment line, a smaller size and a foreign section, which must all survive.
    const QByteArray before = "; kept\n[Default]\nFormWidth=900\nFormHeight=600\n[Other]\nx=1\n";
    p.writeIni(before);
    p.start();
    QCOMPARE(p.window()->size(), QSize(900, 600));
    // With No, the window stays visible, the file keeps its bytes and the database stays open.
    QVERIFY(!p.close(false));
    QCOMPARE(p.ui.texts(QStringLiteral("yesno")),
             QStringList{QStringLiteral("Wollen Sie das Programm wirklich beenden?")});
    QVERIFY(p.window()->isVisible());
    QCOMPARE(p.ini(), before);
    QVERIFY(p.data.databaseOpen());

    // A later Yes changes only the keys of the program.
    QVERIFY(p.close(true));
    const QByteArray after = p.ini();
    // The comment line and the foreign section are kept in place around the rewritten keys.
    QVERIFY(after.startsWith("; kept\n[Default]\n"));
    QVERIFY(after.contains("[Other]\nx=1"));
}

void TestStartup::configuredPathIsKeptWhenFallingBack()
{
    Program p;
    // A folder that does not exist, so the program has to fall back to its own Database folder.
    const QString elsewhere = QDir(p.dir.path()).filePath(QStringLiteral("nowhere"));
    p.writeIni("[Default]\nDBPath=" + elsewhere.toUtf8() + "\n");
    const int event = p.addEvent(p.databaseDir(), QStringLiteral("Plauschturnier"));
    p.start();
    QVERIFY(p.data.databaseOpen());
    // The event added beforehand is opened from the fallback database, even though no PreviousComp
    // key is set.
    QCOMPARE(p.competition->CurrentAnlassNr(), event);
    // The fallback happens without any message box.
    QVERIFY(p.ui.messages.isEmpty());
    QVERIFY(p.close(true));
    // The configured path is written back unchanged, not replaced by the fallback folder.
    QCOMPARE(section(p.ini(), QStringLiteral("DBPath")), elsewhere);
}

void TestStartup::configuredPath_data()
{
    QTest::addColumn<QByteArray>("value"); // %1 stands for a folder with a database
    QTest::addColumn<QString>("note"); // in the status bar; empty when the folder is used
    // Surrounding quotes, double or single, are removed from the value before it is used as a
    // path.
    QTest::newRow("quoted, with a blank") << QByteArray("\"%1\"") << QString();
    QTest::newRow("in single quotes") << QByteArray("'%1'") << QString();
    QTest::newRow("folder that is not there")
        << QByteArray("%1/fehlt") << QStringLiteral("(das Verzeichnis gibt es nicht)");
    // "leer" exists but holds no tables, so the missing event table is the reason given.
    QTest::newRow("folder without the event table")
        << QByteArray("%1/leer") << QStringLiteral("(Anlass.dat fehlt)");
}

void TestStartup::configuredPath()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, note);
    Program p;
    // The folder name contains a blank, to test the quoted rows.
    const QString club = QDir(p.dir.path()).filePath(QStringLiteral("Club Daten"));
    QDir().mkpath(club + QStringLiteral("/leer"));
    Database::createTables(club);
    const int clubEvent = p.addEvent(club, QStringLiteral("Clubmeisterschaft"));
    const int ownEvent = p.addEvent(p.databaseDir(), QStringLiteral("Eigener"));
    // replace changes value itself, and the result is what the status text quotes back.
    const QByteArray configured = value.replace("%1", club.toUtf8());
    p.writeIni("[Default]\nDBPath=" + configured + "\n");
    p.start();
    // Whether the configured folder is used or the program falls back, no message box is shown.
    QVERIFY(p.ui.messages.isEmpty());
    // An empty note means the configured folder is opened and the status bar stays empty.
    // Otherwise the program's own Database folder is opened and the status bar explains why.
    if (note.isEmpty()) {
        QCOMPARE(p.data.openedDirectory(), club);
        QCOMPARE(p.competition->CurrentAnlassNr(), clubEvent);
        QCOMPARE(p.statusText(), QString());
    } else {
        QCOMPARE(p.data.openedDirectory(), p.databaseDir());
        QCOMPARE(p.competition->CurrentAnlassNr(), ownEvent);
        QCOMPARE(p.statusText(),
                 QStringLiteral("Der Datenbankpfad (DBPath) \"%1\" ist nicht verwendbar %2; "
                                "geöffnet ist \"%3\".")
                     .arg(QString::fromUtf8(configured), note, p.databaseDir()));
    }
}

void TestStartup::userDataFolderIsMadeOnFirstStartAndNamed()
{
    Program p;
    const QString program = QDir(p.dir.path()).filePath(QStringLiteral("bin"));
    const QString user = QDir(p.dir.path()).filePath(QStringLiteral("home/Velunda"));
    QDir().mkpath(program);
    // The predicate answers false for every path it is asked about, and with it choose() picks the
    // user folder.
    const auto notHere = [](const QString &) {
        return false;
    };
    const DataLocation location = DataLocation::choose(program, user, notHere);

    p.start(location);
    QVERIFY(p.ui.messages.isEmpty());
    // On this first start the user folder's Database is created and opened as a new, empty
    // database.
    QCOMPARE(p.data.openedDirectory(), user + QStringLiteral("/Database"));
    QCOMPARE(p.statusText(),
             QStringLiteral("Neue, leere Datenbank angelegt in ") + user
                 + QStringLiteral("/Database"));
    QCOMPARE(p.competition->CurrentAnlassNr(), 0);
    QVERIFY(p.close(true));
    // DBPath does not go into the Velunda.ini at the temporary root. It goes into the file at
    // location.settingsPath().
    QCOMPARE(section(p.ini(), QStringLiteral("DBPath")), QStringLiteral("<missing>"));
    IniFile written(location.settingsPath());
    QCOMPARE(written.readString(QStringLiteral("Default"), QStringLiteral("DBPath"), {}),
             user + QStringLiteral("/Database"));
    // Nothing at all is written into the program folder.
    QCOMPARE(QDir(program).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    // The next start finds what the first one made and says where it is.
    p.addEvent(location.defaultDatabasePath(), QStringLiteral("Frühlingsplausch"));
    // The forms must be destroyed before start() creates them again.
    p.forms.destroy();
    p.start(location);
    // The second start only names the folder, because the database already exists.
    QCOMPARE(p.statusText(), QStringLiteral("Einstellungen und Datenbank in ") + user);
    QVERIFY(p.competition->CurrentAnlassNr() != 0);
    QVERIFY(p.close(true));
}

void TestStartup::windowLayoutFromSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QSize>("size");
    // Only the "normal" row checks a size. The maximised rows give an invalid QSize, since a
    // maximised size depends on the screen.
    QTest::newRow("normal") << QByteArray("WindowState=wsNormal\nFormWidth=800\nFormHeight=500")
                            << false << QSize(800, 500);
    QTest::newRow("minimised starts maximised")
        << QByteArray("WindowState=wsMinimized") << true << QSize();
    QTest::newRow("unknown text starts maximised")
        << QByteArray("WindowState=gross") << true << QSize();
    // Values that are not numbers, or that are out of range, fall back to the default 1006×719.
    QTest::newRow("not numbers") << QByteArray("FormWidth=breit\nFormHeight=12abc") << false
                                 << QSize(1006, 719);
    QTest::newRow("absurd sizes") << QByteArray("FormWidth=-5\nFormHeight=99999999999") << false
                                  << QSize(1006, 719);
}

void TestStartup::windowLayoutFromSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, maximized);
    QFETCH(QSize, size);
    Program p;
    p.writeIni("[Default]\n" + ini + "\n");
    p.start();
    QCOMPARE(p.window()->isMaximized(), maximized);
    // A default-built QSize is -1×-1, which is invalid, so the maximised rows skip the size check.
    if (size.isValid())
        QCOMPARE(p.window()->size(), size);
    QVERIFY(p.ui.messages.isEmpty());
}

void TestStartup::maximisedWindowWritesMaximisedState()
{
    // When the window is maximised, its current size is written as FormWidth and FormHeight.
    Program p;
    p.writeIni("[Default]\nWindowState=wsMaximized\n");
    p.start();
    QVERIFY(p.window()->isMaximized());
    const QSize size = p.window()->size();
    QVERIFY(p.close(true));
    QCOMPARE(section(p.ini(), QStringLiteral("WindowState")), QStringLiteral("wsMaximized"));
    QCOMPARE(section(p.ini(), QStringLiteral("FormWidth")), QString::number(size.width()));
    QCOMPARE(section(p.ini(), QStringLiteral("FormHeight")), QString::number(size.height()));
}

void TestStartup::previousEvent_data()
{
    QTest::addColumn<QByteArray>("previous");
    // No row uses -1, and each row that cannot name an existing event expects the first event, at
    // index 0.
    QTest::addColumn<int>("opened"); // index of the event expected open, -1 for none
    QTest::newRow("existing") << QByteArray("second") << 1;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("deleted") << QByteArray("999") << 0;
    QTest::newRow("not a number") << QByteArray("zwei") << 0;
}

void TestStartup::previousEvent()
{
    QFETCH(QByteArray, previous);
    QFETCH(int, opened);
    Program p;
    const QList<int> events{p.addEvent(p.databaseDir(), QStringLiteral("Erster")),
                            p.addEvent(p.databaseDir(), QStringLiteral("Zweiter"))};
    // Event numbers exist only after addEvent, so "second" is replaced by the real number of the
    // second event.
    if (previous == "second")
        previous = QByteArray::number(events.at(1));
    p.writeIni("[Default]\nPreviousComp=" + previous + "\n");
    p.start();
    QCOMPARE(p.competition->CurrentAnlassNr(), events.at(opened));
    QVERIFY(p.competition->event().has_value());
    // Opening the previous event still leaves the main window shown and raises no message.
    QVERIFY(p.competition->mainWindowShown());
    QVERIFY(p.ui.messages.isEmpty());
}

void TestStartup::unopenableDatabaseIsReportedOnce()
{
    Program p;
    // Team.dat is replaced by bytes that are no table, so the database cannot be opened.
    QFile::remove(QDir(p.databaseDir()).filePath(QStringLiteral("Team.dat")));
    QFile foreign(QDir(p.databaseDir()).filePath(QStringLiteral("Team.dat")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a table");
    foreign.close();
    p.start();
    QVERIFY(!p.data.databaseOpen());
    QCOMPARE(p.ui.texts(QStringLiteral("error")).size(), 1);
    // The single error names the database directory.
    QVERIFY(p.ui.texts(QStringLiteral("error")).constFirst().contains(p.databaseDir()));
    // The retry on a menu click stays, but the same failure is not shown again.
    p.competition->MenuItemClick();
    // The menu click retries the open, but the same failure is not reported a second time.
    QCOMPARE(p.ui.texts(QStringLiteral("error")).size(), 1);
    QVERIFY(p.close(true));
}

void TestStartup::escapedEngineErrorIsShownAndProgramGoesOn()
{
    // The cast succeeds only because main() builds a VelundaApplication rather than a plain
    // QApplication.
    auto *app = qobject_cast<VelundaApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    ScriptedUserInterface ui;
    app->setUserInterface(&ui);
    Thrower thrower;
    QEvent event(QEvent::User);
    // sendEvent delivers the event at once. The exception reaches the application, which shows its
    // text as an error instead of ending the program.
    QCoreApplication::sendEvent(&thrower, &event);
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList{QStringLiteral("database is locked")});

    // A posted event is delivered by processEvents and is handled in the same way, giving a second
    // error.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 2);
    // Detaches the local ui, which goes out of scope when this function returns.
    app->setUserInterface(nullptr);
}

void TestStartup::standardButtonsAreGerman()
{
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const auto text = [&](QMessageBox::StandardButton b) {
        // Removes the "&" mnemonic marker before comparing the texts.
        return box.button(b)->text().remove(u'&');
    };
    QCOMPARE(text(QMessageBox::Yes), QStringLiteral("Ja"));
    QCOMPARE(text(QMessageBox::No), QStringLiteral("Nein"));
    QCOMPARE(text(QMessageBox::Cancel), QStringLiteral("Abbrechen"));
}

void TestStartup::everyWindowShowsTheProgramIcon()
{
    Program p;
    p.start();
    // The application icon must provide each of these four square sizes.
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (const int size : {16, 32, 48, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    // The same cacheKey means each window shows the very same icon as the application.
    const qint64 icon = QApplication::windowIcon().cacheKey();
    QCOMPARE(p.window()->windowIcon().cacheKey(), icon);
    QCOMPARE(p.forms.About->windowIcon().cacheKey(), icon);
    QCOMPARE(p.forms.TeamForm->windowIcon().cacheKey(), icon);
    QVERIFY(p.close(true));
}

int main(int argc, char *argv[])
{
    // A hand-written main instead of QTEST_MAIN, so the tests run under VelundaApplication.
    VelundaApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
