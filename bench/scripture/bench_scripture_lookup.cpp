// Lookup to cards in the scripture workspace: the operator window as the
// program builds it (application context over a fresh database with the
// shipped translations, the shell, a 1600 x 1000 main window) on the
// scripture activity. For 1,000 random references that exist (random book,
// chapter and verse range of the translation, KJV and WEB alternately, also
// typed as shorthand), the time from handing the typed text to the lookup
// (what the typing debounce does when it fires, so the 120 ms wait itself
// is excluded) until the workspace shows that passage's slide cards as
// tiles: parse, the book/chapter/verse reads and the resolve on the database
// worker, slide generation from the template, the cards and their widgets.
// Goal: p95 under 20 ms.
//
// Usage: run under Xvfb (XDG_DATA_HOME is moved to a temporary folder)
//   xvfb-run -a -s '-screen 0 1920x1080x24' scripture_lookup_bench [count]
#include "app/app_context.h"
#include "app/shell_window.h"
#include "app/tavix_app.h"
#include "core/database/tavix_database.h"
#include "core/fonts/shipped_fonts.h"
#include "core/layout/app_layout_controller.h"
#include "host/main_window.h"
#include "scripture/bible_translation_importer.h"
#include "scripture/bible_verse_source.h"
#include "scripture/scripture_book_catalog.h"
#include "shell/scripture_session.h"
#include "shell/shell_session.h"
#include "shell/view/scripture_workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace tavix;

namespace {

template <class T> T await(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// Spins the event loop without sleeping (QTest::qWaitFor sleeps 10 ms between
// polls, which would blur the figures).
template <class P> bool spinUntil(P pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Reference {
    QString typed;
    QString label; // the passage's plain label
};

// References that exist, typed as an operator might.
QList<Reference> references(scripture::BibleVerseSource &bible, int count)
{
    QRandomGenerator rng(26);
    QList<Reference> out;
    const auto &catalog = scripture::ScriptureBookCatalog::instance();
    for (const QString &version : {QStringLiteral("KJV"), QStringLiteral("WEB")}) {
        const QStringList books = await(bible.getBibleBooks(version));
        while (out.size() < (version == u"KJV" ? count / 2 : count)) {
            const QString book = books.at(int(rng.bounded(books.size())));
            const QList<int> chapters = await(bible.getBibleChapters(version, book));
            const int chapter = chapters.at(int(rng.bounded(chapters.size())));
            const auto verses = await(bible.getBibleVerses(version, book, chapter, 1, 999));
            const int first = verses.at(int(rng.bounded(verses.size()))).verse;
            const int last = std::min(verses.last().verse, first + int(rng.bounded(0, 6)));
            QString typed = book;
            for (const auto &b : catalog.books())
                if (b.name == book && !b.aliases.isEmpty() && rng.bounded(2))
                    typed = b.aliases.at(int(rng.bounded(b.aliases.size())));
            typed += QLatin1Char(' ') + QString::number(chapter) + QLatin1Char(':') + QString::number(first);
            QString label =
                book + QLatin1Char(' ') + QString::number(chapter) + QLatin1Char(':') + QString::number(first);
            if (last != first) {
                typed += QLatin1Char('-') + QString::number(last);
                label += QLatin1Char('-') + QString::number(last);
            }
            out.append({typed, version + QLatin1Char('|') + label});
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    core::registerShippedFonts();
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;

    auto db = std::shared_ptr<core::TavixDatabase>(core::TavixDatabase::openAtPath(data.filePath("tavix.db"), {}));
    await(db->run([](core::SqlConnection &) {}));
    await(scripture::BibleTranslationImporter(*db).ensureBundledPublicDomainTranslationsInstalled());
    scripture::DatabaseBibleVerseSource bible(*db);
    const QList<Reference> refs = references(bible, count);

    auto *window = new host::TavixMainWindow;
    app::AppContext::Overrides o;
    o.window = window;
    o.database = db;
    auto context = std::make_shared<app::AppContext>(o);
    auto *appWidget = new app::TavixApp(
        context, [context](QWidget *parent) { return app::buildShellWindow(*context, parent); }, false);
    window->setCentralWidget(appWidget);
    window->resize(1600, 1000);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    (void)QTest::qWaitFor([&] { return window->findChild<QWidget *>(QStringLiteral("tavix-shell-root")); }, 20000);
    context->appLayout().selectActivity(core::ActivityId::scripture);
    shell::ScriptureSession &session = context->shellSession().scripture();
    shell::Ds4ScriptureWorkspace *view = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            view = window->findChild<shell::Ds4ScriptureWorkspace *>();
            return view && session.lookup().state().selectedVersion && !session.currentBooks().isEmpty();
        },
        20000);
    if (!view) {
        std::fprintf(stderr, "the scripture workspace did not show\n");
        return 1;
    }

    std::vector<double> times;
    int missed = 0;
    QElapsedTimer t;
    for (const Reference &r : refs) {
        const QString version = r.label.section(QLatin1Char('|'), 0, 0);
        const QString label = r.label.section(QLatin1Char('|'), 1);
        if (session.lookup().state().selectedVersion != version) {
            session.lookup().setVersion(version);
            (void)QTest::qWaitFor([&] { return session.currentBooks().size() > 60; }, 5000);
        }
        t.start();
        session.lookup().updateReferenceInput(r.typed, session.currentBooks());
        const bool shown = spinUntil(
            [&] {
                const auto &in = view->inputs();
                return in.passage && in.passage->referenceLabel() == label && in.passage->request.version == version &&
                       !in.cards.isEmpty();
            },
            3000);
        if (!shown) {
            ++missed;
            continue;
        }
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("lookup to cards, %zu references (%d not shown within 3 s): p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, "
                "max %.2f ms\n",
                times.size(), missed, percentile(times, 0.5), percentile(times, 0.95), percentile(times, 0.99),
                percentile(times, 1.0));
    delete window;
    context.reset();
    db->close();
    return 0;
}
