/*
 * Builds the category list for a rank-list dialog: every category plus the all-categories item,
 * which maps to 0, sorted case-insensitively with the locale's collation and with that item
 * preselected. chosenCategory maps the selected index back to its category number and gives 0 when
 * the index is out of range.
 */
#include "reports/CategoryChoice.h"

#include "data/DataLibrary.h"
#include "session/Competition.h"

#include <QCollator>

#include <algorithm>

RankListChoice categoryChoice(Competition &competition)
{
    struct Item
    {
        QString text;
        int katNr;
    };
    QList<Item> items;
    for (const CategoryRow &c : competition.data().Categories())
        items.append({c.KatBez, c.KatNr});
    items.append({allCategoriesItem(), 0});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps equally named categories in the order the data returned them.
    std::stable_sort(items.begin(), items.end(), [&collator](const Item &a, const Item &b) {
        return collator.compare(a.text, b.text) < 0;
    });
    RankListChoice choice;
    for (const Item &item : items) {
        choice.categoryItems << item.text;
        choice.categoryNumbers << item.katNr;
    }
    choice.categoryIndex = int(choice.categoryItems.indexOf(allCategoriesItem()));
    choice.kindEnabled = competition.hasAddGame();
    return choice;
}

int chosenCategory(const RankListChoice &choice)
{
    if (choice.categoryIndex < 0 || choice.categoryIndex >= choice.categoryNumbers.size())
        return 0;
    return choice.categoryNumbers.at(choice.categoryIndex);
}
