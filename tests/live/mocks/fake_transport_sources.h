/*
 * Answers the service transport's deck and song queries from fields the test sets. getDeck records
 * every id it is asked for and returns a ready future holding the deck only when its id matches,
 * otherwise no deck.
 */
#pragma once
// What the service transport reads, answered from plain fields.
#include "live/service_transport.h"

#include <QFuture>

namespace tavix::live::test {

class FakeDecks final : public DeckSource {
public:
    std::optional<slides::SlideDeck> deck;
    QStringList asked;
    QFuture<std::optional<slides::SlideDeck>> getDeck(const QString &id) override
    {
        asked.append(id);
        return QtFuture::makeReadyFuture(deck && deck->id == id ? deck : std::nullopt);
    }
};

class FakeSong final : public SongContext {
public:
    std::optional<songs::Song> song;
    std::optional<QString> arrangementId;
    bool copyright = false;
    std::optional<songs::Song> activeSong() const override { return song; }
    std::optional<QString> activeArrangementId() const override { return arrangementId; }
    bool copyrightEnabled() const override { return copyright; }
};

} // namespace tavix::live::test
