// render_slide: draws slide or deck JSON to PNG files with the program's own
// painter, off-screen.
//
//   render_slide [options] <input.json> <output.png>
//     --size WxH          output size in pixels (default 1920x1080)
//     --mode M            preview (default), thumbnail or editor
//     --slide N           render only slide N (0-based) of a deck
//     --design-space      lay out at 1920 wide and scale into the size
//     --fonts DIR         extra font folder (the shipped fonts are always loaded)
//
// A deck writes one file per slide: <output stem>-<n>.png. Run it with
// QT_QPA_PLATFORM=offscreen where there is no display.
#include "core/fonts/shipped_fonts.h"
#include "core/json.h"
#include "slides/slide.h"
#include "slides/slide_canvas.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextStream>
#include <exception>

using namespace tavix;

namespace {

// Registers every .ttf and .otf file directly inside the folder; subfolders are not searched.
void loadFonts(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &file : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
        QFontDatabase::addApplicationFont(dir.filePath(file));
}

// Returns 1 so callers can write return fail(...) as the exit status.
int fail(const QString &message)
{
    QTextStream(stderr) << "render_slide: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Render slide or deck JSON to PNG."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("size"), QStringLiteral("Output size WxH."), QStringLiteral("size"),
                      QStringLiteral("1920x1080")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("preview, thumbnail or editor."), QStringLiteral("mode"),
                      QStringLiteral("preview")});
    parser.addOption({QStringLiteral("slide"), QStringLiteral("Only this slide of a deck."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("design-space"), QStringLiteral("Lay out at 1920 wide and scale.")});
    parser.addOption({QStringLiteral("fonts"), QStringLiteral("Extra font folder."), QStringLiteral("dir")});
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("Slide or deck JSON."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PNG file."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // showHelp prints usage and exits with status 2 unless there are exactly two positional
    // arguments.
    if (args.size() != 2)
        parser.showHelp(2);

    const QStringList sizeParts = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // For example, 1280x720 gives 1280 by 720. A value without exactly one x, or with a part that
    // is not a number, turns into a size the check below rejects.
    const QSize size = sizeParts.size() == 2 ? QSize(sizeParts[0].toInt(), sizeParts[1].toInt()) : QSize();
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 16384 || size.height() > 16384)
        return fail(QStringLiteral("--size must be WxH between 1 and 16384"));
    // The canvas carries the settings; each loop step below replaces only its slide before
    // rendering.
    slides::SlideCanvas canvas;
    const QString mode = parser.value(QStringLiteral("mode"));
    if (mode == QLatin1String("preview"))
        canvas.mode = slides::SlideCanvasMode::preview;
    else if (mode == QLatin1String("thumbnail"))
        canvas.mode = slides::SlideCanvasMode::thumbnail;
    else if (mode == QLatin1String("editor"))
        canvas.mode = slides::SlideCanvasMode::editor;
    else
        return fail(QStringLiteral("unknown --mode %1").arg(mode));
    canvas.fitDesignSpace = parser.isSet(QStringLiteral("design-space"));
    canvas.videoStillFrames = true; // an off-screen frame never plays video

    // Shipped fonts are registered before any --fonts folder, and both are registered before
    // anything is rendered.
    core::registerShippedFonts();
    for (const QString &folder : parser.values(QStringLiteral("fonts")))
        loadFonts(folder);

    QFile input(args[0]);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(args[0]));
    QList<slides::Slide> list;
    bool deck = false;
    try {
        const OJson json = OJson::parse(input.readAll().toStdString());
        // Only an object with a slides key is treated as a deck. Anything else must parse as a
        // single slide, and that slide is written under the output name as given.
        if (json.is_object() && json.contains("slides")) {
            deck = true;
            list = slides::SlideDeck::fromJson(json).slides;
        } else {
            list.append(slides::Slide::fromJson(json));
        }
    } catch (const std::exception &e) {
        return fail(QStringLiteral("%1: %2").arg(args[0], QString::fromUtf8(e.what())));
    }

    const QFileInfo output(args[1]);
    int first = 0;
    // For an empty deck last is -1, so the loop renders nothing and the tool exits 0.
    int last = int(list.size()) - 1;
    if (parser.isSet(QStringLiteral("slide"))) {
        bool ok = false;
        // With --slide 2 on a five-slide deck, first and last are both 2. Clearing deck then
        // writes that one slide to the output path itself, not to a numbered file.
        first = last = parser.value(QStringLiteral("slide")).toInt(&ok);
        if (!ok || first < 0 || first >= list.size())
            return fail(QStringLiteral("--slide out of range (deck has %1)").arg(list.size()));
        deck = false;
    }
    for (int i = first; i <= last; ++i) {
        canvas.slide = list[i];
        const QString path =
            deck ? output.dir().filePath(QStringLiteral("%1-%2.png").arg(output.completeBaseName()).arg(i + 1))
                 : output.filePath();
        // The first file that cannot be saved ends the run with status 1; files already written
        // remain.
        if (!canvas.render(size).save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
        QTextStream(stdout) << path << '\n';
    }
    return 0;
}
