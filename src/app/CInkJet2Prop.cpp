/*
 * Carries one check box between the caller and the reverse-side page: load() sets it, and
 * useStopJet() reads its current state.
 */
#include "CInkJet2Prop.h"

#include "ui_CInkJet2Prop.h"

CInkJet2Prop::CInkJet2Prop(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::CInkJet2Prop>())
{
    ui->setupUi(this);
}

CInkJet2Prop::~CInkJet2Prop() = default;

void CInkJet2Prop::load(bool useStopJet)
{
    ui->stopJetCheckBox->setChecked(useStopJet);
}

bool CInkJet2Prop::useStopJet() const
{
    return ui->stopJetCheckBox->isChecked();
}
