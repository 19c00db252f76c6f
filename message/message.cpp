#include "message/message.h"

#include <cstring>
#include <locale.h>

namespace message {

QString systemReason(int Errno)
{
    // strerror follows LC_MESSAGES; the command line speaks English whatever the user's locale.
    const locale_t C = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QString Reason = C ? QString::fromLocal8Bit(strerror_l(Errno, C))
                             : QString::fromLocal8Bit(std::strerror(Errno));
    if (C)
        freelocale(C);
    return Reason;
}

} // namespace message
