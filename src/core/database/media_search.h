#pragma once
// The bound of the media search (schema::searchMedia): how many of the newest
// matches it ranks at least (more when the limit asks for more). A search
// matching more items ranks the newest of them only, so its cost stays flat
// however short the query.
namespace tavix::core {

inline constexpr int kMediaSearchWindow = 2000;

} // namespace tavix::core
