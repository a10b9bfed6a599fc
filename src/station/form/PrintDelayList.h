#pragma once
// The "Verzögerung" list: the inkjet print delays the operator can pick, and the entry
// that shows a given delay.
class CSettings;
class FormModel;

class PrintDelayList {
public:
    PrintDelayList(const CSettings& settings, FormModel& form);

    // The M600 also takes 25, 50 and 75 ms, put in front of the list.
    void AddShortDelays();
    // The delay as the list can show it: a multiple of 25 (at least 25) for the M600, of
    // 50 (at least 100) otherwise.
    int Rounded(int delay) const;
    // Selects the entry of the rounded delay. False when there is none (the caller
    // reports error 1); the delay itself is not changed.
    bool SelectDelay(int delay);

private:
    const CSettings& settings;
    FormModel& form;
};
