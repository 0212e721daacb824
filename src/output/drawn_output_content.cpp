#include "output/drawn_output_content.h"

namespace tavix::output {

struct DrawnOutputContent::State {
    live::ManagedOutputRole role;
    const core::Clock &clock;
    bool configured = false;
    OutputConfigure configure;
};

DrawnOutputContent::DrawnOutputContent(live::ManagedOutputRole role, const core::Clock &clock)
    : m_state(std::make_unique<State>(State{role, clock, false, {}}))
{
}

DrawnOutputContent::~DrawnOutputContent() = default;

void DrawnOutputContent::apply(const OutputConfigure &configure)
{
    m_state->configure = configure;
    m_state->configured = true;
}

bool DrawnOutputContent::isAnimating() const { return false; }

bool DrawnOutputContent::isConfigured() const { return m_state->configured; }

void DrawnOutputContent::paint(QPainter &painter, const QRectF &bounds) const
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, m_state->configured ? QColor(Qt::black) : QColor(Qt::transparent));
    painter.restore();
}

QString DrawnOutputContent::activationToken() const { return m_state->configure.activationToken; }

} // namespace tavix::output
