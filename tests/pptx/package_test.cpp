// The package layer: refusals, names, limits while inflating, relationships
// and extraction.
#include "pptx/pptx_package.h"
#include "pptx/pptx_reader.h"
#include "pptx_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavix::pptx;
using test::ZipPart;

namespace {

// Checks the package layer against archives written to disk for each test. It covers the files it
// must refuse and the sentence each refusal carries, how entry names are normalised and duplicates
// resolved, per-part and deck-wide inflation limits, relationship parsing and target resolution,
// and extraction of a single entry. The fixture writes raw bytes or ZIPs into a temporary folder,
// and refusal turns a thrown PptxFormatException into its sentence, so each expectation compares
// plain strings. Several tests build a valid archive with zipBytes, then patch its central
// directory in memory to get sizes and names a normal write does not produce.
const QString kNotPptx = "Open it in PowerPoint or Keynote and save as .pptx, or export a PDF.";

// Owns the temporary folder every helper writes into, so each test starts with fresh files that
// are removed when it ends.
class PptxPackageTest : public ::testing::Test {
protected:
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // A failed open only fails the expectation; the path is still returned, so the test goes
        // on and the later refusal shows what went wrong.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString zip(const QString &name, const QList<ZipPart> &parts)
    {
        const QString path = m_dir.filePath(name);
        test::zipParts(path, parts);
        return path;
    }
    QByteArray zipBytes(const QList<ZipPart> &parts)
    {
        // Goes through zip() under the fixed name tmp.zip, so each call overwrites the last one;
        // the bytes are returned so they can be patched in memory before being saved under their
        // own name.
        QFile f(zip(QStringLiteral("tmp.zip"), parts));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Turns a call into the sentence of the PptxFormatException it throws, or "(accepted)" when it
    // returns normally, so a missing refusal shows up as a readable mismatch; other exception
    // types are not caught.
    static QString refusal(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const PptxFormatException &e) {
            return e.sentence();
        }
        return QStringLiteral("(accepted)");
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PptxPackageTest, RefusesWhatItCannotRead)
{
    // Eight signature bytes plus 512 zeros; under a .pptx name the case below expects this content
    // to get the password-protected sentence.
    QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole.append(QByteArray(512, '\0'));
    QByteArray totalTooLarge = zipBytes(test::minimalParts() << ZipPart{"ppt/media/big.bin", "x", 0});
    // The one-byte part is declared as 0xF0000000 = 4,026,531,840 bytes (3.75 GiB), so the
    // declared total alone passes 2 GiB and the archive is refused without inflating anything.
    test::patchCentralSize(totalTooLarge, "ppt/media/big.bin", 0xF0000000u);
    struct Case {
        const char *name;
        QString path;
        QString sentence;
    } cases[] = {
        {"legacy extension, any case", m_dir.filePath("old.PPT"), kNotPptx},
        {"keynote extension", file("talk.Key", "whatever"), kNotPptx},
        {"missing file", m_dir.filePath("gone.pptx"), "The file was not found: " + m_dir.filePath("gone.pptx")},
        {"OLE compound file", file("locked.pptx", ole),
         "This PowerPoint is password-protected. Remove the password in PowerPoint, then import it."},
        {"seven bytes", file("tiny.pptx", "PK\x03\x04xyz"), kNotPptx},
        {"not a zip", file("text.pptx", "hello, this is no zip archive at all"), kNotPptx},
        {"no presentation part", zip("empty.pptx", {{"word/document.xml", "<w/>"}}), kNotPptx},
        {"declared total over 2 GiB", file("huge.pptx", totalTooLarge),
         "This PowerPoint is too large to import safely. Export a PDF instead."},
        {"encrypted entries", zip("enc.pptx", {{"ppt/presentation.xml", "<p/>", 8, true}}), kNotPptx},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both entry points must refuse with the same sentence. old.PPT and gone.pptx are never
        // created, so the legacy-extension case shows that the extension is judged before the
        // file's existence.
        EXPECT_EQ(refusal([&] { PptxPackage::open(c.path); }), c.sentence);
        EXPECT_EQ(refusal([&] { readPptx(c.path); }), c.sentence);
    }
    // toString puts the class name in front of the sentence.
    EXPECT_EQ(PptxFormatException("x").toString(), "PptxFormatException: x");
}

TEST_F(PptxPackageTest, NamesAreNormalisedAndLaterDuplicatesWin)
{
    // A leading slash and backslash separators are both stored as ppt/presentation.xml. The
    // lookups below show that has() normalises its argument the same way but stays case-sensitive.
    for (const QString name : {"/ppt/presentation.xml", "ppt\\presentation.xml"}) {
        SCOPED_TRACE(name.toStdString());
        const auto pkg = PptxPackage::open(zip("n.pptx", {{name, "<p:presentation/>"}}));
        EXPECT_TRUE(pkg->has("ppt/presentation.xml"));
        EXPECT_TRUE(pkg->has("\\ppt\\presentation.xml"));
        EXPECT_FALSE(pkg->has("PPT/presentation.xml"));
    }
    QByteArray dup =
        zipBytes({{"ppt/presentation.xml", "<p/>"}, {"ppt/a.xml", "<first/>"}, {"ppt/b.xml", "<second/>"}});
    // Renaming b.xml to a.xml (same length) in both headers leaves two entries named ppt/a.xml.
    // The later one's content wins and the name is counted once, so entryNames has two names, not
    // three.
    test::patchName(dup, "ppt/b.xml", "ppt/a.xml");
    const auto pkg = PptxPackage::open(file("dup.pptx", dup));
    EXPECT_EQ(pkg->readBytes("ppt/a.xml"), QByteArray("<second/>"));
    EXPECT_EQ(pkg->entryNames().size(), 2);
}

TEST_F(PptxPackageTest, LimitsHoldForInflatedBytesWhateverTheDirectorySays)
{
    // 60 MB of blanks deflate to a few kilobytes; the directory claims 10 bytes.
    const QByteArray blanks = QByteArray("<a>") + QByteArray(60'000'000, ' ') + QByteArray("</a>");
    QByteArray bomb = zipBytes(test::minimalParts() << ZipPart{"ppt/slides/slide1.xml", blanks});
    // Only the central record claims 10 bytes; the data still inflates to 60,000,007 bytes, so the
    // limit has to hold while inflating.
    test::patchCentralSize(bomb, "ppt/slides/slide1.xml", 10);
    const auto pkg = PptxPackage::open(file("bomb.pptx", bomb));
    // readXml degrades to nullptr with a single oversizedPart warning, while readBytes on the same
    // part throws. The quoted limit 52,428,800 is 50 × 1024 × 1024.
    EXPECT_EQ(pkg->readXml("ppt/slides/slide1.xml"), nullptr);
    ASSERT_EQ(pkg->warnings().size(), 1);
    EXPECT_EQ(pkg->warnings()[0], (PptxWarning{PptxWarningKind::oversizedPart, "ppt/slides/slide1.xml"}));
    EXPECT_EQ(refusal([&] { pkg->readBytes("ppt/slides/slide1.xml"); }),
              "ppt/slides/slide1.xml is larger than 52428800 bytes.");
    // An absent part is not an error: readBytes gives an empty optional.
    EXPECT_EQ(pkg->readBytes("ppt/absent.xml"), std::nullopt);
}

TEST_F(PptxPackageTest, DeckWideBudgetsStopManyLargeParts)
{
    QList<ZipPart> parts = test::minimalParts();
    // Four parts of 3,007 bytes each: 3 for <a>, 3,000 blanks and 4 for </a>.
    for (int i = 0; i < 4; ++i)
        parts.append({QStringLiteral("ppt/p%1.xml").arg(i), "<a>" + QByteArray(3000, ' ') + "</a>"});
    PptxLimits limits;
    limits.maxInflatedBytes = 10'000;
    limits.maxRetainedXmlBytes = 5'000;
    // Both budgets are lowered so that a few small parts reach them: 10,000 inflated bytes across
    // the deck, and 5,000 bytes of retained XML.
    const auto pkg = PptxPackage::open(zip("budget.pptx", parts), limits);
    ASSERT_NE(pkg->readXml("ppt/p0.xml"), nullptr);
    // Retaining p0's 3,007 bytes fits within 5,000. p1 would bring the total to 6,014, so retain
    // returns false and records an oversizedPart warning that names p1.
    EXPECT_TRUE(pkg->retain("ppt/p0.xml", 3007));
    EXPECT_FALSE(pkg->retain("ppt/p1.xml", 3007));
    EXPECT_EQ(pkg->warnings().last(), (PptxWarning{PptxWarningKind::oversizedPart, "ppt/p1.xml"}));
    // p0 to p2 inflate 9,021 bytes, within 10,000. p3 would bring them to 12,028, so the deck-wide
    // budget throws instead of warning.
    pkg->readXml("ppt/p1.xml");
    pkg->readXml("ppt/p2.xml");
    EXPECT_EQ(refusal([&] { pkg->readXml("ppt/p3.xml"); }),
              "This PowerPoint is too large to import safely. Export a PDF instead.");
}

TEST_F(PptxPackageTest, PartErrorsNameThePart)
{
    QByteArray truncated = zipBytes(test::minimalParts() << ZipPart{"ppt/cut.xml", QByteArray(50'000, 'x')});
    // The first central-directory signature marks where the entries' local data ends.
    const qsizetype central = truncated.indexOf("PK\x01\x02");
    // Damage the stored deflate data of the last entry; the directory stays readable.
    const qsizetype data = truncated.lastIndexOf("ppt/cut.xml", central) + 11;
    // lastIndexOf searches back from the directory, so it finds the local header's copy of the
    // 11-character name. Adding 11 steps past it, and from there up to the directory every byte
    // becomes 0xFF.
    for (qsizetype i = data; i < central; ++i)
        truncated[i] = char(0xFF);
    // Method 12 is bzip2 as ZipPart documents. bad.xml has mismatched tags, and bom.xml starts
    // with a UTF-8 byte-order mark and holds a lone 0xFF byte.
    const auto pkg = PptxPackage::open(zip(
        "parts.pptx", test::minimalParts() << ZipPart{"ppt/bz.xml", "<a/>", 12} << ZipPart{"ppt/bad.xml", "<a><b></a>"}
                                           << ZipPart{"ppt/bom.xml", "\xEF\xBB\xBF<a>\xFF</a>"}));
    EXPECT_EQ(refusal([&] { pkg->readBytes("ppt/bz.xml"); }), "ppt/bz.xml uses an unsupported compression.");
    EXPECT_EQ(refusal([&] { pkg->readXml("ppt/bad.xml"); }), "ppt/bad.xml is not valid XML.");
    const auto bom = pkg->readXml("ppt/bom.xml");
    ASSERT_NE(bom, nullptr);
    EXPECT_STREQ(bom->root().child_value(), "\xEF\xBF\xBD") << "malformed UTF-8 becomes U+FFFD";
    // The damaged archive still opens because only entry data was overwritten; the failure appears
    // when the part is inflated, with a sentence naming the part.
    const auto damaged = PptxPackage::open(file("damaged.pptx", truncated));
    EXPECT_EQ(refusal([&] { damaged->readBytes("ppt/cut.xml"); }), "ppt/cut.xml could not be read.");
}

TEST_F(PptxPackageTest, RelationshipsAndTargets)
{
    struct Case {
        const char *base;
        const char *target;
        const char *expected;
    } cases[] = {
        {"ppt/slides", "../media/image1.png", "ppt/media/image1.png"},
        {"ppt/slides", "/ppt/media/x.png", "ppt/media/x.png"},
        {".", "ppt/presentation.xml", "ppt/presentation.xml"},
        {"ppt", "./slides//slide1.xml", "ppt/slides/slide1.xml"},
        {"", "a\\b.xml", "a/b.xml"},
    };
    // resolveTarget joins a relative target to its base folder and folds "..", "." and doubled
    // slashes. A leading slash makes the target start from the package root, and backslashes
    // become slashes; bases "." and "" both stand for the root.
    for (const Case &c : cases)
        EXPECT_EQ(PptxPackage::resolveTarget(c.base, c.target), c.expected) << c.target;

    // The same rels text serves a slide and the package root. The Relationship without an Id is
    // dropped; the one with an Id but no Type or Target is kept with an empty type and a target
    // that resolves to the base folder itself.
    const QByteArray rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
        <Relationship Id="rId1" Type="http://x/relationships/image" Target="../media/image1.png"/>
        <Relationship Id="rId2" Type="http://x/relationships/hyperlink" Target="https://example.org/" TargetMode="External"/>
        <Relationship Target="nameless.xml"/>
        <Relationship Id="rId3"/></Relationships>)";
    const auto pkg =
        PptxPackage::open(zip("rels.pptx", test::minimalParts() << ZipPart{"ppt/slides/_rels/slide1.xml.rels", rels}
                                                                << ZipPart{"_rels/.rels", rels}));
    const QList<PptxRelationship> expected = {
        {"rId1", "http://x/relationships/image", "ppt/media/image1.png", false},
        {"rId2", "http://x/relationships/hyperlink", "https://example.org/", true},
        {"rId3", "", "ppt/slides", false},
    };
    // The external target stays verbatim with its flag set; internal targets are resolved against
    // ppt/slides, the folder of the source part.
    EXPECT_EQ(pkg->relationships("ppt/slides/slide1.xml"), expected);
    EXPECT_EQ(pkg->relationships("").size(), 3) << "a root part's relationships sit in _rels";
    // A part without a rels file yields an empty list rather than an error.
    EXPECT_TRUE(pkg->relationships("ppt/presentation.xml").isEmpty());
}

TEST_F(PptxPackageTest, ExtractsOnePartToAFile)
{
    // A PNG signature plus 100,000 bytes; the same bytes are stored once deflated and once with
    // method 12 (bzip2).
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    png.append(QByteArray(100'000, 'p'));
    const QString path = zip("pics.pptx", test::minimalParts() << ZipPart{"ppt/media/image1.png", png}
                                                               << ZipPart{"ppt/media/image2.png", png, 12});
    const QString out = m_dir.filePath("out.png");
    // The leading slash in the entry name is normalised as in the package, and the written file
    // must match the input byte for byte.
    extractPptxEntry(path, "/ppt/media/image1.png", out);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), png);

    EXPECT_EQ(refusal([&] { extractPptxEntry(path, "ppt/media/none.png", m_dir.filePath("x.png")); }),
              "ppt/media/none.png is not in the PowerPoint file.");
    const QString failed = m_dir.filePath("failed.png");
    EXPECT_EQ(refusal([&] { extractPptxEntry(path, "ppt/media/image2.png", failed); }),
              "ppt/media/image2.png uses an unsupported compression.");
    EXPECT_FALSE(QFile::exists(failed)) << "a failed extraction leaves no file";
    // Here a missing archive gets the not-a-PowerPoint sentence, not the not-found sentence that
    // PptxPackage::open gives.
    EXPECT_EQ(refusal([&] { extractPptxEntry(m_dir.filePath("gone.pptx"), "a", failed); }), kNotPptx);
}

TEST(PptxPicture, SupportedExtensions)
{
    // Extensions match regardless of case; a bare "png" with no dot is not accepted, nor are the
    // vector formats or TIFF.
    for (const char *yes : {"a.png", "b.JPG", "c.jpeg", "d.gif", "e.bmp", "f.WebP"})
        EXPECT_TRUE(isSupportedPicture(yes)) << yes;
    for (const char *no : {"a.emf", "b.wmf", "c.svg", "d.tiff", "png"})
        EXPECT_FALSE(isSupportedPicture(no)) << no;
}
