#pragma once
// What is on air: tally states with their chip and picture frame, the count
// label and the progress bar.
#include "ds4/animation.h"
#include "ds4/scope.h"

namespace tavix::ds4 {

enum class Ds4Tally { live, preview, armed, standby, noSignal, off, stage, warning };

// 1234567 -> "1,234,567".
QString ds4CountLabel(qint64 n);

struct Ds4TallyChipStyle {
    QColor fill; // transparent: none
    QColor text;
    QColor border; // transparent: none
    bool dashed = false;
    QString label;
};
Ds4TallyChipStyle ds4TallyChipStyle(const Ds4Colors &c, Ds4Tally tally);

// The outline a tally frame draws (width 0: none) and where its selection ring goes.
struct Ds4TallyFrameStyle {
    QColor color;
    double width = 0;
    bool dashed = false;
    enum class Ring { none, inside, outside } ring = Ring::none;
};
Ds4TallyFrameStyle ds4TallyFrameStyle(const Ds4Theme &theme, std::optional<Ds4Tally> tally, bool selected);

// Draws a dashed rounded outline (dash and gap in px) inside `rect`.
void ds4PaintDashedBorder(QPainter &p, const QRectF &rect, double radius, const QColor &color, double stroke,
                          double dash, double gap);

// The chip's text (a custom label upper-cased, else the default), its size
// and its painting at `origin`, for controls that draw a chip themselves.
QString ds4TallyChipText(Ds4Tally tally, const QString &label = {});
QSizeF ds4TallyChipSize(Ds4Tally tally, const QString &label = {});
void ds4PaintTallyChip(QPainter &p, const QPointF &origin, const Ds4Colors &colors, Ds4Tally tally,
                       const QString &label = {});

class Ds4TallyChip : public QWidget {
    Q_OBJECT
public:
    explicit Ds4TallyChip(Ds4Tally tally, const QString &label = {}, QWidget *parent = nullptr);
    QString text() const;
    Ds4Tally tally() const { return m_tally; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ds4Tally m_tally;
    QString m_label;
};

// Paints the tally outline over its child (pointer-transparent), radius 12.
class Ds4TallyFrame : public QWidget {
    Q_OBJECT
public:
    Ds4TallyFrame(QWidget *child, std::optional<Ds4Tally> tally, bool selected, QWidget *parent = nullptr);
    void setTally(std::optional<Ds4Tally> tally, bool selected);
    Ds4TallyFrameStyle style() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *m_child;
    QWidget *m_overlay;
    std::optional<Ds4Tally> m_tally;
    bool m_selected;
};

// Left edge of the indeterminate segment (one third of `trackWidth` wide) at
// phase t in [0, 1].
double ds4IndeterminateSegmentLeft(double trackWidth, double t);

class Ds4ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit Ds4ProgressBar(std::optional<double> value, double height = 4, QWidget *parent = nullptr);
    void setValue(std::optional<double> value);
    void setColors(std::optional<QColor> color, std::optional<QColor> track);
    bool isSweeping() const { return m_ticker.isActive(); }
    double phase() const { return m_phase; }
    QSize sizeHint() const override { return {ds4PxCeil(120), ds4PxCeil(m_height)}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();
    std::optional<double> m_value;
    double m_height;
    std::optional<QColor> m_color, m_track;
    Ds4Ticker m_ticker;
    double m_startMs = 0;
    double m_phase = 0;
};

} // namespace tavix::ds4
