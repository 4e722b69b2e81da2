/*
 * Checks where settings and the default database live: beside the program, or in the per-user data
 * folder, as decided by a predicate on the program folder. Every test works inside a fresh
 * temporary root. init points XDG_DATA_HOME into that root, and cleanup restores the old value, so
 * the user folder never touches the real one. The cases cover the choice rule, telling an
 * installed layout from a portable copy, finding help pages, one-time preparation of the user
 * database, and the companion tool resolving the same database as the program.
 */
#include "data/DataLibrary.h"
#include "engine/Database.h"
#include "engine/DatabaseError.h"
#include "session/DataLocation.h"
#include "support/CliProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Passed to choose in place of keepsDataBesideProgram, so the per-user branch is taken whatever
// the folder looks like.
bool never(const QString &)
{
    return false;
}

// The opposite predicate, forcing the beside-the-program branch.
bool always(const QString &)
{
    return true;
}

// Returns the absolute path under the root and creates it with all parents. The mkpath result is
// ignored, so a failure only shows up in the checks that follow.
QString mkpath(const QTemporaryDir &root, const QString &relative)
{
    const QString path = QDir(root.path()).filePath(relative);
    QDir().mkpath(path);
    return path;
}

// The companion tool copied to directory, the way an installation or a portable copy holds it.
QString copyCli(const QString &directory)
{
    const QString target = QDir(directory).filePath(u"velunda-cli"_s);
    // QFile::copy refuses to overwrite an existing target, so each data row needs the fresh root
    // that init makes. qFatal ends the whole run, not just this test.
    if (!QFile::copy(qEnvironmentVariable("VELUNDA_CLI"), target))
        qFatal("cannot copy velunda-cli to %s", qPrintable(directory));
    return target;
}

// Opens the folder through DataLibrary, saves one event and closes it again. A QVERIFY2 failure
// returns only from this helper; the test is marked failed, but the caller goes on.
void addEvent(const QString &databaseDir, const QString &name)
{
    DataLibrary data;
    data.OpenDatabase(databaseDir);
    QVERIFY2(data.databaseOpen(), qPrintable(data.lastOpenError()));
    EventRow row;
    row.AnlassBez = name;
    row.Rangberechnung = u"Nach Punkten"_s;
    data.SaveEvent(row);
    data.CloseDatabase();
}

} // namespace

class TestDataLocation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ruleFollowsTheProgramFolder();
    void installedLayoutKeepsDataOutOfTheProgramFolder();
    void helpPagesAreFoundInBothLayouts();
    void userFolderIsPreparedOnceAndNeverOverwritten();
    void bothProgramsAgree_data();
    void bothProgramsAgree();

private:
    // Replaced in init, which destroys the previous temporary directory and its contents.
    std::unique_ptr<QTemporaryDir> m_root;
    // A null value means the variable was unset, which is different from set but empty.
    QByteArray m_savedXdg;
};

void TestDataLocation::init()
{
    Database::setDurable(false);
    m_root = std::make_unique<QTemporaryDir>();
    // The user's data folder of these tests, for this process and the tools it starts.
    m_savedXdg = qgetenv("XDG_DATA_HOME");
    // Mirrors the default XDG layout, so userDataDirectory resolves to
    // <root>/home/.local/share/Velunda, as checked further down.
    qputenv("XDG_DATA_HOME", QDir(m_root->path()).filePath(u"home/.local/share"_s).toUtf8());
}

void TestDataLocation::cleanup()
{
    // qgetenv returns a null array only when the variable is unset, so an empty value is put back
    // rather than removed.
    if (m_savedXdg.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_savedXdg);
}

void TestDataLocation::ruleFollowsTheProgramFolder()
{
    const QString program = mkpath(*m_root, u"bin"_s);
    const QString user = mkpath(*m_root, u"user"_s);

    // Beside the program, both Velunda.ini and the Database folder are placed directly in the
    // program folder.
    const DataLocation beside = DataLocation::choose(program, user, always);
    QVERIFY(!beside.isPerUser());
    QCOMPARE(beside.settingsPath(), program + u"/Velunda.ini"_s);
    QCOMPARE(beside.defaultDatabasePath(), program + u"/Database"_s);

    const DataLocation perUser = DataLocation::choose(program, user, never);
    QVERIFY(perUser.isPerUser());
    QCOMPARE(perUser.settingsPath(), user + u"/Velunda.ini"_s);
    QCOMPARE(perUser.defaultDatabasePath(), user + u"/Database"_s);

    // The platform's folder is named after the program alone, with no organisation.
    QCOMPARE(DataLocation::userDataDirectory(), m_root->path() + u"/home/.local/share/Velunda"_s);
}

