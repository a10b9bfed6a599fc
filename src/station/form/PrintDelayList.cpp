/*
 * Rounds a delay down to the step the form's delay list uses, then looks for that entry by exact
 * text. Only the M600 gets the short entries.
 */
#include "PrintDelayList.h"

#include "CSettings.h"
#include "FormModel.h"
#include "StationTypes.h"

#include <algorithm>

PrintDelayList::PrintDelayList(const CSettings& cfg, FormModel& f) : settings(cfg), form(f) {}

void PrintDelayList::AddShortDelays()
{
    QStringList items = form.state(Control::DelayList).items;
    // Prepending 75, then 50, then 25 leaves the list starting 25, 50, 75.
    for (const char* ms : {"75", "50", "25"})
        items.prepend(QString::fromLatin1(ms));
    form.setItems(Control::DelayList, items);
}

int PrintDelayList::Rounded(int delay) const
{
    // Example: 130 ms becomes 125 on the M600 and 100 otherwise, and 40 ms becomes 100 otherwise.
    if (settings.InkjetType == static_cast<int>(InkjetType::M600))
        return std::max(25, delay / 25 * 25);
    return std::max(100, delay / 50 * 50);
}

bool PrintDelayList::SelectDelay(int delay)
{
    const QString text = QString::number(Rounded(delay));
    // The whole entry must match: a prefix match would show 125 ms as "1250".
    const int index = static_cast<int>(form.state(Control::DelayList).items.indexOf(text));
    if (index < 0)
        return false;
    form.setSelected(Control::DelayList, index);
    return true;
}
