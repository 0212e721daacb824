// Prints what readPptx makes of each deck given: slides with their title,
// notes, background and elements, then the warnings; or the refusal sentence.
// Exits 0 when every deck was read or refused cleanly.
//
//   pptx_dump [--summary] deck.pptx...
#include "pptx/pptx_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace tavix::pptx;

namespace {

// Formats an optional colour as # plus eight zero-padded lowercase hex digits, so 0xff0000 becomes
// #00ff0000; an absent colour prints a dash.
QString colour(std::optional<Argb> c)
{
    return c ? QStringLiteral("#%1").arg(*c, 8, 16, QLatin1Char('0')) : "-";
}

// Prints left, top, width and height with three decimals each; for example, a width of 0.5 prints
// as 0.500.
QString box(const PptxRect &r)
{
    return QStringLiteral("[%1 %2 %3 %4]")
        .arg(r.left, 0, 'f', 3)
        .arg(r.top, 0, 'f', 3)
        .arg(r.width, 0, 'f', 3)
        .arg(r.height, 0, 'f', 3);
}

void print(const QString &s)
{
    std::printf("%s\n", qPrintable(s));
}

// Writes the deck size, then for each slide its title, notes, background and elements, and finally
// the deck's warnings, one line each.
void dump(const PptxDeck &deck)
{
    print(QStringLiteral("size %1 x %2 EMU, %3 slides").arg(deck.widthEmu).arg(deck.heightEmu).arg(deck.slides.size()));
    for (const PptxSlide &s : deck.slides) {
        print(QStringLiteral("slide %1 title=%2").arg(s.number).arg(s.title.value_or("-")));
        if (!s.notes.isEmpty())
            print(QStringLiteral("  notes: %1").arg(QString(s.notes).replace('\n', " / ")));
        if (s.background)
            print(QStringLiteral("  background %1 %2")
                      .arg(colour(s.background->color), s.background->picture.value_or("")));
        // Each element is matched against the four kinds in turn; one that is none of them prints
        // nothing.
        for (const PptxElementPtr &e : s.elements) {
            const QString head = box(e->box) + QStringLiteral(" rot %1").arg(e->rotation);
            if (auto sh = e->as<PptxShape>())
                print(QStringLiteral("  shape %1 %2 fill %3 stroke %4 %5pt")
                          .arg(int(sh->shapeKind))
                          .arg(head, colour(sh->fill), colour(sh->stroke))
                          .arg(sh->strokeWidthPt));
            else if (auto t = e->as<PptxText>())
                print(QStringLiteral("  text %1 \"%2\" %3 align %4 spacing %5 shrink %6")
                          .arg(head, QString(t->text).replace('\n', " / "), t->style.toString())
                          .arg(int(t->align))
                          .arg(t->lineSpacing ? QString::number(*t->lineSpacing) : QStringLiteral("-"))
                          .arg(t->shrinkToFit));
            else if (auto p = e->as<PptxPicture>())
                print(QStringLiteral("  picture %1 %2 crop %3 %4 %5 %6 opacity %7")
                          .arg(head, p->entry)
                          .arg(p->crop.left)
                          .arg(p->crop.top)
                          .arg(p->crop.right)
                          .arg(p->crop.bottom)
                          .arg(p->opacity));
            else if (auto d = e->as<PptxDrawing>())
                print(QStringLiteral("  drawing %1 %2 fill %3 stroke %4 head %5 tail %6 %7")
                          .arg(head, d->kind, colour(d->fill), colour(d->stroke), d->head ? d->head->type : "-",
                               d->tail ? d->tail->type : "-", d->hash.left(8)));
        }
    }
    for (const PptxWarning &w : deck.warnings)
        print(QStringLiteral("warning %1: %2").arg(toString(w.kind), w.detail));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The flag may appear anywhere and any number of times; removing it leaves only deck paths in
    // args.
    const bool summary = args.removeAll(QStringLiteral("--summary")) > 0;
    int failures = 0;
    for (const QString &path : args) {
        // Timed per deck, so the summary's milliseconds cover reading that deck only.
        QElapsedTimer timer;
        timer.start();
        try {
            const PptxDeck deck = readPptx(path);
            if (summary)
                print(QStringLiteral("%1: %2 slides, %3 warnings, %4 ms")
                          .arg(path)
                          .arg(deck.slides.size())
                          .arg(deck.warnings.size())
                          .arg(timer.elapsed()));
            else {
                print(QStringLiteral("== %1").arg(path));
                dump(deck);
            }
        } catch (const PptxFormatException &e) {
            print(QStringLiteral("%1: refused: %2").arg(path, e.sentence()));
        } catch (const std::exception &e) {
            print(QStringLiteral("%1: FAILED: %2").arg(path, QString::fromUtf8(e.what())));
            ++failures;
        }
    }
    // Exits 1 if any deck failed, even when later decks were read.
    return failures == 0 ? 0 : 1;
}
