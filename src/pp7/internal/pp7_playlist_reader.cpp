// The playlist document is a tree: the root, folders (TYPE_GROUP) and
// playlists (any node that holds items, or a TYPE_PLAYLIST node without
// child playlists). Only playlists of
// presentations are read; smart playlists fill themselves from a folder on
// the source machine and are left out with everything below them.
#include "pp7/internal/pp7_decode.h"
#include "pp7/pp7_readers.h"
#include "schema/rvdata.pb.h"

namespace tavix::pp7 {

using namespace rv::data;
using internal::declaredOrZero;

namespace {

QString str(const std::string &s)
{
    return QString::fromStdString(s);
}

PpPlaylistItem itemOf(const PlaylistItem &item)
{
    const QString name = str(item.name());
    if (item.has_header()) {
        PpHeaderItem header{name, std::nullopt};
        if (item.header().has_color())
            header.colorArgb = internal::argbOf(item.header().color());
        return header;
    }
    if (item.has_presentation()) {
        PpPresentationItem presentation{name, internal::mediaRefOf(item.presentation().documentpath()), std::nullopt};
        if (!item.presentation().arrangement().string().empty())
            presentation.arrangementId = str(item.presentation().arrangement().string());
        return presentation;
    }
    if (item.has_cue())
        return PpOtherItem{name, QStringLiteral("media cue")};
    if (item.has_planningcenter())
        return PpOtherItem{name, QStringLiteral("Planning Center")};
    return PpOtherItem{name, QStringLiteral("placeholder")};
}

void visit(const Playlist &node, const QStringList &folders, QList<PpPlaylist> &out)
{
    const int type = declaredOrZero(node.type(), Playlist_Type_IsValid);
    if (type == Playlist_Type_TYPE_SMART)
        return;
    // NOTE: exported playlist documents may type their root TYPE_PLAYLIST and
    // still hold the real playlists below it; a node with child playlists is
    // therefore read as a folder whatever its type (items and child
    // playlists are one-of, a node never has both).
    if (node.has_items() || (type == Playlist_Type_TYPE_PLAYLIST && !node.has_playlists())) {
        PpPlaylist playlist;
        playlist.format = PpFormat::pp7;
        playlist.id = str(node.uuid().string());
        playlist.name = str(node.name());
        playlist.folderPath = folders;
        for (const PlaylistItem &item : node.items().items())
            playlist.items.append(itemOf(item));
        out.append(playlist);
        return;
    }
    QStringList inner = folders;
    if (type == Playlist_Type_TYPE_GROUP)
        inner.append(str(node.name()));
    for (const Playlist &child : node.playlists().playlists())
        visit(child, inner, out);
}

} // namespace

QList<PpPlaylist> readPp7PlaylistDocument(const QByteArray &bytes)
{
    PlaylistDocument document;
    QString error;
    if (!internal::decodeMessage(document, bytes, &error))
        throw PpFormatException(QStringLiteral("Not a ProPresenter 7 playlist (%1)").arg(error));
    QList<PpPlaylist> playlists;
    if (declaredOrZero(document.type(), PlaylistDocument_Type_IsValid) != PlaylistDocument_Type_TYPE_PRESENTATION)
        return playlists;
    visit(document.rootnode(), {}, playlists);
    return playlists;
}

QList<PpGroupPreset> readPp7Groups(const QByteArray &bytes)
{
    ProGroupsDocument document;
    QString error;
    if (!internal::decodeMessage(document, bytes, &error))
        throw PpFormatException(QStringLiteral("Not a ProPresenter groups file (%1)").arg(error));
    QList<PpGroupPreset> presets;
    for (const Group &group : document.groups()) {
        const QString name = str(group.name());
        if (!ppIsBlank(name))
            presets.append(PpGroupPreset{name});
    }
    return presets;
}

} // namespace tavix::pp7
