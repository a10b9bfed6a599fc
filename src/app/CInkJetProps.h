#pragma once
// The inkjet sheet of the administrator form: the page of the chosen inkjet type (Linx 6000
// or M600) and, with reverse-side coding, the reverse-side page, always as the last tab.
// Without any page the sheet hides itself.
#include <QTabWidget>

class CDirivProp;
class CInkJet2Prop;
class CM600Props;
struct InkJetParams;

class CInkJetProps : public QTabWidget {
    Q_OBJECT
public:
    // Starts with the Linx page, as for type 1.
    explicit CInkJetProps(QWidget* parent = nullptr);

    // Shows the page of `type` (0 none, 1 Linx 6000, 2 M600) and the reverse-side page when
    // `reverseSide` is set.
    void SetType(int type, bool reverseSide);
    // The pages' values from the records (the Linx page takes its copies here).
    void load(const InkJetParams& params, bool useStopJet);
    // The pages' values into the records; the M600 page has none.
    void Apply(InkJetParams& params, bool& useStopJet) const;

    int currentType() const { return shownType; }
    bool reverseSide() const { return reverse; }
    CDirivProp& linxPage() const { return *linx; }
    CM600Props& m600Page() const { return *m600; }
    CInkJet2Prop& reverseSidePage() const { return *reversePage; }

signals:
    // A button of the M600 page: the form closes with this code.
    void m600Code(int code);

private:
    bool contains(QWidget* page) const { return indexOf(page) >= 0; }
    void removePage(QWidget* page);

    CDirivProp* linx;
    CM600Props* m600;
    CInkJet2Prop* reversePage;
    int shownType = 1;
    bool reverse = false;
};
