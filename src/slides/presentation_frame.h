#pragma once
// One prepared slide frame for an output. The value belongs to the live
// runtime (namespace tavix::live), but lives in this module because the slide
// projection builds it and the live module sits above slides: keeping it here
// lets dependencies point down (live -> slides) with one definition.
//
// The frame carries the slide's wire JSON and the JSON of the slides an
// output should prepare next. activationToken is "" while staged; the runtime
// replaces it (copyWith) when it takes the frame live.
#include "core/json.h"

#include <QList>
#include <QString>

namespace tavix::live {

struct PresentationFrame {
    QString slideName;
    QString bodySummary;
    QString label;
    QString slideId;
    QString presentationId;
    QString deckId;
    OJson slideJson = OJson::object();
    QList<OJson> preloadSlides;
    QString activationToken;

    // The only copy operation: a new activation token, all else kept.
    PresentationFrame copyWith(const QString &newActivationToken) const
    {
        PresentationFrame f = *this;
        f.activationToken = newActivationToken;
        return f;
    }

    bool operator==(const PresentationFrame &) const = default;
};

} // namespace tavix::live
