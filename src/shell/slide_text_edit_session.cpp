/*
 * Turns what is typed into a slide's name and words into SlideTextEdit values and back. setTitle
 * and setBody store the text and start a fresh timer; the timer, a lost focus and dispose all end
 * in commit, which compares the fields with m_slide and passes only the differences to the
 * injected save. saveSlideTextEdit is one such save: it rereads the stored slide and writes
 * applySlideTextEdit's result. didUpdateSlide is the only place m_slide moves forward.
 */
#include "shell/slide_text_edit_session.h"

#include "core/continue_on.h"
#include "slides/slides_repository.h"

namespace tavix::shell {

std::optional<QString> slideTextElementId(const slides::Slide &slide)
{
    // The first match in element order wins and hidden text boxes are skipped, so hiding the first
    // box moves editing to the next visible one.
    for (const auto &e : slide.elements)
        if (e->visible && e->type() == slides::SlideElementType::text)
            return e->id;
    return std::nullopt;
}

QString slideTextOf(const slides::Slide &slide)
{
    // Uses the same filter as slideTextElementId, so the id and the text always come from the same
    // element.
    for (const auto &e : slide.elements)
        if (e->visible && e->type() == slides::SlideElementType::text)
            return slides::elementAs<slides::TextSlideElement>(e)->text;
    return {};
}

slides::Slide applySlideTextEdit(const slides::Slide &slide, const SlideTextEdit &edit)
{
    slides::Slide::Changes c;
    c.touch = true;
    c.name = edit.name;
    // An empty id means only the name changed, so the element list is left alone.
    if (!edit.textElementId.isEmpty()) {
        slides::SlideElements elements;
        bool found = false;
        for (const auto &e : slide.elements) {
            // Every element whose id matches and that elementAs yields as text is replaced; any
            // other element is copied unchanged.
            const auto *text = e->id == edit.textElementId ? slides::elementAs<slides::TextSlideElement>(e) : nullptr;
            if (!text) {
                elements.append(e);
                continue;
            }
            slides::TextSlideElement::Changes tc;
            tc.text = edit.text;
            elements.append(slides::makeElement(text->copyWith(tc)));
            found = true;
        }
        // When no element matched, c.elements stays unset and a name-only change still goes
        // through.
        if (found)
            c.elements = elements;
    }
    // Returns the input itself rather than a touched copy.
    if (!c.name && !c.elements)
        return slide;
    return slide.copyWith(c);
}

QFuture<void> saveSlideTextEdit(QObject *context, slides::SlidesRepository &repository, const QString &deckId,
                                const SlideTextEdit &edit)
{
    // The lambda captures a pointer, so the repository must outlive the returned future.
    slides::SlidesRepository *repo = &repository;
    return core::continueWithResult(context, repo->getSlide(edit.slideId),
                                    [repo, deckId, edit](const std::optional<slides::Slide> &now) {
                                        // The slide was deleted while the edit waited: nothing is
                                        // written.
                                        if (!now)
                                            return QFuture<void>(QtFuture::makeReadyFuture());
                                        return repo->updateSlide(deckId, applySlideTextEdit(*now, edit));
                                    })
        .unwrap();
}

SlideTextEditSession::SlideTextEditSession(Dependencies deps, const slides::Slide &slide, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_slide(slide), m_textElementId(slideTextElementId(slide)),
      m_title(slide.name), m_body(slideTextOf(slide))
{}

SlideTextEditSession::~SlideTextEditSession()
{
    dispose();
}

void SlideTextEditSession::setTitle(const QString &text)
{
    // Equal text neither changes anything nor restarts the timer.
    if (m_title == text)
        return;
    m_title = text;
    queueSave();
}

void SlideTextEditSession::setBody(const QString &text)
{
    if (m_body == text)
        return;
    m_body = text;
    queueSave();
}

void SlideTextEditSession::setTitleFocus(bool focused)
{
    if (m_titleFocus == focused)
        return;
    m_titleFocus = focused;
    // Losing the focus commits at once; commit cancels a pending timer first.
    if (focused) {
        if (m_deps.onFocus)
            m_deps.onFocus();
    } else {
        commit();
    }
}

void SlideTextEditSession::setBodyFocus(bool focused)
{
    if (m_bodyFocus == focused)
        return;
    m_bodyFocus = focused;
    if (focused) {
        if (m_deps.onFocus)
            m_deps.onFocus();
    } else {
        commit();
    }
}

void SlideTextEditSession::queueSave()
{
    if (m_disposed)
        return;
    // Each change puts a new 220 ms timer in m_timer, so the save runs 220 ms after the last
    // keystroke.
    m_timer = m_deps.clock.singleShot(kSaveDelayMs, [this] { commit(); });
}

QFuture<void> SlideTextEditSession::commit()
{
    if (m_timer)
        m_timer->cancel();
    const QString newName = m_title.trimmed();
    // A blank title counts as no change; "A " against a stored "A" trims to equal and is not sent.
    const bool nameChanged = !newName.isEmpty() && newName != m_slide.name;
    // The body is compared untrimmed; without a text element it never counts as changed.
    const bool textChanged = m_textElementId && m_body != slideTextOf(m_slide);
    if (!nameChanged && !textChanged)
        return QtFuture::makeReadyFuture();
    SlideTextEdit edit;
    edit.slideId = m_slide.id;
    if (nameChanged)
        edit.name = newName;
    if (textChanged) {
        edit.textElementId = *m_textElementId;
        edit.text = m_body;
    }
    // m_slide is not updated here, so a second commit before didUpdateSlide resends the same edit.
    return m_deps.save(edit);
}

void SlideTextEditSession::didUpdateSlide(const slides::Slide &slide)
{
    // The same updatedAt refreshes the slide and element id but leaves both fields as typed.
    const bool same = slide.updatedAt == m_slide.updatedAt;
    m_slide = slide;
    m_textElementId = slideTextElementId(slide);
    if (same)
        return;
    // A focused field keeps its typed text; only the other one follows the stored slide.
    if (!m_titleFocus && m_title != slide.name) {
        m_title = slide.name;
        emit titleReplaced(m_title);
    }
    const QString text = slideTextOf(slide);
    if (!m_bodyFocus && m_body != text) {
        m_body = text;
        emit bodyReplaced(m_body);
    }
}

void SlideTextEditSession::dispose()
{
    if (m_disposed)
        return;
    if (isSavePending())
        commit();
    m_timer.reset();
    // From here queueSave starts no timer, though a focus loss can still call commit.
    m_disposed = true;
}

} // namespace tavix::shell
