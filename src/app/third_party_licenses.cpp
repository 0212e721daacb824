/*
 * Registers the icon set's licence with the licence register, deferring the licence text lookup.
 */
#include "app/third_party_licenses.h"

#include "ds4/assets.h"

namespace tavix::app {

// The text getter is a lambda, so ds4IconSetLicenseText runs each time the licence is asked for,
// not at registration.
void registerThirdPartyLicenses(core::LicenseRegistry &registry)
{
    registry.add({{QStringLiteral("hugeicons")}, [] { return ds4::ds4IconSetLicenseText(); }});
}

} // namespace tavix::app
