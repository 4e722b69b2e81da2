/*
 * BusyCursor switches the hourglass on when it is built and off exactly once, either early through
 * restore() or in its destructor.
 */
#include "session/UserInterface.h"

UserInterface::~UserInterface() = default;

BusyCursor::BusyCursor(UserInterface &ui) : m_ui(ui)
{
    m_ui.setBusy(true);
}

BusyCursor::~BusyCursor()
{
    restore();
}

void BusyCursor::restore()
{
    if (m_active) {
        m_active = false;
        m_ui.setBusy(false);
    }
}
