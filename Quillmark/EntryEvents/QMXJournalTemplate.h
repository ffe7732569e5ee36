#pragma once
// A new entry starts from its journal's template: the template itself, its
// tags and its body. A journal without a template, or whose template is
// gone, leaves the entry as it is.

class QMEntry;

void QMXApplyJournalTemplate(QMEntry* entry);
