#pragma once
// In-place editing of a slide's name and words (the show workspace's Edit
// view): one session per edit row keeps the row's two fields in step with the
// stored slide and saves what was typed 220 ms after the last change, when a
// field loses the focus, and when the row goes away.
//
// The text element of a slide is its first visible text box in stored
// order; a slide without one can still be renamed.
//
// A commit saves an edit, not a slide: the name (trimmed; a cleared name
// never clears the stored one) and the words of one element (exactly as
// typed). applySlideTextEdit lays the edit over the slide as it is stored at
// the moment of saving, so a change made elsewhere while the operator typed
// (a background set from the media bin, say) survives.
//
// NOTE: a field with the focus is never overwritten by a newer stored slide;
// the other field follows it.
//
// Threads: UI thread only. The timer runs on the given clock.
#include "core/clock.h"
#include "slides/slide.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::slides {
class SlidesRepository;
}

namespace tavix::shell {

struct SlideTextEdit {
    QString slideId;
    std::optional<QString> name;
    QString textElementId; // empty: the words did not change
    QString text;
    bool operator==(const SlideTextEdit &) const = default;
};

// The id of the slide's first visible text element, none without one.
std::optional<QString> slideTextElementId(const slides::Slide &slide);
// That element's text, "" without one.
QString slideTextOf(const slides::Slide &slide);
// The slide with the edit laid over it (touched); unchanged when the edit
// names an element the slide no longer has and no name.
slides::Slide applySlideTextEdit(const slides::Slide &slide, const SlideTextEdit &edit);
// Reads the slide as stored now, lays the edit over it and stores it in the
// deck. Nothing when the slide is gone. Continues on context.
QFuture<void> saveSlideTextEdit(QObject *context, slides::SlidesRepository &repository, const QString &deckId,
                                const SlideTextEdit &edit);

class SlideTextEditSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kSaveDelayMs = 220;

    struct Dependencies {
        core::Clock &clock;
        // Stores an edit; its failure leaves the fields as typed.
        std::function<QFuture<void>(const SlideTextEdit &)> save;
        // Either field gained the focus.
        std::function<void()> onFocus;
    };

    SlideTextEditSession(Dependencies deps, const slides::Slide &slide, QObject *parent = nullptr);
    // Saves a pending edit at once.
    ~SlideTextEditSession() override;

    const slides::Slide &slide() const { return m_slide; }
    QString title() const { return m_title; }
    QString body() const { return m_body; }
    bool hasTextElement() const { return m_textElementId.has_value(); }
    bool isSavePending() const { return m_timer && m_timer->isActive(); }

    // Typing: the field's new text; restarts the save timer.
    void setTitle(const QString &text);
    void setBody(const QString &text);
    // Focus changes: gaining runs onFocus, losing commits.
    void setTitleFocus(bool focused);
    void setBodyFocus(bool focused);
    // Saves what differs from the session's slide; nothing when nothing does.
    QFuture<void> commit();
    // A newer version of the slide (the row was rebuilt with it).
    void didUpdateSlide(const slides::Slide &slide);
    // Runs a pending save now and stops the timer (the row goes away).
    void dispose();

signals:
    // didUpdateSlide put new text into a field the operator was not in.
    void titleReplaced(const QString &text);
    void bodyReplaced(const QString &text);

private:
    void queueSave();

    Dependencies m_deps;
    slides::Slide m_slide;
    std::optional<QString> m_textElementId;
    QString m_title;
    QString m_body;
    bool m_titleFocus = false;
    bool m_bodyFocus = false;
    bool m_disposed = false;
    std::unique_ptr<core::Clock::Timer> m_timer;
};

} // namespace tavix::shell
