/*
 * Gives each BootStep its launch-card label and bar fraction, and keeps BootProgress moving
 * forward only.
 */
#include "app/boot_progress.h"

namespace tavix::app {

QString bootStepLabel(BootStep step)
{
    switch (step) {
    case BootStep::preparing:
        return QStringLiteral("Preparing Tavix…");
    case BootStep::openingLibrary:
        return QStringLiteral("Opening your library…");
    case BootStep::loadingLibraries:
        return QStringLiteral("Loading your libraries…");
    case BootStep::loadingBibles:
        return QStringLiteral("Loading Bibles…");
    case BootStep::starting:
        return QStringLiteral("Starting…");
    }
    // Reached only for a value outside the enumerators, which gets an empty label.
    return {};
}

double bootStepFraction(BootStep step)
{
    // The enum's position gives the fraction: preparing 0/5 = 0, starting 4/5 = 0.8.
    return static_cast<int>(step) / 5.0;
}

void BootProgress::advance(BootStep step)
{
    // Going back to an earlier step or repeating the current one is ignored and emits nothing.
    if (static_cast<int>(step) <= static_cast<int>(m_step))
        return;
    m_step = step;
    Q_EMIT changed();
}

} // namespace tavix::app
