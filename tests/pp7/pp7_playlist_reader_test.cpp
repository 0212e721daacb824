/*
 * Checks readPp7PlaylistDocument and readPp7Groups against protobuf documents built in code, and
 * against one sample groups file. addNode grows a playlist tree under a root. namesOf flattens the
 * result to "folder/path:name" strings, so a whole tree is compared in one expectation. The cases
 * cover which node types become playlists, how stored items map to header, presentation and other
 * kinds, and how damaged bytes are refused.
 */
#include "pp7/pp7_readers.h"
#include "pp7_fixtures.h"

#include <gtest/gtest.h>

using namespace tavix::pp7;
using namespace rv::data;
using namespace pp7test;

namespace {

Playlist *addNode(Playlist *parent, const std::string &name, Playlist_Type type)
{
    // The child goes into the parent's playlists container. Its id is the name plus "-id", so read
    // ids can be predicted, as with "Service-id".
    Playlist *node = parent->mutable_playlists()->add_playlists();
    node->set_name(name);
    node->mutable_uuid()->set_string(name + "-id");
    node->set_type(type);
    return node;
}

QStringList namesOf(const QList<PpPlaylist> &playlists)
{
    QStringList names;
    for (const PpPlaylist &p : playlists)
        names.append(p.folderPath.join(QLatin1Char('/')) + QLatin1Char(':') + p.name);
    return names;
}

} // namespace

TEST(Pp7PlaylistReader, FoldersSmartNodesAndTypes)
{
    PlaylistDocument doc;
    doc.set_type(PlaylistDocument_Type_TYPE_PRESENTATION);
    Playlist *root = doc.mutable_rootnode();
    root->set_type(Playlist_Type_TYPE_ROOT);
    Playlist *sunday = addNode(root, "Sunday", Playlist_Type_TYPE_GROUP);
    Playlist *morning = addNode(sunday, "Morning", Playlist_Type_TYPE_GROUP);
    addNode(morning, "Service", Playlist_Type_TYPE_PLAYLIST);
    Playlist *smart = addNode(sunday, "Smart", Playlist_Type_TYPE_SMART);
    addNode(smart, "Inside smart", Playlist_Type_TYPE_PLAYLIST);
    addNode(root, "Top", Playlist_Type_TYPE_PLAYLIST);
    // mutable_items leaves an empty item list on a node with no declared type, and the test
    // expects that node to be read as a playlist.
    addNode(root, "Untyped with items", Playlist_Type_TYPE_UNKNOWN)->mutable_items();
    // A node typed as a playlist that holds playlists is a container (as in
    // exported documents), without a folder name of its own.
    Playlist *container = addNode(root, "Container", Playlist_Type_TYPE_PLAYLIST);
    addNode(container, "Inside", Playlist_Type_TYPE_PLAYLIST);

    const QList<PpPlaylist> read = readPp7PlaylistDocument(encode(doc));
    // Group names become the folder path (Sunday/Morning), and groups are not listed themselves.
    // The smart node and everything under it are left out.
    EXPECT_EQ(namesOf(read), QStringList({"Sunday/Morning:Service", ":Top", ":Untyped with items", ":Inside"}));
    EXPECT_EQ(read[0].id, QStringLiteral("Service-id"));
    // Service was built with no items.
    EXPECT_TRUE(read[0].items.isEmpty());

    doc.set_type(PlaylistDocument_Type_TYPE_MEDIA);
    // Only presentation-type documents yield playlists; a media document gives an empty list.
    EXPECT_TRUE(readPp7PlaylistDocument(encode(doc)).isEmpty());
    doc.set_type(static_cast<PlaylistDocument_Type>(9)); // undeclared reads as unknown
    EXPECT_TRUE(readPp7PlaylistDocument(encode(doc)).isEmpty());
    // Empty input gives an empty list rather than an exception.
    EXPECT_TRUE(readPp7PlaylistDocument({}).isEmpty());
}

