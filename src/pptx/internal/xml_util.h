#pragma once
// The reader's view of OOXML: elements are matched by local name whatever
// their prefix or namespace (so ISO Strict and transitional documents read
// alike), attributes by their plain name, and only relationship-id attributes
// by local name plus a namespace URI ending in "/relationships". Numbers parse
// strictly: the whole trimmed text or nothing.
#include <QString>
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::pptx::xml {

inline std::string_view localName(const char *qualified)
{
    const char *colon = std::strrchr(qualified, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(qualified);
}

inline bool is(const pugi::xml_node &n, std::string_view name)
{
    return n.type() == pugi::node_element && localName(n.name()) == name;
}

// First child element with this local name.
inline pugi::xml_node child(const pugi::xml_node &n, std::string_view name)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (is(c, name))
            return c;
    return {};
}

// Follows a chain of first children: path(spPr, {"ln", "headEnd"}).
inline pugi::xml_node path(pugi::xml_node n, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names) {
        if (!n)
            return {};
        n = child(n, name);
    }
    return n;
}

inline std::vector<pugi::xml_node> children(const pugi::xml_node &n, std::string_view name)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (is(c, name))
            out.push_back(c);
    return out;
}

inline pugi::xml_node firstElementChild(const pugi::xml_node &n)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

inline bool hasElementChild(const pugi::xml_node &n)
{
    return bool(firstElementChild(n));
}

// The node after n in document order within root's subtree, or null. Walks
// without recursion, so deeply nested hostile documents cannot overflow the stack.
inline pugi::xml_node nextInTree(const pugi::xml_node &root, pugi::xml_node n)
{
    if (pugi::xml_node c = n.first_child())
        return c;
    while (n && n != root) {
        if (pugi::xml_node s = n.next_sibling())
            return s;
        n = n.parent();
    }
    return {};
}

template <class F> void forEachDescendant(const pugi::xml_node &root, std::string_view name, F &&f)
{
    for (pugi::xml_node n = root.first_child(); n; n = nextInTree(root, n))
        if (is(n, name))
            f(n);
}

// First descendant element (document order) with this local name.
inline pugi::xml_node descendant(const pugi::xml_node &root, std::string_view name)
{
    for (pugi::xml_node n = root.first_child(); n; n = nextInTree(root, n))
        if (is(n, name))
            return n;
    return {};
}

// The attribute's value when present, else nothing.
inline std::optional<std::string_view> attr(const pugi::xml_node &n, const char *name)
{
    const pugi::xml_attribute a = n.attribute(name);
    if (!a)
        return std::nullopt;
    return std::string_view(a.value());
}

inline std::string_view attrOr(const pugi::xml_node &n, const char *name, std::string_view fallback = {})
{
    const pugi::xml_attribute a = n.attribute(name);
    return a ? std::string_view(a.value()) : fallback;
}

inline bool isTrue(std::optional<std::string_view> v)
{
    return v && (*v == "1" || *v == "true");
}

// The namespace URI bound to prefix at n (nearest declaration up the tree).
inline std::string_view namespaceOf(pugi::xml_node n, std::string_view prefix)
{
    const std::string decl = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (; n; n = n.parent()) {
        if (n.type() != pugi::node_element)
            continue;
        if (const pugi::xml_attribute a = n.attribute(decl.c_str()))
            return a.value();
    }
    return {};
}

// The value of the attribute with this local name in a relationships namespace
// (transitional or strict): r:id, r:embed.
inline std::optional<std::string_view> relationshipAttr(const pugi::xml_node &n, std::string_view local)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view qname = a.name();
        const std::size_t colon = qname.rfind(':');
        if (colon == std::string_view::npos || qname.substr(colon + 1) != local)
            continue;
        const std::string_view prefix = qname.substr(0, colon);
        if (prefix == "xmlns")
            continue;
        const std::string_view uri = namespaceOf(n, prefix);
        if (uri.size() >= 14 && uri.substr(uri.size() - 14) == "/relationships")
            return std::string_view(a.value());
    }
    return std::nullopt;
}

inline std::string_view trim(std::string_view s)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// A decimal integer: optional sign, digits, surrounding blanks allowed.
inline std::optional<long long> parseInt(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    std::string_view s = trim(*text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || s.front() == '+')
        return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// A decimal number (integer, fraction, exponent), surrounding blanks allowed.
inline std::optional<double> parseDouble(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    std::string_view s = trim(*text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || s.front() == '+')
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

inline QString qstr(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The text of every text node below root, in document order.
inline void appendText(const pugi::xml_node &root, std::string &out)
{
    for (pugi::xml_node n = root.first_child(); n; n = nextInTree(root, n))
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            out += n.value();
}

} // namespace tavix::pptx::xml
