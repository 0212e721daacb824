// A fuzz loop for the PowerPoint reader, meant to run under the address and
// undefined-behaviour sanitizers for a fixed time (not in CI):
//
//   fuzz_pptx SECONDS deck.pptx...
//
// Each round takes one of the given decks and either damages the archive's
// bytes (flips, truncation, splices) or, more often, rewrites one of its XML
// parts (byte flips, cut or doubled ranges, inserted fragments of DrawingML
// that the reader interprets: geometry, colours, numbers at their limits) and
// packs the parts again. readPptx must then return a deck or refuse with a
// PptxFormatException; anything else, or a sanitizer report, is a finding.
// Prints the rounds run, decks read, refusals and the peak resident memory.
#include "pptx/pptx_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <zip.h>

using namespace tavix::pptx;

namespace {

struct Part {
    QByteArray name;
    QByteArray data;
};

QList<Part> unpack(const QString &path)
{
    QList<Part> parts;
    int error = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!z)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            continue;
        QByteArray data(qsizetype(st.size), '\0');
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        parts.append({QByteArray(st.name), data});
    }
    zip_discard(z);
    return parts;
}

void pack(const QString &path, const QList<Part> &parts)
{
    int error = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const Part &p : parts) {
        // libzip frees the copy when done, but takes no ownership of an empty buffer.
        void *copy = p.data.isEmpty() ? nullptr : std::malloc(size_t(p.data.size()));
        if (copy)
            std::memcpy(copy, p.data.constData(), size_t(p.data.size()));
        zip_file_add(z, p.name.constData(), zip_source_buffer(z, copy, zip_uint64_t(p.data.size()), 1),
                     ZIP_FL_OVERWRITE);
    }
    zip_close(z);
}

const char *const kFragments[] = {
    "<a:custGeom><a:gdLst><a:gd name=\"g\" fmla=\"*/ w 1 0\"/></a:gdLst><a:pathLst><a:path w=\"0\" h=\"-1\">"
    "<a:moveTo><a:pt x=\"g\" y=\"1e308\"/></a:moveTo><a:arcTo wR=\"g\" hR=\"-5\" stAng=\"-99999999\" "
    "swAng=\"2147483647\"/><a:close/></a:path></a:pathLst></a:custGeom>",
    "<a:prstGeom prst=\"circularArrow\"><a:avLst><a:gd name=\"adj1\" fmla=\"val -1e300\"/></a:avLst></a:prstGeom>",
    "<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 99999999999999999999\"/></a:avLst>"
    "</a:prstGeom>",
    "<a:srgbClr val=\"FFFFFFFFFF\"><a:lumMod val=\"-2147483648\"/><a:satOff val=\"9999999999\"/></a:srgbClr>",
    "<a:ln w=\"-9223372036854775808\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:headEnd type=\"stealth\" w=\"lg\" len=\"lg\"/><a:tailEnd type=\"oval\"/></a:ln>",
    "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm "
    "rot=\"1e20\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" "
    "cy=\"-0\"/></a:xfrm></p:grpSpPr></p:grpSp>",
    "<a:pPr lvl=\"-7\"><a:buAutoNum type=\"romanUcParenBoth\" startAt=\"-2147483648\"/></a:pPr>",
    "<a:pPr lvl=\"99\"><a:buAutoNum type=\"alphaLcPeriod\" startAt=\"2147483647\"/></a:pPr>",
    "<a:srcRect l=\"-100000\" r=\"2147483647\" t=\"NaN\" b=\"1e9\"/>",
    "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"phClr\"/></p:bgRef></p:bg>",
    "<a:blip r:embed=\"rId1\"><a:alphaModFix amt=\"-5\"/></a:blip>",
    "<mc:AlternateContent><mc:Fallback><p:sp/></mc:Fallback></mc:AlternateContent>",
    "r:id=\"rId1\"",
    "show=\"0\"",
    "showMasterSp=\"false\"",
    "Target=\"../../../../etc/passwd\"",
    "Target=\"/ppt/presentation.xml\"",
    "TargetMode=\"External\"",
    "<p:ph type=\"title\" idx=\"4294967296\"/>",
    "<a:fld type=\"slidenum\"><a:t>&#x1F600;</a:t></a:fld>",
    "<a:br/><a:br/>",
    "\xC3\x28\xF0\x28\x8C\x28",
};

QByteArray mutateBytes(QByteArray data, QRandomGenerator &rng)
{
    const int edits = 1 + int(rng.bounded(4));
    for (int e = 0; e < edits && !data.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng.bounded(quint32(data.size())));
        switch (rng.bounded(6)) {
        case 0:
            data[at] = char(rng.bounded(256));
            break;
        case 1:
            data.truncate(at);
            break;
        case 2: {
            const qsizetype len = qsizetype(rng.bounded(quint32(std::min<qsizetype>(data.size() - at, 512)) + 1));
            data.remove(at, len);
            break;
        }
        case 3: {
            const qsizetype len = qsizetype(rng.bounded(quint32(std::min<qsizetype>(data.size() - at, 2048)) + 1));
            data.insert(at, data.mid(at, len));
            break;
        }
        default: {
            const char *f = kFragments[rng.bounded(int(std::size(kFragments)))];
            data.insert(at, f);
            break;
        }
        }
    }
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: fuzz_pptx SECONDS deck.pptx...\n");
        return 2;
    }
    const qint64 seconds = args[1].toLongLong();
    QList<QList<Part>> decks;
    QList<QByteArray> raw;
    for (const QString &path : args.mid(2)) {
        decks.append(unpack(path));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        raw.append(f.readAll());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("fuzz.pptx");
    QRandomGenerator rng(quint32(qEnvironmentVariableIntValue("FUZZ_SEED")));
    QElapsedTimer clock;
    clock.start();
    qint64 rounds = 0, read = 0, refused = 0, slides = 0;
    while (clock.elapsed() < seconds * 1000) {
        const int d = int(rng.bounded(int(decks.size())));
        if (rng.bounded(4) == 0) {
            QFile f(path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(mutateBytes(raw[d], rng));
        } else {
            QList<Part> parts = decks[d];
            const int edits = 1 + int(rng.bounded(3));
            for (int e = 0; e < edits && !parts.isEmpty(); ++e) {
                Part &p = parts[int(rng.bounded(int(parts.size())))];
                if (p.name.endsWith(".xml") || p.name.endsWith(".rels"))
                    p.data = mutateBytes(p.data, rng);
            }
            pack(path, parts);
        }
        try {
            const PptxDeck deck = readPptx(path);
            ++read;
            slides += deck.slides.size();
        } catch (const PptxFormatException &) {
            ++refused;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "FINDING after %lld rounds: %s (kept as finding.pptx)\n", rounds, e.what());
            QFile::copy(path, QStringLiteral("finding.pptx"));
            return 1;
        }
        ++rounds;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld rounds in %lld s: %lld decks read (%lld slides), %lld refused; peak RSS %ld MB\n", rounds,
                seconds, read, slides, refused, usage.ru_maxrss / 1024);
    std::fflush(stdout); // before the leak check at exit, which ends the process on a finding
    return 0;
}
