/*
 * Provides the single process-wide LicenseRegistry, created on its first use.
 */
#include "core/licenses.h"

namespace tavix::core {

LicenseRegistry &LicenseRegistry::instance()
{
    static LicenseRegistry registry;
    return registry;
}

} // namespace tavix::core
