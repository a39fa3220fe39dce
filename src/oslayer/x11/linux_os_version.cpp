#include <sys/utsname.h>

#include "oslayer/os_version.h"

namespace orvane::os {

OsVersion native_os_version() {
    OsVersion v;
    struct utsname u {};
    if (::uname(&u) != 0) return v;
    v.name = u.sysname;
    v.release = u.release;
    return v;
}

}  // namespace orvane::os
