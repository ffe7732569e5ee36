#pragma once
// The C++ shape of one generated entity class, worked out from the model
// before any text is written: class names, the base class, and for each
// property the accessor names and types. Making a plan checks everything
// that would otherwise fail only when the generated code is compiled.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace entitygen {

// The generator's failures: a model it cannot generate code for, or
// generated files it cannot write.
enum EntityGeneratorErrorCode : int;
inline const QMErrorDomainOf<EntityGeneratorErrorCode> errorDomain = QStringLiteral("EntityGeneratorErrorDomain");
enum EntityGeneratorErrorCode : int {
    invalidModelForCode = 1,
    cannotWriteFilesCode = 2,
};

struct GeneratorOptions {
    // The class of entities without a parent class, and its header.
    QString baseClass = QStringLiteral("platform::ManagedObject");
    QString baseHeader = QStringLiteral("platform/objectstore/context/ManagedObject.h");
    // Put before "<Class>.h" when including a hand-written entity class.
    QString classIncludePrefix;
    // Named in the generated files' first line.
    QString modelFileName;
    // Entities to generate; empty: every entity with a class.
    QStringList entities;
};

struct AttributePlan {
    QString name; // the model's name
    QString member; // getter name
    QString capitalized; // for setX, primitiveX, xValue...
    QString typeName; // the model's type name, for comments
    QString valueType; // accessor type, such as "std::optional<qint64>"
    QString parameterType; // setter parameter, such as "const QString&"
    QString scalarType; // "qint64", "double", "bool"...; empty when none
    bool transient = false;
};

struct RelationshipPlan {
    QString name;
    QString member;
    QString capitalized;
    QString targetClass; // the destination's class, or platform::ManagedObject
    bool toMany = false;
    bool ordered = false;
    QString summary; // for comments: destination, inverse, delete rule
};

struct EntityPlan {
    QString entityName;
    QString className; // QMEntry
    QString machineClass; // _QMEntry
    QString idClass; // QMEntryID
    QString baseClass; // parent's class or the base class
    QString baseIDClass;
    QString baseNameClassPrefix; // parent's class, for its name classes; empty at the root
    QString baseInclude; // the header that declares baseClass
    bool isAbstract = false;
    QList<AttributePlan> attributes; // declared here (or by parents without a class)
    QList<RelationshipPlan> relationships;
    QList<QPair<QString, QString>> userInfo; // entity user information, by key
    QStringList headerIncludes; // extra headers of declared value types
    QStringList forwardClasses; // classes the header names, sorted
    QStringList classHeaders; // hand-written headers the source includes, sorted
};

// Plans for the entities to generate, in model order.
QMResult<QList<EntityPlan>> planEntities(const platform::ManagedObjectModel& model, const GeneratorOptions& options);

} // namespace entitygen
