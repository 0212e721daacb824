#pragma once
// Helpers the readers share over generated rv.data types. Only the readers'
// .cpp files include this (and the generated header).
#include "pp7/pp_model.h"

#include <QByteArray>
#include <google/protobuf/message_lite.h>

namespace rv::data {
class Color;
class URL;
} // namespace rv::data

namespace tavix::pp7::internal {

// A Color's four channels in 0..1 as ARGB: each clamped, times 255, rounded
// half away from zero. An alpha of 0 is the field left out: opaque.
quint32 argbOf(const rv::data::Color &color);

PpMediaRef mediaRefOf(const rv::data::URL &url);

// An enumeration number the schema does not declare reads as 0, as the
// format's readers expect (C++ keeps the raw number).
template <class IsValid> int declaredOrZero(int value, IsValid isValid)
{
    return isValid(value) ? value : 0;
}

// Decodes `bytes` into `message`; on failure the text names where the
// decoder gave up.
bool decodeMessage(google::protobuf::MessageLite &message, const QByteArray &bytes, QString *error);

} // namespace tavix::pp7::internal
