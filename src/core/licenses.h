#pragma once
// The program's register of third-party licences, read by the licence page.
// Texts are loaded only when asked for.
//
// Threading: UI thread only.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavix::core {

struct LicenseEntry {
    QStringList packages;
    std::function<QString()> loadText;
};

class LicenseRegistry {
public:
    static LicenseRegistry &instance();

    void add(LicenseEntry entry) { m_entries.append(std::move(entry)); }
    const QList<LicenseEntry> &entries() const { return m_entries; }

private:
    QList<LicenseEntry> m_entries;
};

} // namespace tavix::core
