#pragma once
// The reverse-side page of the inkjet sheet ("Rückseitencodierung"). It holds one choice,
// "Stop Strahl verwenden"; nothing in the station reads it, so it is kept for the run
// only, like the form's other unstored choices.
#include <QWidget>

#include <memory>

namespace Ui {
class CInkJet2Prop;
}

class CInkJet2Prop : public QWidget {
    Q_OBJECT
public:
    explicit CInkJet2Prop(QWidget* parent = nullptr);
    ~CInkJet2Prop() override;

    void load(bool useStopJet);
    bool useStopJet() const;

private:
    std::unique_ptr<Ui::CInkJet2Prop> ui;
};
