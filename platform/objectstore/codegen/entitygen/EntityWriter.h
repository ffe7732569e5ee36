#pragma once
// The text of the generated header and source of one entity class. Output
// depends only on the plan and the options, so generating twice from the
// same model gives the same bytes.

#include "platform/objectstore/codegen/entitygen/EntityPlan.h"

#include <QByteArray>

namespace entitygen {

// "_QMEntry.h" and "_QMEntry.cpp".
QString headerFileName(const EntityPlan& plan);
QString sourceFileName(const EntityPlan& plan);

QByteArray headerText(const EntityPlan& plan, const GeneratorOptions& options);
QByteArray sourceText(const EntityPlan& plan, const GeneratorOptions& options);

} // namespace entitygen