void TestDataLocation::installedLayoutKeepsDataOutOfTheProgramFolder()
{
    const QString portable = mkpath(*m_root, u"stick/Velunda"_s);
    // A writable folder with no share/velunda/help beside it counts as a portable copy; the
    // writability check must also clean up its own probe.
    QVERIFY(DataLocation::keepsDataBesideProgram(portable));
    // No probe file is left behind.
    QCOMPARE(QDir(portable).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());

    // /usr/bin of an installed package: writable for root, but never the place for data.
    const QString installed = mkpath(*m_root, u"usr/bin"_s);
    mkpath(*m_root, u"usr/share/velunda/help"_s);
    // Writable, yet data is still kept away: the share/velunda/help folder next to it marks the
    // installed layout, and that takes precedence.
    QVERIFY(DataLocation::isWritableDirectory(installed));
    QVERIFY(!DataLocation::keepsDataBesideProgram(installed));

    // A program folder that does not exist falls back to per-user data.
    QVERIFY(!DataLocation::keepsDataBesideProgram(m_root->path() + u"/missing"_s));
}

void TestDataLocation::helpPagesAreFoundInBothLayouts()
{
    const QString build = mkpath(*m_root, u"build/bin"_s);
    mkpath(*m_root, u"build/bin/help"_s);
    // In a build tree, help is a subfolder of the program folder.
    QCOMPARE(DataLocation::helpDirectory(build), build + u"/help"_s);

    const QString installed = mkpath(*m_root, u"usr/bin"_s);
    mkpath(*m_root, u"usr/share/velunda/help"_s);
    // In an installed layout, help is found at ../share/velunda/help relative to the program
    // folder.
    QCOMPARE(DataLocation::helpDirectory(installed), m_root->path() + u"/usr/share/velunda/help"_s);
}

void TestDataLocation::userFolderIsPreparedOnceAndNeverOverwritten()
{
    const QString program = mkpath(*m_root, u"bin"_s);
    // The same path that userDataDirectory yields under the XDG_DATA_HOME set in init.
    const QString user = QDir(m_root->path()).filePath(u"home/.local/share/Velunda"_s);

    // Beside the program nothing is made: a missing database there is reported on opening.
    QVERIFY(!DataLocation::choose(program, user, always).prepare());
    QVERIFY(!QFile::exists(program + u"/Database"_s));

    const DataLocation location = DataLocation::choose(program, user, never);
    // The first prepare creates the folder and a database with its eight table files, and returns
    // true.
    QVERIFY(location.prepare());
    QCOMPARE(Database::existingTableFiles(location.defaultDatabasePath()).size(), 8);
    addEvent(location.defaultDatabasePath(), u"Sommerplausch"_s);
    // A second prepare returns false and leaves the saved event in place, as the count of 1
    // confirms.
    QVERIFY(!location.prepare());
    DataLibrary data;
    data.OpenDatabase(location.defaultDatabasePath());
    QCOMPARE(data.Events().size(), 1);
    data.CloseDatabase();

    // A damaged database is somebody's data: it is left for the open to report.
    const QString damaged = mkpath(*m_root, u"other"_s);
    mkpath(*m_root, u"other/Database"_s);
    QFile team(damaged + u"/Database/Team.dat"_s);
    QVERIFY(team.open(QIODevice::WriteOnly));
    team.write("kept");
    team.close();
    // A Database folder holding only Team.dat is not completed: prepare returns false and the
    // other table files are not created.
    QVERIFY(!DataLocation::choose(program, damaged, never).prepare());
    QCOMPARE(Database::existingTableFiles(damaged + u"/Database"_s), QStringList{u"Team.dat"_s});

    // A folder that cannot be made is an error that names it.
    QFile blocker(m_root->path() + u"/blocked"_s);
    // An ordinary file sits at the path where the user folder would be made, so creating it fails.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             DataLocation::choose(program, blocker.fileName(), never).prepare());
}

void TestDataLocation::bothProgramsAgree_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("portable copy") << false;
    QTest::newRow("installed") << true;
}

void TestDataLocation::bothProgramsAgree()
{
    QFETCH(bool, installed);
    // The installed row uses usr/bin with a share/velunda/help sibling; the portable row uses a
    // plain folder.
    const QString program = mkpath(*m_root, installed ? u"usr/bin"_s : u"stick/Velunda"_s);
    if (installed)
        mkpath(*m_root, u"usr/share/velunda/help"_s);
    const QString cli = copyCli(program);

    // The program's side of the rule, as main() applies it for a program in that folder.
    const DataLocation location = DataLocation::choose(program, DataLocation::userDataDirectory(),
                                                       DataLocation::keepsDataBesideProgram);
    QCOMPARE(location.isPerUser(), installed);
    if (installed) {
        QVERIFY(location.prepare());
    } else {
        // Beside the program, prepare creates nothing, so the test makes the folder and tables
        // itself.
        QVERIFY(QDir().mkpath(location.defaultDatabasePath()));
        Database::createTables(location.defaultDatabasePath());
    }
    addEvent(location.defaultDatabasePath(), u"Herbstlauf"_s);

    // The companion, without a directory, works on the same database.
    const CliRun run = runCli({u"events"_s}, cli);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(u"Herbstlauf"_s), qPrintable(run.out + run.err));
    const CliRun help = runCli({u"--help"_s}, cli);
    // The help text names the default database path in native separators.
    QVERIFY2(help.out.contains(QDir::toNativeSeparators(location.defaultDatabasePath())),
             qPrintable(help.out));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Runs before any test, so userDataDirectory has the program name to build the folder from.
    DataLocation::setApplicationIdentity();
    TestDataLocation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datalocation.moc"
