#pragma once
// Readers of the three ProPresenter 7 documents: a presentation (".pro"), the
// playlist document (a show folder's Playlists/Library, a bundle's "data")
// and the groups document (Configuration/Groups). Each decodes one rv.data
// message (schema/rvdata.proto) and turns it into the import model of
// pp_model.h.
//
// They are pure functions of the bytes: no file, database or interface is
// touched, so any thread may call them, in parallel. A document that does not
// decode throws PpFormatException; anything less is a warning in the result
// (presentations) or is skipped (playlists, groups).
#include "pp7/pp_model.h"

#include <QByteArray>
#include <QList>

namespace tavix::pp7 {

// Throws PpFormatException "Empty file", "Not a ProPresenter 7 presentation
// (<decoder's words>)" or, for a document with neither id nor cues, "Not a
// ProPresenter 7 presentation".
PpPresentation readPp7Presentation(const QByteArray &bytes);

// The presentation playlists, depth first in stored order, each with the
// names of its enclosing folders; smart playlists and everything below them
// are left out, and a document of media or audio playlists gives none.
// Throws PpFormatException "Not a ProPresenter 7 playlist (...)".
QList<PpPlaylist> readPp7PlaylistDocument(const QByteArray &bytes);

// Named groups in stored order (unnamed ones dropped). Throws
// PpFormatException "Not a ProPresenter groups file (...)".
QList<PpGroupPreset> readPp7Groups(const QByteArray &bytes);

// A transition kind from an effect name: "dissolve"; "push" for push, slide
// and wipe effects; "cut"; otherwise "fade", or "cut" without a duration.
PpTransition transitionOf(const QString &effectName, double duration);

} // namespace tavix::pp7
