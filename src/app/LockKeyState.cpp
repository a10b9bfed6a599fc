/*
 * Reads the caps, num and scroll lock states from LED directories in the given folder whose names
 * end in the lock's suffix; read() asks anyLit once per lock.
 */
#include "LockKeyState.h"

#include <QDir>
#include <QFile>

LockKeyState::LockKeyState(QString ledFolder)
    : ledFolder(std::move(ledFolder))
{
}

LockKeyState::States LockKeyState::read() const
{
    States states;
    states.capsLock = anyLit(QStringLiteral("::capslock"));
    states.numLock = anyLit(QStringLiteral("::numlock"));
    states.scrollLock = anyLit(QStringLiteral("::scrolllock"));
    return states;
}

bool LockKeyState::anyLit(const QString& suffix) const
{
    const QDir folder(ledFolder);
    // Only directories match, so an entry like input3::capslock counts while plain files are
    // skipped.
    const QStringList leds = folder.entryList({QLatin1Char('*') + suffix}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& led : leds) {
        QFile brightness(folder.filePath(led + QStringLiteral("/brightness")));
        if (!brightness.open(QIODevice::ReadOnly))
            continue;
        // Up to 16 bytes are read and trimmed; any non-empty value other than "0" counts as lit,
        // and an unreadable file is skipped.
        const QByteArray value = brightness.read(16).trimmed();
        if (!value.isEmpty() && value != "0")
            return true;
    }
    return false;
}
