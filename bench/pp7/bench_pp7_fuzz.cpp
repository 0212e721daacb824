// A mutation loop over everything that reads ProPresenter input: the
// presentation, playlist and groups readers, the RTF reader, and the scan of
// bundles (ZIP reading, capped inflation, media resolving). Inputs are the
// sample files and RTF texts, mutated by bit flips, byte overwrites,
// truncation, duplication and splicing. A crash or a sanitizer report is a
// failure; PpFormatException is the expected answer to damage.
//
//   bench_pp7_fuzz SECONDS [SEED]
//
// run_fuzz.sh builds it with -fsanitize=address,undefined and runs it.
#include "pp7/pp7_readers.h"
#include "pp7/pp_source_scanner.h"
#include "pp7/rtf_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace tavix::pp7;

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Applies one to eight random mutations in turn; each sees the size left by the one before.
QByteArray mutate(QByteArray bytes, const QList<QByteArray> &corpus, QRandomGenerator &rng)
{
    const int rounds = 1 + int(rng.bounded(8));
    for (int r = 0; r < rounds; ++r) {
        const qsizetype n = bytes.size();
        switch (rng.bounded(7)) {
        case 0: // bit flip
            if (n > 0)
                bytes[qsizetype(rng.bounded(quint64(n)))] ^= char(1 << rng.bounded(8));
            break;
        case 1: // interesting byte
            if (n > 0) {
                static const char kBytes[] = {'\0', '\x7f', '\x80', '\xff', '{', '}', '\\', '\'', '-', '9'};
                bytes[qsizetype(rng.bounded(quint64(n)))] = kBytes[rng.bounded(int(sizeof kBytes))];
            }
            break;
        case 2: // truncate
            // Keeps a random prefix shorter than n, so a non-empty input always loses at least one
            // byte.
            bytes.truncate(n > 0 ? qsizetype(rng.bounded(quint64(n))) : 0);
            break;
        case 3: // duplicate a slice
            if (n > 1) {
                const qsizetype at = qsizetype(rng.bounded(quint64(n)));
                // A slice of 1 to min(n − at, 256) bytes starting at at, which stays inside the
                // input, inserted again at a random position.
                const qsizetype len = qsizetype(rng.bounded(quint64(std::min<qsizetype>(n - at, 256)) + 1));
                bytes.insert(qsizetype(rng.bounded(quint64(n))), bytes.mid(at, len));
            }
            break;
        case 4: // splice another input in
            if (!corpus.isEmpty()) {
                const QByteArray &other = corpus[qsizetype(rng.bounded(quint64(corpus.size())))];
                const qsizetype at = other.isEmpty() ? 0 : qsizetype(rng.bounded(quint64(other.size())));
                // Keeps the first half and appends the other input's tail from a random offset:
                // 100 bytes and a 40-byte input cut at 30 give 50 + 10 = 60 bytes.
                bytes = bytes.left(n / 2) + other.mid(at);
            }
            break;
        case 5: // long digit runs and \u edge values
            bytes.insert(n > 0 ? qsizetype(rng.bounded(quint64(n))) : 0,
                         rng.bounded(2) ? QByteArray("\\u-65536 \\uc99999999999999999999")
                                        : QByteArray("\\fs99999999999999999"));
            break;
        default: // varint-like noise
            // Overwrites up to four random bytes with any value.
            for (int i = 0; i < 4 && n > 0; ++i)
                bytes[qsizetype(rng.bounded(quint64(n)))] = char(rng.bounded(256));
            break;
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Defaults are 10 seconds and seed 1; the seed fixes the sequence of choices, while the run
    // length decides how far along it goes.
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10;
    const quint32 seed = argc > 2 ? QString::fromLocal8Bit(argv[2]).toUInt() : 1;
    QRandomGenerator rng(seed);

    QList<QByteArray> documents;
    QList<QByteArray> bundles;
    // Walks the shared sample folder, sorting bundle and playlist files from document and Groups
    // files by name.
    QDirIterator it(QStringLiteral(TAVIX_SHARED_DATA_DIR "/pp7"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".probundle")) || path.endsWith(QLatin1String(".proplaylist")))
            bundles.append(readAll(path));
        else if (path.endsWith(QLatin1String(".pro")) || path.endsWith(QLatin1String("/Groups")))
            documents.append(readAll(path));
    }
    QList<QByteArray> rtf{
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil HelveticaNeue;}{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs120\\cf1 "
        "Amazing grace\\par How sweet}",
        "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1{\\*\\panose 0202}Times;}}\\uc1\\u8364?\\'e9\\'93 {\\*\\x y}}",
        "{\\rtf1\\qc\\sl360\\slmult1\\expndtw40 one\\par\\pard\\b two\\b0\\line\\tab\\~\\_ \\{\\}\\\\}",
        "{\\rtf1 {\\info{\\title t}}{\\stylesheet{x}}\\uc0\\u-10179\\u-8694 \xc3\xa9 }}}}{{{",
    };
    // Only documents and RTF texts can be spliced in; bundle mutation passes an empty corpus, so
    // splicing does nothing there.
    const QList<QByteArray> corpus = documents + rtf;

    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    qint64 iterations = 0;
    qint64 refused = 0;
    // Runs until the time is spent; the iteration count depends on the machine.
    while (timer.elapsed() < qint64(seconds * 1000)) {
        ++iterations;
        try {
            // Four in five cases feed a reader bytes directly; the fifth writes a mutated bundle
            // to disk for the scanner.
            switch (rng.bounded(5)) {
            case 0:
                readPp7Presentation(mutate(documents[qsizetype(rng.bounded(quint64(documents.size())))], corpus, rng));
                break;
            case 1:
                readPp7PlaylistDocument(
                    mutate(documents[qsizetype(rng.bounded(quint64(documents.size())))], corpus, rng));
                break;
            case 2:
                readPp7Groups(mutate(documents[qsizetype(rng.bounded(quint64(documents.size())))], corpus, rng));
                break;
            case 3:
                parseRtf(mutate(rtf[qsizetype(rng.bounded(quint64(rtf.size())))], corpus, rng));
                break;
            default: {
                // One of two fixed file names, truncated on each write, so at most two files are
                // ever left in the folder.
                const QString path =
                    dir.filePath(rng.bounded(2) ? QStringLiteral("m.probundle") : QStringLiteral("m.proplaylist"));
                QFile out(path);
                out.open(QIODevice::WriteOnly | QIODevice::Truncate);
                out.write(mutate(bundles[qsizetype(rng.bounded(quint64(bundles.size())))], {}, rng));
                out.close();
                scanSourceNow(path); // never throws: damage becomes warnings
                break;
            }
            }
        } catch (const PpFormatException &) {
            ++refused;
        }
    }
    // One JSON line, so the duration, seed and counts can be read by a script.
    std::printf("{\"seconds\": %.1f, \"seed\": %u, \"iterations\": %lld, \"refused\": %lld}\n",
                double(timer.elapsed()) / 1000.0, seed, qlonglong(iterations), qlonglong(refused));
    return 0;
}
