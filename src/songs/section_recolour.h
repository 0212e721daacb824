#pragma once
// A one-off library job: song sections that still use one of the two
// retired default colours get the current one, in every song and lyrics
// presentation and in the operator's saved section presets; or it only
// counts them.
//
//   0xFFCC004F (old red Chorus) -> 0xFFB4009E
//   0xFF2E9E4F (old green Tag)  -> 0xFF0891B2
//
// The song JSON is patched as raw JSON, not through Song: keys this program
// does not know survive, key order is kept, and only a section's integer
// "color" equal to a retired colour changes (a colour written with a
// fraction is left alone). The job never fails as a whole; its failures are
// counted.
//
// Threading: UI thread; store futures may finish elsewhere.
#include "core/content/content_repository.h"
#include "songs/song.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

namespace tavix::songs {

struct SectionRecolourCounts {
    int sections = 0;
    int songs = 0;
    int skipped = 0; // song or lyrics presentations without a readable song JSON
    int presets = 0;
    int failed = 0;
    bool libraryUnreadable = false;
    bool operator==(const SectionRecolourCounts &) const = default;
};

struct SongColourPatch {
    QString json; // unchanged when nothing changed
    int changed = 0;
};

// Nothing for absent, blank or unreadable JSON, a non-object, or "sections"
// present but not an array.
std::optional<SongColourPatch> patchRetiredSectionColours(const std::optional<QString> &json);
// The replacement of a retired colour, or nothing.
std::optional<std::int64_t> retiredColourReplacement(std::int64_t color);

// Where the operator's section presets live (the presentation settings).
class SectionPresetStore {
public:
    virtual ~SectionPresetStore() = default;
    // None: the operator has no saved list.
    virtual QFuture<std::optional<QList<SongSectionPreset>>> sectionPresets() = 0;
    virtual QFuture<void> setSectionPresets(const QList<SongSectionPreset> &presets) = 0;
};

class SectionRecolourService : public QObject {
    Q_OBJECT
public:
    // presets may be null (no saved presets to change).
    SectionRecolourService(core::PresentationsRepository &presentations, SectionPresetStore *presets,
                           QObject *parent = nullptr);

    QFuture<SectionRecolourCounts> count();
    QFuture<SectionRecolourCounts> apply();

private:
    QFuture<SectionRecolourCounts> run(bool write);

    core::PresentationsRepository &m_presentations;
    SectionPresetStore *m_presets;
};

} // namespace tavix::songs
