/*
 * Builds the translation inventory in one of two ways: from the database's two install lists in a
 * single run call, or from bare version names. It then answers questions about it by scanning
 * those lists: whether the sample is present, whether any other install exists, how many installs
 * are bundled and public domain, and which visible version to select. Every query reads only the
 * stored lists, so the answers change only when a new inventory is built.
 */
#include "scripture/scripture_translation_inventory.h"

#include "core/database/tavix_database.h"

namespace tavix::scripture {

QFuture<ScriptureTranslationInventory> ScriptureTranslationInventory::load(core::TavixDatabase &db)
{
    // Both lists are read inside the same run call on connection c, so the future resolves to one
    // inventory that holds both.
    return db.run([](core::SqlConnection &c) {
        return ScriptureTranslationInventory{core::bible::installs(c), core::bible::visibleInstalls(c)};
    });
}

ScriptureTranslationInventory ScriptureTranslationInventory::fromVersionNames(const QStringList &versions)
{
    ScriptureTranslationInventory inventory;
    for (const QString &v : versions)
        inventory.installs.append({v, v, QStringLiteral("Local Bible data"), false, false, 0, 0});
    // Without a database there is no separate visibility rule, so the visible list is a copy of
    // the full list, sample included.
    inventory.visibleInstalls = inventory.installs;
    return inventory;
}

std::optional<core::BibleTranslationInstall> ScriptureTranslationInventory::sampleInstall() const
{
    for (const auto &install : installs) {
        if (install.version == kSampleTranslationVersion)
            return install;
    }
    return std::nullopt;
}

bool ScriptureTranslationInventory::hasRealInstalledTranslations() const
{
    return std::any_of(installs.begin(), installs.end(),
                       [](const auto &i) { return i.version != kSampleTranslationVersion; });
}

bool ScriptureTranslationInventory::isSampleFallbackOnly() const
{
    // When only "Tavix Sample" is installed, this gives true and
    // hidesSampleFallbackFromPrimaryList gives false. Adding any other version flips both, and
    // with no sample both are false.
    return !hasRealInstalledTranslations() && sampleInstall().has_value();
}

bool ScriptureTranslationInventory::hidesSampleFallbackFromPrimaryList() const
{
    return hasRealInstalledTranslations() && sampleInstall().has_value();
}

int ScriptureTranslationInventory::bundledPublicDomainCount() const
{
    return int(
        std::count_if(installs.begin(), installs.end(), [](const auto &i) { return i.isBundled && i.isPublicDomain; }));
}

QStringList ScriptureTranslationInventory::visibleVersions() const
{
    QStringList versions;
    for (const auto &install : visibleInstalls)
        versions << install.version;
    return versions;
}

std::optional<QString>
ScriptureTranslationInventory::resolvePreferredVersion(const std::optional<QString> &preferred) const
{
    const QStringList visible = visibleVersions();
    // An absent preferred value becomes an empty string and is treated like a blank name. With
    // visible [A, B], " B " gives "B", "C" gives "A", and an empty visible list gives nullopt.
    const QString wanted = preferred.value_or(QString()).trimmed();
    if (!wanted.isEmpty() && visible.contains(wanted))
        return wanted;
    if (visible.isEmpty())
        return std::nullopt;
    return visible.first();
}

std::optional<QString> effectiveScriptureDefaultVersion(const std::optional<ScriptureTranslationInventory> &inventory,
                                                        const std::optional<QString> &storedDefault)
{
    // The stored value passes through untouched, neither trimmed nor checked, until an inventory
    // exists.
    if (!inventory)
        return storedDefault;
    return inventory->resolvePreferredVersion(storedDefault);
}

} // namespace tavix::scripture
