/*
 * Builds the main window and every dialog into the Forms struct, with the shared Competition and
 * user interface, and tears them down again. The printer is made on first request and kept until
 * destroy or destruction, so that the settings of printer setup last for the whole session.
 */
#include "session/ui/Forms.h"

#include "app/ui/AboutDialog.h"
#include "app/ui/GuiUserInterface.h"
#include "app/ui/MainForm.h"
#include "app/ui/OpenCompForm.h"
#include "event/ui/DataDetailForm.h"
#include "event/ui/DataForm.h"
#include "event/ui/NewCompForm.h"
#include "participants/ui/GroupForm.h"
#include "participants/ui/TeamForm.h"
#include "participants/ui/TeamOverviewForm.h"
#include "ranking/ui/RankSelectForm.h"
#include "results/ui/TeamResultForm.h"

#include <QPrinter>

void Forms::create(Competition &c, UserInterface &gui)
{
    competition = &c;
    ui = &gui;
    // The main window comes first: every dialog below is created as its child.
    MainForm = new TMainForm(*this);
    // The GUI user interface gets the main window as parent for its message boxes before
    // FormCreate can show any.
    if (auto *g = dynamic_cast<GuiUserInterface *>(&gui))
        g->setParentWidget(MainForm);
    MainForm->FormCreate();
    OpenCompForm = new TOpenCompForm(*this, MainForm);
    TeamForm = new TTeamForm(*this, MainForm);
    GroupForm = new TGroupForm(*this, MainForm);
    TeamOverviewForm = new TTeamOverviewForm(*this, MainForm);
    TeamResultForm = new TTeamResultForm(*this, MainForm);
    NewCompForm = new TNewCompForm(*this, MainForm);
    DataForm = new TDataForm(*this, MainForm);
    DataDetailForm = new TDataDetailForm(*this, MainForm);
    RankSelectForm = new TRankSelectForm(*this, MainForm);
    About = new AboutDialog(MainForm);
}

void Forms::destroy()
{
    // The dialogs are children of the main window.
    delete MainForm;
    // Deleting the main window deletes its child dialogs. Assigning a fresh Forms then sets every
    // pointer back to its default, so the destructor does not delete the printer a second time.
    delete m_printer;
    *this = Forms();
}

Forms::~Forms()
{
    delete m_printer;
}

QPrinter &Forms::printer()
{
    if (!m_printer) {
        // Made on first request at high resolution and A4; later changes in printer setup stay on
        // this one object.
        m_printer = new QPrinter(QPrinter::HighResolution);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
    }
    return *m_printer;
}
