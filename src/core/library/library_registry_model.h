#pragma once
// The values of the library registry: which libraries (workspaces) this
// computer knows, which one is active, and a requested switch.
//
// Stored format, three global rows of the settings store written as raw text:
//   "libraries.registry"  a compact JSON array of records, each an object with
//                         the keys "workspaceId", "kind" ("computer" or
//                         "church"), "organizationId" (string or null),
//                         "label", "createdAtEpochMs" (integer), in this order;
//   "libraries.active"    the active workspace id as plain text (not JSON);
//   "libraries.pending"   {"to":"computer"} or
//                         {"to":"church","organizationId":..,"label":..};
//                         absent when no switch is pending.
// Readers are forgiving: malformed records and repeated workspace ids are
// dropped (the first wins), and the next write stores the cleaned list.
//
// This computer's library always has the workspace id "org.default"; an
// organization's library is "church." + organization id, where the id must
// match ^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*$ so it can never smuggle blanks,
// slashes or other text into a settings key.
#include "core/json.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace tavix::core {

inline const QString kComputerWorkspaceId = QStringLiteral("org.default");
inline const QString kComputerLibraryLabel = QStringLiteral("This computer");

enum class LibraryKind { computer, church };

QString libraryKindName(LibraryKind kind);

struct LibraryRecord {
    QString workspaceId;
    LibraryKind kind = LibraryKind::computer;
    std::optional<QString> organizationId;
    QString label;
    qint64 createdAtEpochMs = 0;

    // Replaces organizationId (also with null) and keeps the rest.
    LibraryRecord copyWith(const std::optional<QString> &newOrganizationId) const;

    // Null unless `value` is an object with a non-empty string "workspaceId"
    // and a string "label".
    static std::optional<LibraryRecord> tryFromJson(const OJson &value);
    OJson toJson() const;

    // This computer's library as a fresh registry creates it.
    static LibraryRecord computer(qint64 createdAtEpochMs);

    bool operator==(const LibraryRecord &) const = default;
};

size_t qHash(const LibraryRecord &record, size_t seed = 0);

struct SwitchToComputerLibrary {
    bool operator==(const SwitchToComputerLibrary &) const = default;
};
struct SwitchToChurchLibrary {
    QString organizationId;
    QString label;
    bool operator==(const SwitchToChurchLibrary &) const = default;
};
using LibrarySwitch = std::variant<SwitchToComputerLibrary, SwitchToChurchLibrary>;

OJson librarySwitchToJson(const LibrarySwitch &target);
// Null unless an object whose "to" is "computer", or "church" with a valid
// organization id (the label falls back to the id).
std::optional<LibrarySwitch> librarySwitchTryFromJson(const OJson &value);

struct LibraryRegistryState {
    QList<LibraryRecord> records;
    QString activeWorkspaceId = kComputerWorkspaceId;
    bool isLoaded = false;

    // The record of the active library, or null.
    std::optional<LibraryRecord> active() const;

    static LibraryRegistryState notLoaded() { return {}; }
    static LibraryRegistryState computerOnly();

    bool operator==(const LibraryRegistryState &) const = default;
};

bool isValidOrganizationId(const QString &id);
// "church." + id; throws ArgumentError ("organizationId", "Not an organization id").
QString churchWorkspaceId(const QString &organizationId);

struct ResolvedLibrarySwitch {
    std::optional<LibraryRecord> recordToAdd;
    QString workspaceId;
};
// Where a switch leads given the registered records. Throws ArgumentError for
// an invalid organization id.
ResolvedLibrarySwitch resolveLibrarySwitch(const QList<LibraryRecord> &records, const LibrarySwitch &target,
                                           qint64 nowEpochMs);

// The records of a stored "libraries.registry" text and whether the text may
// be rewritten (false when it is not an array or not JSON, so a repair never
// overwrites a registry that failed to read).
struct StoredRegistry {
    QList<LibraryRecord> records;
    bool rewritable = true;
};
StoredRegistry parseStoredRegistry(const std::optional<QString> &text);
QString encodeRegistry(const QList<LibraryRecord> &records);

} // namespace tavix::core
