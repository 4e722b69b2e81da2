#pragma once

#include "session/UserInterface.h"

#include <QString>

class Competition;

// The item that stands for every category at once.
inline QString allCategoriesItem()
{
    return QStringLiteral("Alle (Gemischt)");
}

// The categories a list can be made for, as its dialog offers them: sorted, the item for all
// of them among them and selected, the kind enabled only for an event with an additional game.
RankListChoice categoryChoice(Competition &competition);
// The category behind the chosen item; 0 (all categories) when none is chosen.
int chosenCategory(const RankListChoice &choice);
