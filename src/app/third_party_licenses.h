#pragma once
#include "core/licenses.h"

namespace tavix::app {

// Adds the icon set's licence to the register; its text is read only when the
// licence page asks for it.
void registerThirdPartyLicenses(core::LicenseRegistry &registry = core::LicenseRegistry::instance());

} // namespace tavix::app
