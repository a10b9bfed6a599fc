/*
 * Builds the eight-pane status bar and the hidden link pane, then lets callers set pane texts.
 * Panes 1 to 3 size themselves to their text and shrink their font to fit. The lock panes show
 * short markers from the LockKeyState read in refreshLockKeys. The constructor refreshes them
 * once; later refreshes are up to the caller.
 */
#include "PaneStatusBar.h"

#include "LockKeyState.h"

#include <QLabel>

namespace {

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

QLabel* makePane(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(2, 0, 2, 0);
    return label;
}

} // namespace

PaneStatusBar::PaneStatusBar(LockKeyState* lockKeys, QWidget* parent)
    : QStatusBar(parent)
    , lockKeys(lockKeys)
{
    setObjectName(QStringLiteral("paneStatusBar"));
    setSizeGripEnabled(true);

    // Pane 0 stretches; menu prompts cover it while a menu is open (Qt's temporary message).
    panes[0] = makePane(this, "messagePaneLabel");
    panes[0]->setText(QStringLiteral("Bereit"));
    panes[0]->setMinimumWidth(40);
    addWidget(panes[0], 1);

    const char* names[] = {"modePaneLabel", "inkjetStatePaneLabel", "inkjetInfoPaneLabel",
                           "statusLinePaneLabel", "capsLockPaneLabel", "numLockPaneLabel",
                           "scrollLockPaneLabel"};
    // names holds the object names of panes 1 to 7, hence the i - 1.
    for (int i = 1; i < kPaneCount; ++i) {
        panes[i] = makePane(this, names[i - 1]);
        addPermanentWidget(panes[i]);
    }
    // These 100-pixel widths are only starting values; setPaneText replaces them with a width
    // computed from the text.
    for (int i = 1; i <= 3; ++i) {
        panes[i]->setFixedWidth(100);
        setTextColour(panes[i], Qt::black);
    }
    panes[kStatusPane]->setFixedWidth(150);
    // Inserted before the status line: the permanent panes keep their order after it.
    linkPane = makePane(this, "linkPaneLabel");
    insertPermanentWidget(kStatusPane - 1, linkPane);
    // Hidden until setLinkTexts receives a non-empty joined text.
    linkPane->setVisible(false);
    setTextColour(panes[kStatusPane], Qt::blue);
    // The lock panes are as wide as their longest text, so they do not jump.
    const QFontMetrics metrics(font());
    for (int i = 5; i < kPaneCount; ++i) {
        panes[i]->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("NUM")) + 10);
        panes[i]->setAlignment(Qt::AlignCenter);
    }
    refreshLockKeys();
}

void PaneStatusBar::setLinkTexts(const QStringList& texts, bool alarm)
{
    const QString text = texts.join(QStringLiteral(" | "));
    linkPane->setText(text);
    setTextColour(linkPane, alarm ? Qt::red : Qt::black);
    linkPane->setVisible(!text.isEmpty());
}

void PaneStatusBar::setStatusText(const QString& text)
{
    panes[kStatusPane]->setText(text);
}

int PaneStatusBar::paneWidthFor(const QString& text)
{
    // Six pixels per character plus five: a 10-character text gets 65 pixels, an empty one 5.
    return 6 * static_cast<int>(text.size()) + 5;
}

void PaneStatusBar::setPaneText(int pane, const QString& text, bool alarm)
{
    // Only panes 1 to 3 take free text; 0, 4 to 7 and out-of-range numbers are dropped silently.
    if (pane < 1 || pane > 3)
        return;
    QLabel* label = panes[static_cast<std::size_t>(pane)];
    label->setText(text);
    setTextColour(label, alarm ? Qt::red : Qt::black);
    const int width = paneWidthFor(text);
    label->setFixedWidth(width);
    // The width rule was made for a narrow font: a text that does not fit is drawn smaller
    // rather than cut off.
    QFont fitted = font();
    // The room excludes the 2-pixel side margins set in makePane, so a 65-pixel pane leaves 61
    // pixels for the text.
    const int room = width - label->contentsMargins().left() - label->contentsMargins().right();
    int pixels = QFontInfo(fitted).pixelSize();
    // The font shrinks one pixel at a time but never below 7 pixels, so a very long text can still
    // be cut.
    while (pixels > 7 && QFontMetrics(fitted).horizontalAdvance(text) > room)
        fitted.setPixelSize(--pixels);
    label->setFont(fitted);
}

void PaneStatusBar::refreshLockKeys()
{
    // With no LockKeyState every lock reads as off and its pane is blanked.
    const LockKeyState::States on = lockKeys ? lockKeys->read() : LockKeyState::States{};
    panes[5]->setText(on.capsLock ? QStringLiteral("UF") : QString());
    panes[6]->setText(on.numLock ? QStringLiteral("NUM") : QString());
    panes[7]->setText(on.scrollLock ? QStringLiteral("RF") : QString());
}

QLabel* PaneStatusBar::pane(int index) const
{
    // Out-of-range indexes give null instead of reading past the array; the link pane is not
    // reachable through this call.
    if (index < 0 || index >= kPaneCount)
        return nullptr;
    return panes[static_cast<std::size_t>(index)];
}
