#pragma once
// Caps, num and scroll lock, read from the keyboard LEDs the kernel exposes
// (/sys/class/leds/<device>::capslock/brightness and alike). Qt has no portable way to
// ask; without such LEDs every state reads as off.
#include <QString>

class LockKeyState {
public:
    struct States {
        bool capsLock = false;
        bool numLock = false;
        bool scrollLock = false;
    };

    explicit LockKeyState(QString ledFolder = QStringLiteral("/sys/class/leds"));

    // A lock counts as on when any keyboard's LED of that name is lit.
    States read() const;

private:
    bool anyLit(const QString& suffix) const;

    QString ledFolder;
};
