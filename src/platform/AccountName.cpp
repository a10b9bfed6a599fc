#include "AccountName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

QString AccountName::current(int maxLength)
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    const QString name = QString::fromLocal8Bit(found->pw_name);
    // Like a fixed buffer that is too small: no name rather than a cut one.
    return name.size() > maxLength ? QString() : name;
}
