#include "core/fonts/shipped_fonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>

// Resources of a static library must be pulled in by name, outside any namespace.
static void initShippedFontResources()
{
    Q_INIT_RESOURCE(shipped_fonts);
}

namespace tavix::core {

namespace {

// IBM Plex Sans has the Regular, Medium, SemiBold and Bold files, so the
// weights slides use (400 to 700) each draw with their own face.
constexpr FontStandIn kStandIns[] = {
    {"KRD Sans", "IBM Plex Sans"},
    {"KRD Sans Condensed", "IBM Plex Sans"},
    {"KRD Sans CAPS", "IBM Plex Sans"},
    {"KRD Sans Condensed CAPS", "IBM Plex Sans"},
    {"KRD Sans Backslant", "IBM Plex Sans"},
    {"KRD Sans Mono Digits", "IBM Plex Sans"},
    {"KRD Sans Outline", "IBM Plex Sans"},
    {"KRD Sans Rounded", "IBM Plex Sans"},
    {"KRD Sans Slab", "IBM Plex Sans"},
    {"KRD Sans Wide", "IBM Plex Sans"},
    {"KRD Sans Wide Outline", "IBM Plex Sans"},
    {"IBMPlexSans", "IBM Plex Sans"},
    {"IBMPlexMono", "IBM Plex Mono"},
    {"SF Mono", "IBM Plex Mono"},
};

} // namespace

std::span<const FontStandIn> shippedFontStandIns()
{
    return kStandIns;
}

bool registerShippedFonts()
{
    static const bool ok = [] {
        initShippedFontResources();
        bool all = true;
        int count = 0;
        QDirIterator it(QStringLiteral(":/tavix/fonts"), {QStringLiteral("*.ttf")});
        while (it.hasNext()) {
            all = QFontDatabase::addApplicationFont(it.next()) >= 0 && all;
            ++count;
        }
        for (const FontStandIn &s : kStandIns)
            QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.shippedFamily));
        return all && count > 0;
    }();
    return ok;
}

} // namespace tavix::core
