#pragma once
// The Linx 6000 page of the inkjet sheet: seven marking parameters of InkJetParams. It works
// on copies taken when it is loaded; only apply() writes them back.
#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class CDirivProp;
}
struct InkJetParams;

class CDirivProp : public QWidget {
    Q_OBJECT
public:
    explicit CDirivProp(QWidget* parent = nullptr);
    ~CDirivProp() override;

    // Takes the copies and shows them; a list whose value it does not offer shows none.
    void load(const InkJetParams& params);
    // The number fields' values, and each list's choice where it has one (the copy where it
    // has none), into `params`.
    void apply(InkJetParams& params) const;

private:
    struct Copies {
        int32_t printDelay = 0;
        int32_t barCodeLength = 0;
        int32_t barCodeOption = 0;
        int32_t barCodeWeight = 0;
        int32_t barCodeHeight = 0;
        int32_t textDistance = 0;
        int32_t sprayHead = 0;
    };

    std::unique_ptr<Ui::CDirivProp> ui;
    Copies copies;
};
