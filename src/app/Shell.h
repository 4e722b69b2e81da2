#pragma once

#include <memory>

class Competition;
class IniFile;
class QString;

// The size and state of the main window as the settings file keeps them.
struct WindowLayout
{
    bool maximized = false;
    int width = 1006;
    int height = 719;
};

// The program's start and end around the session: the settings file, the database and the
// event it names, and the main window's size. The companion and the live server start from
// their command lines instead and never read the settings file.
class Shell
{
public:
    explicit Shell(Competition &competition);
    ~Shell();

    // Without a call, "Velunda.ini" is read from the data directory at start-up.
    void OpenSettings(const QString &iniPath);
    IniFile *settingsFile() const { return m_settings.get(); }

    // Start-up: settings file, database, previous event. The window applies the layout.
    void FormCreate();
    WindowLayout RestoreWindowLayout(const WindowLayout &current) const;
    void SaveSettings(const WindowLayout &layout);
    void FormClose(const WindowLayout &layout); // SaveSettings, then CloseDatabase

private:
    Competition &m_competition;
    std::unique_ptr<IniFile> m_settings;
};
