/*
 * Edits the seven Linx 6000 marking values. load() copies them out of InkJetParams and shows them.
 * apply() starts from those copies, overrides them with the spin boxes and with each list that has
 * a selection, and writes all seven back. A list left without a selection therefore keeps the
 * loaded value instead of losing it.
 */
#include "CDirivProp.h"

#include "InkJetParams.h"
#include "ui_CDirivProp.h"

#include <QComboBox>

namespace {

// The list entry for a value, or none (-1) when the list does not offer it.
int indexIn(const QComboBox& list, int32_t index)
{
    // A value outside the list maps to -1, so setCurrentIndex clears the selection rather than
    // picking a wrong entry.
    return index >= 0 && index < list.count() ? index : -1;
}

} // namespace

CDirivProp::CDirivProp(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::CDirivProp>())
{
    ui->setupUi(this);
    // Heights 1 to 16 sit at entries 0 to 15, hence the offset of one in load() and apply().
    for (int height = 1; height <= 16; ++height)
        ui->barCodeHeightComboBox->addItem(QString::number(height));
}

CDirivProp::~CDirivProp() = default;

void CDirivProp::load(const InkJetParams& params)
{
    copies = {params.PrintDelay, params.BarCodeLength, params.BarCodeOption, params.BarCodeWeight,
              params.BarCodeHeight, params.TextDistance, params.SprayHead};
    // The fields take unsigned numbers: a negative value shows, and is saved, as 0.
    ui->printDelaySpinBox->setValue(copies.printDelay);
    ui->barCodeLengthSpinBox->setValue(copies.barCodeLength);
    ui->barCodeWeightSpinBox->setValue(copies.barCodeWeight);
    ui->textDistanceSpinBox->setValue(copies.textDistance);
    ui->barCodeOptionComboBox->setCurrentIndex(indexIn(*ui->barCodeOptionComboBox, copies.barCodeOption));
    // A stored height of 5 selects entry 4; a height of 0 gives -1 and no selection.
    ui->barCodeHeightComboBox->setCurrentIndex(indexIn(*ui->barCodeHeightComboBox, copies.barCodeHeight - 1));
    ui->sprayHeadComboBox->setCurrentIndex(indexIn(*ui->sprayHeadComboBox, copies.sprayHead));
}

void CDirivProp::apply(InkJetParams& params) const
{
    Copies values = copies;
    values.printDelay = ui->printDelaySpinBox->value();
    values.barCodeLength = ui->barCodeLengthSpinBox->value();
    values.barCodeWeight = ui->barCodeWeightSpinBox->value();
    values.textDistance = ui->textDistanceSpinBox->value();
    if (const int i = ui->barCodeOptionComboBox->currentIndex(); i >= 0)
        values.barCodeOption = i;
    if (const int i = ui->barCodeHeightComboBox->currentIndex(); i >= 0)
        values.barCodeHeight = i + 1;
    if (const int i = ui->sprayHeadComboBox->currentIndex(); i >= 0)
        values.sprayHead = i;

    params.PrintDelay = values.printDelay;
    params.BarCodeLength = values.barCodeLength;
    params.BarCodeOption = values.barCodeOption;
    params.BarCodeWeight = values.barCodeWeight;
    params.BarCodeHeight = values.barCodeHeight;
    params.TextDistance = values.textDistance;
    params.SprayHead = values.sprayHead;
}
