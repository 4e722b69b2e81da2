/*
 * Starts the program: it builds the application, data library, forms and user interface, ties them
 * to one Competition at this program's data location, shows the main form and runs the event loop.
 */
#include "app/ui/GuiUserInterface.h"
#include "app/ui/MainForm.h"
#include "app/ui/VelundaApplication.h"
#include "data/DataLibrary.h"
#include "session/Competition.h"
#include "session/DataLocation.h"
#include "session/ui/Forms.h"

int main(int argc, char *argv[])
{
    VelundaApplication app(argc, argv);
    DataLibrary dataLibrary;
    Forms forms;
    GuiUserInterface ui(forms);
    app.setUserInterface(&ui);
    Competition competition(dataLibrary, ui);
    competition.setDataLocation(DataLocation::forThisProgram());
    forms.create(competition, ui);
    forms.MainForm->show();
    const int result = app.exec();
    // The user interface is detached from the application before the forms are destroyed.
    app.setUserInterface(nullptr);
    forms.destroy();
    return result;
}