TEST(Pp7PlaylistReader, Items)
{
    PlaylistDocument doc;
    doc.set_type(PlaylistDocument_Type_TYPE_PRESENTATION);
    Playlist *list = addNode(doc.mutable_rootnode(), "Service", Playlist_Type_TYPE_PLAYLIST);
    auto *items = list->mutable_items();
    auto *header = items->add_items();
    header->set_name("Welcome");
    // Red 1 is expected to read as 0xFFFF0000: full red, zero green and blue, and full alpha even
    // though no alpha was stored.
    header->mutable_header()->mutable_color()->set_red(1);
    items->add_items()->mutable_header();
    auto *song = items->add_items();
    song->set_name("Amazing Grace");
    auto *url = song->mutable_presentation()->mutable_documentpath();
    // The test expects the local relative path below to be read, not this absolute URL.
    url->set_absolutestring("file:///Users/ana/Documents/ProPresenter/Libraries/Default/Amazing%20Grace.pro");
    url->mutable_local()->set_root(URL_LocalRelativePath_Root_ROOT_SHOW);
    url->mutable_local()->set_path("Libraries/Default/Amazing Grace.pro");
    auto *arranged = items->add_items();
    arranged->mutable_presentation()->mutable_arrangement()->set_string("arr-1");
    auto *external = arranged->mutable_presentation()->mutable_documentpath();
    // Only a relative path and a volume name are stored, so the read document has no root.
    external->set_relativepath("Video/loop.pro");
    external->mutable_external()->mutable_macos()->set_volumename("Show Drive");
    items->add_items()->mutable_cue();
    items->add_items()->mutable_planningcenter();
    items->add_items()->mutable_placeholder();
    // An item with no kind set at all.
    items->add_items();

    const QList<PpPlaylist> read = readPp7PlaylistDocument(encode(doc));
    ASSERT_EQ(read.size(), 1);
    const auto &got = read[0].items;
    // All eight stored items are kept, including the one with no kind.
    ASSERT_EQ(got.size(), 8);
    EXPECT_EQ(std::get<PpHeaderItem>(got[0]), (PpHeaderItem{QStringLiteral("Welcome"), 0xFFFF0000u}));
    EXPECT_EQ(std::get<PpHeaderItem>(got[1]).colorArgb, std::nullopt);
    const auto &item = std::get<PpPresentationItem>(got[2]);
    EXPECT_EQ(item.arrangementId, std::nullopt);
    EXPECT_EQ(item.document.root, 10);
    EXPECT_EQ(item.document.relativePath, QStringLiteral("Libraries/Default/Amazing Grace.pro"));
    EXPECT_EQ(item.document.volumeName, std::nullopt);
    EXPECT_EQ(item.document.basename(), QStringLiteral("Amazing Grace.pro"));
    const auto &onVolume = std::get<PpPresentationItem>(got[3]);
    EXPECT_EQ(onVolume.arrangementId, QStringLiteral("arr-1"));
    EXPECT_EQ(onVolume.document.volumeName, QStringLiteral("Show Drive"));
    EXPECT_EQ(onVolume.document.relativePath, QStringLiteral("Video/loop.pro"));
    EXPECT_EQ(onVolume.document.root, std::nullopt);
    // The cue, Planning Center and placeholder items, and the empty item, each become a
    // PpOtherItem with a label. The empty item is labelled as a placeholder.
    EXPECT_EQ(std::get<PpOtherItem>(got[4]).kind, QStringLiteral("media cue"));
    EXPECT_EQ(std::get<PpOtherItem>(got[5]).kind, QStringLiteral("Planning Center"));
    EXPECT_EQ(std::get<PpOtherItem>(got[6]).kind, QStringLiteral("placeholder"));
    EXPECT_EQ(std::get<PpOtherItem>(got[7]).kind, QStringLiteral("placeholder"));
}

TEST(Pp7PlaylistReader, DamagedDocumentsThrow)
{
    try {
        // The same damaged bytes go to both readers. Each throws a PpFormatException whose message
        // names its document kind and then gives a detail in parentheses.
        readPp7PlaylistDocument(QByteArray("\x0a\xff\xff", 3));
        FAIL() << "decoded";
    } catch (const PpFormatException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Not a ProPresenter 7 playlist (")));
    }
    try {
        readPp7Groups(QByteArray("\x0a\xff\xff", 3));
        FAIL() << "decoded";
    } catch (const PpFormatException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Not a ProPresenter groups file (")));
    }
}

TEST(Pp7GroupsReader, NamedGroupsInStoredOrder)
{
    ProGroupsDocument doc;
    for (const char *name : {"Verse", "  ", "", "Chorus ", "Verse"})
        doc.add_groups()->set_name(name);
    const QList<PpGroupPreset> presets = readPp7Groups(encode(doc));
    EXPECT_EQ(presets, (QList<PpGroupPreset>{{"Verse"}, {"Chorus "}, {"Verse"}}));
    // Empty input gives an empty list here too.
    EXPECT_TRUE(readPp7Groups({}).isEmpty());
}

TEST(Pp7GroupsReader, SampleGroupsFile)
{
    const QList<PpGroupPreset> presets = readPp7Groups(readAll(sharedData(QStringLiteral("pp7/Groups"))));
    // The sample file is expected to hold 29 groups, and none has a blank name.
    EXPECT_EQ(presets.size(), 29);
    for (const PpGroupPreset &p : presets)
        EXPECT_FALSE(ppIsBlank(p.name));
}
