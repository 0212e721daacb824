#pragma once
// The diagnostics picture an audience window lays over its output: a dashed
// title-safe frame with its chip, the output chip and the diagnostics card.
// Everything is sized on a 1920-wide design (s = width / 1920) in the light
// appearance's colours, since output windows install no theme.
#include "output/audience_diagnostics.h"

#include <QRectF>

class QPainter;

namespace tavix::output {

struct AudienceDiagnosticsGeometry {
    QRectF titleSafe;
    double titleSafeStroke = 1;
    QRectF titleSafeChip;
    QRectF outputChip;
    QRectF card;
};

AudienceDiagnosticsGeometry audienceDiagnosticsGeometry(const QRectF &bounds, const AudienceDiagnosticsData &data);
void paintAudienceDiagnostics(QPainter &painter, const QRectF &bounds, const AudienceDiagnosticsData &data);

// The footer line of the card.
QString audienceDiagnosticsFooter(const QString &shortcutLabel);

} // namespace tavix::output
