/*
 * Converts library records, switch requests and the whole registry between their in-memory forms
 * and the JSON stored in settings, and decides what a requested switch means for a given record
 * list. The JSON readers work per element: tryFromJson and librarySwitchTryFromJson return nullopt
 * for shapes they reject instead of throwing. parseStoredRegistry then drops those elements and
 * any later duplicates. Organization ids are checked by one pattern; churchWorkspaceId enforces it
 * by throwing and the switch reader by rejecting.
 */
#include "core/library/library_registry_model.h"

#include "core/library/library_errors.h"

#include <QRegularExpression>
#include <QSet>

namespace tavix::core {

QString libraryKindName(LibraryKind kind)
{
    return kind == LibraryKind::church ? QStringLiteral("church") : QStringLiteral("computer");
}

LibraryRecord LibraryRecord::copyWith(const std::optional<QString> &newOrganizationId) const
{
    LibraryRecord r = *this;
    r.organizationId = newOrganizationId;
    return r;
}

// Requires an object with a non-empty string workspaceId and a string label. A missing or unknown
// kind is inferred: computer only for kComputerWorkspaceId, church otherwise. An empty or
// non-string organizationId and a non-integer createdAtEpochMs are ignored and leave those fields
// at their defaults.
std::optional<LibraryRecord> LibraryRecord::tryFromJson(const OJson &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto id = value.find("workspaceId");
    const auto label = value.find("label");
    if (id == value.end() || !id->is_string() || id->get<std::string>().empty())
        return std::nullopt;
    if (label == value.end() || !label->is_string())
        return std::nullopt;
    LibraryRecord r;
    r.workspaceId = qs(*id);
    r.label = qs(*label);
    const auto kind = value.find("kind");
    if (kind != value.end() && kind->is_string() && *kind == "computer")
        r.kind = LibraryKind::computer;
    else if (kind != value.end() && kind->is_string() && *kind == "church")
        r.kind = LibraryKind::church;
    else
        r.kind = r.workspaceId == kComputerWorkspaceId ? LibraryKind::computer : LibraryKind::church;
    const auto org = value.find("organizationId");
    if (org != value.end() && org->is_string() && !org->get<std::string>().empty())
        r.organizationId = qs(*org);
    const auto created = value.find("createdAtEpochMs");
    if (created != value.end() && created->is_number_integer())
        r.createdAtEpochMs = created->get<qint64>();
    return r;
}

OJson LibraryRecord::toJson() const
{
    OJson j = OJson::object();
    j["workspaceId"] = workspaceId;
    j["kind"] = libraryKindName(kind);
    // organizationId is always written, as null when unset, and tryFromJson reads that null back
    // as unset.
    j["organizationId"] = organizationId ? OJson(*organizationId) : OJson(nullptr);
    j["label"] = label;
    j["createdAtEpochMs"] = createdAtEpochMs;
    return j;
}

LibraryRecord LibraryRecord::computer(qint64 createdAtEpochMs)
{
    return {kComputerWorkspaceId, LibraryKind::computer, std::nullopt, kComputerLibraryLabel, createdAtEpochMs};
}

// has_value is hashed beside the value, so an unset organization id and an empty one hash
// differently.
size_t qHash(const LibraryRecord &r, size_t seed)
{
    return qHashMulti(seed, r.workspaceId, int(r.kind), r.organizationId.value_or(QString()),
                      r.organizationId.has_value(), r.label, r.createdAtEpochMs);
}

OJson librarySwitchToJson(const LibrarySwitch &target)
{
    OJson j = OJson::object();
    if (const auto *church = std::get_if<SwitchToChurchLibrary>(&target)) {
        j["to"] = "church";
        j["organizationId"] = church->organizationId;
        j["label"] = church->label;
    } else {
        j["to"] = "computer";
    }
    return j;
}

// "computer" needs no other fields. "church" needs an organizationId that passes
// isValidOrganizationId, and without a string label the organization id becomes the label:
// {"to":"church","organizationId":"abc"} gives label "abc". Any other "to" value is rejected.
std::optional<LibrarySwitch> librarySwitchTryFromJson(const OJson &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto to = value.find("to");
    if (to == value.end() || !to->is_string())
        return std::nullopt;
    if (*to == "computer")
        return SwitchToComputerLibrary{};
    if (*to != "church")
        return std::nullopt;
    const auto org = value.find("organizationId");
    if (org == value.end() || !org->is_string() || !isValidOrganizationId(qs(*org)))
        return std::nullopt;
    const QString orgId = qs(*org);
    const auto label = value.find("label");
    return SwitchToChurchLibrary{orgId, label != value.end() && label->is_string() ? qs(*label) : orgId};
}

// nullopt when activeWorkspaceId names no record in the list.
std::optional<LibraryRecord> LibraryRegistryState::active() const
{
    for (const LibraryRecord &r : records)
        if (r.workspaceId == activeWorkspaceId)
            return r;
    return std::nullopt;
}

LibraryRegistryState LibraryRegistryState::computerOnly()
{
    return {{LibraryRecord::computer(0)}, kComputerWorkspaceId, true};
}

// Accepts one or more dot-separated segments made of ASCII letters, digits, underscores and
// hyphens: "a.b-c" passes, while "", ".a", "a..b" and "a b" fail.
bool isValidOrganizationId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*$"));
    // QRegularExpression's $ also matches before a final newline; \z does not.
    return pattern.match(id).hasMatch() && !id.endsWith(u'\n');
}

