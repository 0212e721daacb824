#pragma once
// Recognising and reading a whole ProPresenter source.
//
// A source is what the operator points the import at: a show folder (the
// data folder holding "Libraries"), one library folder, a ".pro" file, a
// ".probundle" or a ".proplaylist". sniffSource tells which, from the entry's
// type, its listing and its extension only. scanSource reads everything the
// source holds into one PpScan: presentations (duplicates by id removed),
// playlists, the media total, and warnings. It never fails for one bad file:
// each becomes a warning and the scan goes on. Only a library folder that
// cannot be listed fails the scan.
//
// Every file is read with a size limit and a time limit (a cloud placeholder
// that never finishes downloading is a "not downloaded" warning, not a hang);
// bundle entries are unpacked with a cap, so a zip bomb is refused with a
// sentence.
//
// scanSource runs on a pool thread and returns a future; scanSourceNow is the
// same work on the calling thread. sniffSource is synchronous and cheap
// enough for the interface thread.
#include "pp7/pp_media_resolver.h"
#include "pp7/pp_model.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tavix::pp7 {

enum class PpSourceKind {
    showFolder,
    libraryFolder,
    pro,
    proBundle,
    proPlaylist,
    pro6,
    pro6Bundle,
    pro6Playlist,
    olderXml,
    unknown,
};

struct PpScannedPresentation {
    PpPresentation presentation;
    QString library;  // the folder holding the file, or the bundle's name
    QString fileName; // with extension
    PpMediaResolver resolver;
    // Relative to the show folder (Libraries/Default/Song.pro), the entry's
    // file name inside a bundle, none for a lone file without a show folder.
    std::optional<QString> relativePath;

    // The file's name without extension, or the presentation's own name.
    QString title() const;
};

struct PpScan {
    QList<PpScannedPresentation> presentations;
    QList<PpPlaylist> playlists;
    qint64 mediaBytes = 0; // distinct resolved media of the kept presentations
    QList<PpWarning> warnings;

    // The scanned presentation a playlist item names: by file name, then by
    // the library after the last "Libraries" in its stored path; none when no
    // file has that name.
    const PpScannedPresentation *presentationFor(const PpPresentationItem &item) const;
};

// A read ran out of time: the file is most likely a cloud placeholder.
class PpNotDownloaded : public std::runtime_error {
public:
    explicit PpNotDownloaded(const QString &path);
    const QString &path() const { return m_path; }
    QString toString() const; // "PpNotDownloaded: <path>"

private:
    QString m_path;
};

class PpFileReader {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    explicit PpFileReader(std::chrono::milliseconds timeout = kDefaultTimeout, quint64 maxBytes = 0);
    virtual ~PpFileReader() = default;

    // The whole file, read on a helper thread and awaited at most `timeout`:
    // throws PpNotDownloaded when the time runs out (the helper is left to
    // finish on its own), PpFormatException when the file cannot be read or
    // is larger than the limit. Blocks the calling thread; call it off the
    // interface thread.
    QByteArray read(const QString &path) const;

    // Reads the files in order on one helper thread that runs ahead of the
    // caller, and hands each to `consume` on the calling thread with a
    // function that returns its bytes or throws as read() does. The time
    // limit counts from when the helper starts a file; a helper stuck on a
    // file is left behind and a new one goes on with the next file.
    // NOTE: one helper per batch, not per file: handing every file to a new
    // thread cost more than decoding it on a busy machine.
    using Consumer = std::function<void(const QString &path, const std::function<QByteArray()> &bytes)>;
    void readEach(const QStringList &paths, const Consumer &consume) const;

    // The whole file with no time limit (still with the size limit).
    QByteArray readFile(const QString &path) const;

protected:
    // The blocking read itself, run on the helper thread.
    virtual QByteArray readNow(const QString &path) const;

private:
    std::chrono::milliseconds m_timeout;
    quint64 m_maxBytes;
};

PpSourceKind sniffSource(const QString &path);

// Reads the source. `home` is the user's home folder for home-relative media
// (HOME, then USERPROFILE, when not given).
QFuture<PpScan> scanSource(const QString &path, const std::optional<QString> &home = std::nullopt);
// The same on the calling thread; `reader` replaces the file reader in tests.
PpScan scanSourceNow(const QString &path, const std::optional<QString> &home = std::nullopt,
                     const PpFileReader &reader = PpFileReader());

} // namespace tavix::pp7
