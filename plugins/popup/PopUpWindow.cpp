/*
 * Builds the notice window for a pop-up or message and lets it close itself. The constructor picks
 * the icon and caption band colour from the style's icon bits, stacks a coloured caption over an
 * icon and wrapped text, and sizes the window. expireAfter adds a single-shot timer owned by the
 * window; both that timer and a mouse press end in dismiss, which hides the window and emits
 * dismissed() for the owner to delete it.
 */
#include "PopUpWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct TypeLook {
    QStyle::StandardPixmap icon;
    QColor band;
};

// The icon bits of a message-box style pick the look; anything else reads as information.
TypeLook lookOf(int type)
{
    // Only the bits 0x70 count. For example, 0x34 (52) masks to 48 and gives the warning look,
    // while 64 and any unmatched value such as 80 fall to the default.
    switch (type & 0x70) {
    case 16:
        return {QStyle::SP_MessageBoxCritical, QColor(190, 30, 30)};
    case 32:
        return {QStyle::SP_MessageBoxQuestion, QColor(40, 90, 170)};
    case 48:
        return {QStyle::SP_MessageBoxWarning, QColor(200, 130, 0)};
    default:
        return {QStyle::SP_MessageBoxInformation, QColor(40, 90, 170)};
    }
}

} // namespace

PopUpWindow::PopUpWindow(const QString& caption, const QString& text, int type)
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("popUpWindow"));
    // Together with the focus flags above, showing the window does not activate it, so keystrokes
    // keep going to the active form.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setWindowTitle(caption);

    const TypeLook look = lookOf(type);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 238));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // Without auto-fill, the Window colour set above would not be painted behind the frame.
    setAutoFillBackground(true);

    auto* captionLabel = new QLabel(caption, this);
    captionLabel->setObjectName(QStringLiteral("popUpCaptionLabel"));
    captionLabel->setTextFormat(Qt::PlainText);
    QFont bold = captionLabel->font();
    bold.setBold(true);
    captionLabel->setFont(bold);
    // This is needed for the band colour to be drawn behind the caption.
    captionLabel->setAutoFillBackground(true);
    QPalette bandPal = captionLabel->palette();
    bandPal.setColor(QPalette::Window, look.band);
    bandPal.setColor(QPalette::WindowText, Qt::white);
    captionLabel->setPalette(bandPal);
    captionLabel->setContentsMargins(8, 4, 8, 4);

    auto* iconLabel = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel->setPixmap(style()->standardIcon(look.icon, nullptr, this).pixmap(iconSize, iconSize));
    iconLabel->setAlignment(Qt::AlignTop);

    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("popUpTextLabel"));
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    textLabel->setMinimumWidth(240);
    textLabel->setMaximumWidth(420);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(10, 10, 14, 12);
    body->setSpacing(12);
    body->addWidget(iconLabel);
    body->addWidget(textLabel, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(captionLabel);
    column->addLayout(body);
    // Lays the window out now, so its size is known before it is placed and shown.
    adjustSize();
}

void PopUpWindow::expireAfter(int ms)
{
    // A timer owned by the window, not a free single shot: nothing of this library may
    // outlive the window once the library is unloaded.
    auto* expiry = new QTimer(this);
    expiry->setSingleShot(true);
    connect(expiry, &QTimer::timeout, this, &PopUpWindow::dismiss);
    expiry->start(ms);
}

void PopUpWindow::mousePressEvent(QMouseEvent* /*event*/)
{
    dismiss();
}

void PopUpWindow::dismiss()
{
    hide();
    // Hides before emitting, so the window leaves the screen even if the receiver deletes it
    // later.
    emit dismissed();
}
