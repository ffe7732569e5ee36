#pragma once
// Fetches the previews of links the editor's content mutator turned into
// preview objects, and puts each answer into the text: the fetched embedded
// URL replaces the object's own (found again by its identifier, or, when
// the object left the text meanwhile, put back where its link text still
// stands); a failed fetch removes the object once the fetch is idle, and
// the line break that ended the link stays with the caret in place. The
// work runs on the context's queue; a mutator gone by then is left alone.
//
//   installEmbeddedURLPreviewStarter(); // once per process, before editing

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

QMCOREENTITIES_EXPORT void installEmbeddedURLPreviewStarter();
