#pragma once
// The operator's input on the main form that this station handles itself: the misread
// limit "Max:", the barcode source "BC-Quelle" and the fields that pass the focus on.
#include "FormModel.h"

#include <functional>

class StationView;
struct StationServices;

class FormInput {
public:
    static constexpr int kMinMisreads = 1;
    static constexpr int kMaxMisreads = 9;

    FormInput(const StationServices& services, StationView& view);

    // Every change of "Max:" takes effect at once.
    void OnMaxMisreadsEdited(const QString& text);
    // Leaving "Max:" brings the value into 1..9, with the stop sound when it had to.
    void OnMaxMisreadsLeft();
    // Index 1 "Offline": barcodes from the scanner; index 0 "Inline": from the PLC.
    void OnBarcodeSourceSelected(int index);
    void OnFocusEntered(Control c);

private:
    const StationServices& s;
    StationView& view;
};
