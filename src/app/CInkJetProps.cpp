/*
 * Keeps the tab sheet in step with the chosen inkjet type. The constructor makes all three pages
 * once and starts with the Linx tab. SetType() swaps the type's tab, puts the reverse-side tab
 * back last and hides the sheet when no tab is left. load() and Apply() reach only the Linx and
 * reverse-side pages, while M600 clicks pass straight on as m600Code.
 */
#include "CInkJetProps.h"

#include "CDirivProp.h"
#include "CInkJet2Prop.h"
#include "CM600Props.h"

namespace {
const QString kLinxTab = QStringLiteral("Linx 6000");
const QString kM600Tab = QStringLiteral("M600");
const QString kReverseTab = QStringLiteral("Rückseitencodierung");
} // namespace

CInkJetProps::CInkJetProps(QWidget* parent)
    : QTabWidget(parent), linx(new CDirivProp(this)), m600(new CM600Props(this)), reversePage(new CInkJet2Prop(this))
{
    setObjectName(QStringLiteral("inkjetSheet"));
    linx->setObjectName(QStringLiteral("linxPage"));
    m600->setObjectName(QStringLiteral("m600Page"));
    reversePage->setObjectName(QStringLiteral("reverseSidePage"));
    m600->hide();
    reversePage->hide();
    addTab(linx, kLinxTab);
    connect(m600, &CM600Props::buttonCode, this, &CInkJetProps::m600Code);
}

void CInkJetProps::removePage(QWidget* page)
{
    if (const int i = indexOf(page); i >= 0)
        removeTab(i);
}

void CInkJetProps::SetType(int type, bool reverseSide)
{
    reverse = reverseSide;
    bool reversePresent = contains(reversePage);

    // Each branch acts only on a real change of type, so a repeated call with the same type leaves
    // the type tab alone.
    if (type == 1 && type != shownType) {
        setCurrentIndex(addTab(linx, kLinxTab));
        if (shownType == 2)
            removePage(m600);
    } else if (type == 2 && type != shownType) {
        setCurrentIndex(addTab(m600, kM600Tab));
        if (shownType == 1)
            removePage(linx);
    } else if (type == 0 && type != shownType) {
        // clear() drops every tab, the reverse page included, so that page must not be removed
        // again below.
        clear();
        reversePresent = false;
    }
    shownType = type;

    // Taken out and put back, so that it is always the last tab.
    if (reversePresent)
        removePage(reversePage);
    if (reverse)
        addTab(reversePage, kReverseTab);

    if (count() == 0) {
        hide();
        return;
    }
    show();
    if (shownType == 1)
        setTabText(0, kLinxTab);
    else if (shownType == 2)
        setTabText(0, kM600Tab);
    if (reverse) {
        setTabText(count() - 1, kReverseTab);
        // With the reverse page as the only tab (type 0), it becomes the current one.
        if (count() == 1)
            setCurrentIndex(0);
    }
}

void CInkJetProps::load(const InkJetParams& params, bool useStopJet)
{
    linx->load(params);
    reversePage->load(useStopJet);
}

void CInkJetProps::Apply(InkJetParams& params, bool& useStopJet) const
{
    linx->apply(params);
    useStopJet = reversePage->useStopJet();
}
