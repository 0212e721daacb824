#pragma once
// The read model over the installed translations that the scripture screens
// use: which versions to offer, whether only the built-in three-verse sample
// ("Tavix Sample") is there, and which version to select. Immutable; a new
// one is built whenever the installs change.
#include "core/database/bible_installs.h"

#include <QFuture>
#include <QStringList>
#include <optional>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::scripture {

inline const QString kSampleTranslationVersion = QStringLiteral("Tavix Sample");

struct ScriptureTranslationInventory {
    QList<core::BibleTranslationInstall> installs;        // as the database lists them
    QList<core::BibleTranslationInstall> visibleInstalls; // the sample only while it is alone

    // Reads both lists from the database.
    static QFuture<ScriptureTranslationInventory> load(core::TavixDatabase &db);
    // Without a database: one record per version name the content store
    // lists ("Local Bible data", not shipped, not public domain), serving as
    // both lists.
    static ScriptureTranslationInventory fromVersionNames(const QStringList &versions);

    std::optional<core::BibleTranslationInstall> sampleInstall() const;
    bool hasRealInstalledTranslations() const;
    bool isSampleFallbackOnly() const;
    bool hidesSampleFallbackFromPrimaryList() const;
    int bundledPublicDomainCount() const;
    QStringList visibleVersions() const;
    // The preferred version (trimmed) when visible, else the first visible
    // version; nullopt when nothing is visible.
    std::optional<QString> resolvePreferredVersion(const std::optional<QString> &preferred) const;

    bool operator==(const ScriptureTranslationInventory &) const = default;
};

// The stored default while the inventory is not known yet, afterwards the
// inventory's choice for it.
std::optional<QString> effectiveScriptureDefaultVersion(const std::optional<ScriptureTranslationInventory> &inventory,
                                                        const std::optional<QString> &storedDefault);

} // namespace tavix::scripture
