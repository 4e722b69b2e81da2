/*
 * Runs the program's start and end around the Competition: it opens the settings file, reads from
 * it the database path, the previous event and the window size, and writes them back on close.
 * FormCreate opens the settings file first when OpenSettings was not called, then the database,
 * then the event. RestoreWindowLayout and SaveSettings do nothing while no settings file is open.
 * FormClose saves, closes the database and drops the settings file, so a later FormCreate starts
 * again with the file in the data directory.
 */
#include "app/Shell.h"

#include "app/IniFile.h"
#include "data/DataLibrary.h"
#include "session/Competition.h"
#include "session/UserInterface.h"

#include <QDir>

namespace {

// Every key this file reads or writes lives in this one section.
const QString Section = QStringLiteral("Default");

// Text that is no integer after trimming, e.g. "" or "12px", gives the fallback; " 42 " gives 42.
int readInt(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

Shell::Shell(Competition &competition) : m_competition(competition)
{ }

Shell::~Shell() = default;

void Shell::OpenSettings(const QString &iniPath)
{
    m_settings = std::make_unique<IniFile>(iniPath);
    // A failure here is only reported; m_settings stays set, so later reads and writes still go to
    // the same object.
    try {
        m_settings->createIfMissing();
    } catch (const IniFileError &e) {
        // Without a settings file the program still runs on the defaults.
        m_competition.ui().showError(e.message());
    }
}

void Shell::FormCreate()
{
    m_competition.setMainWindowShown(false);
    // Whether the data location was just created is passed on to OpenDatabase.
    const bool created = m_competition.PrepareDataLocation();
    DataLibrary &data = m_competition.data();
    if (!m_settings)
        OpenSettings(QDir(data.dataDirectory()).filePath(QStringLiteral("Velunda.ini")));
    const QString databasePath =
        m_settings->readString(Section, QStringLiteral("DBPath"), data.defaultDatabasePath());
    // Without an open database no event is opened; the caller still applies the window layout.
    if (!m_competition.OpenDatabase(databasePath, created))
        return;
    // A missing or non-numeric PreviousComp reads as 0; when ReadEvent finds no event of that
    // number, the lowest event number is opened instead.
    const int previous = readInt(
        m_settings->readString(Section, QStringLiteral("PreviousComp"), QStringLiteral("0")), 0);
    m_competition.OpenEvent(data.ReadEvent(previous) ? previous : data.LowestEventNr());
}

WindowLayout Shell::RestoreWindowLayout(const WindowLayout &current) const
{
    WindowLayout layout = current;
    if (!m_settings)
        return layout;
    const QString state =
        m_settings->readString(Section, QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
    // Any value other than "wsNormal", "wsMaximized" or an unknown one, counts as maximized.
    layout.maximized = state != QLatin1String("wsNormal");
    const auto size = [&](const char *key, int fallback) {
        const int value =
            readInt(m_settings->readString(Section, QLatin1String(key), QString::number(fallback)),
                    fallback);
        // A size no screen has is a damaged file, not a wish.
        return value >= 100 && value <= 32767 ? value : fallback;
    };
    // E.g. a stored width of 50 or 40000 falls back to current.width, while 1280 is kept.
    layout.width = size("FormWidth", current.width);
    layout.height = size("FormHeight", current.height);
    return layout;
}

void Shell::SaveSettings(const WindowLayout &layout)
{
    if (!m_settings)
        return;
    // The open event and database are written so that the next FormCreate reopens them.
    m_settings->writeString(Section, QStringLiteral("PreviousComp"),
                            QString::number(m_competition.CurrentAnlassNr()));
    m_settings->writeString(Section, QStringLiteral("DBPath"), m_competition.databasePath());
    m_settings->writeString(Section, QStringLiteral("WindowState"),
                            layout.maximized ? QStringLiteral("wsMaximized")
                                             : QStringLiteral("wsNormal"));
    m_settings->writeString(Section, QStringLiteral("FormWidth"), QString::number(layout.width));
    m_settings->writeString(Section, QStringLiteral("FormHeight"), QString::number(layout.height));
}

void Shell::FormClose(const WindowLayout &layout)
{
    // A failed save is only reported: the database is closed and the settings file dropped either
    // way.
    try {
        SaveSettings(layout);
    } catch (const IniFileError &e) {
        m_competition.ui().showError(e.message());
    }
    m_competition.data().CloseDatabase();
    m_settings.reset();
}
