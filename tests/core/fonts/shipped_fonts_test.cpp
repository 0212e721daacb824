// The shipped fonts as every process sees them after start-up: each mapped
// name resolves to its shipped family, at each weight the family ships.
#include "core/fonts/shipped_fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QList>
#include <gtest/gtest.h>

namespace tavix::core {
namespace {

// The weights a shipped family has its own file for.
QList<int> shippedWeights(const QString &family)
{
    if (family == QLatin1String("IBM Plex Sans"))
        return {400, 500, 600, 700};
    if (family == QLatin1String("IBM Plex Mono"))
        return {400, 500, 600};
    return {};
}

TEST(ShippedFontsTest, EveryMappedNameDrawsWithItsShippedFamilyAtEachWeight)
{
    // The test main registered them already; a second call answers the first result.
    ASSERT_TRUE(registerShippedFonts());
    ASSERT_FALSE(shippedFontStandIns().empty());
    for (const FontStandIn &standIn : shippedFontStandIns()) {
        const QString shipped = QString::fromLatin1(standIn.shippedFamily);
        const QList<int> weights = shippedWeights(shipped);
        ASSERT_FALSE(weights.isEmpty()) << "no files known for " << standIn.shippedFamily;
        for (int weight : weights) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(standIn.family)).arg(weight).toStdString());
            QFont font(QString::fromLatin1(standIn.family));
            font.setPixelSize(40);
            font.setWeight(QFont::Weight(weight));
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), shipped);
            EXPECT_EQ(info.weight(), weight);
        }
    }
}

} // namespace
} // namespace tavix::core