QString churchWorkspaceId(const QString &organizationId)
{
    if (!isValidOrganizationId(organizationId))
        throw ArgumentError(QStringLiteral("organizationId"), organizationId, QStringLiteral("Not an organization id"));
    return QStringLiteral("church.") + organizationId;
}

ResolvedLibrarySwitch resolveLibrarySwitch(const QList<LibraryRecord> &records, const LibrarySwitch &target,
                                           qint64 nowEpochMs)
{
    const auto *church = std::get_if<SwitchToChurchLibrary>(&target);
    if (!church)
        return {std::nullopt, kComputerWorkspaceId};
    const QString workspaceId = churchWorkspaceId(church->organizationId);
    for (const LibraryRecord &r : records)
        if (r.workspaceId == workspaceId)
            return {std::nullopt, workspaceId};
    std::optional<QString> linked;
    for (const LibraryRecord &r : records) {
        if (r.workspaceId == kComputerWorkspaceId) {
            linked = r.organizationId;
            break;
        }
    }
    if (!linked || linked->isEmpty() || *linked == church->organizationId)
        return {std::nullopt, kComputerWorkspaceId};
    return {LibraryRecord{workspaceId, LibraryKind::church, church->organizationId, church->label, nowEpochMs},
            workspaceId};
}

// Absent or empty text gives an empty, rewritable list. Text that is not a JSON array also gives
// an empty list but is marked not rewritable, so list() will not overwrite it. Inside an array,
// invalid elements and repeats of an id already seen are skipped, and order is kept.
StoredRegistry parseStoredRegistry(const std::optional<QString> &text)
{
    StoredRegistry out;
    if (!text || text->isEmpty())
        return out;
    const auto json = parseJson(text->toUtf8());
    if (!json || !json->is_array()) {
        out.rewritable = false;
        return out;
    }
    QSet<QString> seen;
    for (const OJson &element : *json) {
        auto record = LibraryRecord::tryFromJson(element);
        if (!record || seen.contains(record->workspaceId))
            continue;
        seen.insert(record->workspaceId);
        out.records.append(*record);
    }
    return out;
}

QString encodeRegistry(const QList<LibraryRecord> &records)
{
    OJson array = OJson::array();
    for (const LibraryRecord &r : records)
        array.push_back(r.toJson());
    return QString::fromStdString(array.dump());
}

} // namespace tavix::core
