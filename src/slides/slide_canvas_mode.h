#pragma once

namespace tavix::slides {

// Where a canvas is shown: a list thumbnail, the editor's work area, or a
// preview/output (the audience's picture).
enum class SlideCanvasMode { thumbnail, editor, preview };

} // namespace tavix::slides
