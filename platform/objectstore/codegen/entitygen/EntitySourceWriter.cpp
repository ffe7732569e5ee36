// The text of a generated entity class's source: its attribute and relationship keys and accessor
// bodies.
#include "platform/objectstore/codegen/entitygen/EntityWriter.h"

#include "platform/objectstore/codegen/entitygen/CppNames.h"

namespace entitygen {

namespace {

struct Writer {
    const EntityPlan& p;
    QString out;

    QString attributeKey(const AttributePlan& a) const
    {
        return QStringLiteral("%1Attributes::%2()").arg(p.className, a.member);
    }
    QString relationshipKey(const RelationshipPlan& r) const
    {
        return QStringLiteral("%1Relationships::%2()").arg(p.className, r.member);
    }
    void function(const QString& signature, const QString& body)
    {
        out += signature + QStringLiteral("\n{\n") + body + QStringLiteral("}\n\n");
    }
    QString member(const QString& returnType, const QString& rest) const
    {
        return QStringLiteral("%1 %2::%3").arg(returnType, p.machineClass, rest);
    }

    void nameClass(const QString& name, const QList<QPair<QString, QString>>& membersAndValues)
    {
        for (const auto& [member, value] : membersAndValues) {
            function(QStringLiteral("const QString& %1::%2()").arg(name, member),
                QStringLiteral("    static const QString value = QString::fromUtf8(\"%1\");\n    return value;\n")
                    .arg(literalBody(value)));
        }
    }

    void attribute(const AttributePlan& a)
    {
        const QString key = attributeKey(a);
        const QString& c = a.capitalized;
        function(member(a.valueType, a.member + "()"),
            QStringLiteral("    return platform::generated::fromValue<%1>(valueForKey(%2));\n").arg(a.valueType, key));
        function(member("void", QStringLiteral("set%1(%2 value)").arg(c, a.parameterType)),
            QStringLiteral("    setValueForKey(%1, platform::generated::toValue(value));\n").arg(key));
        function(member(a.valueType, QStringLiteral("primitive%1()").arg(c)),
            QStringLiteral("    return platform::generated::fromValue<%1>(primitiveValueForKey(%2));\n")
                .arg(a.valueType, key));
        function(member("void", QStringLiteral("setPrimitive%1(%2 value)").arg(c, a.parameterType)),
            QStringLiteral("    setPrimitiveValueForKey(%1, platform::generated::toValue(value));\n").arg(key));
        if (a.scalarType.isEmpty())
            return;
        // Scalar setters go through the object setters so overrides of those run too.
        function(member(a.scalarType, a.name + "Value()"),
            QStringLiteral("    return %1().value_or(%2());\n").arg(a.member, a.scalarType));
        function(member("void", QStringLiteral("set%1Value(%2 value)").arg(c, a.scalarType)),
            QStringLiteral("    set%1(value);\n").arg(c));
        function(member(a.scalarType, QStringLiteral("primitive%1Value()").arg(c)),
            QStringLiteral("    return primitive%1().value_or(%2());\n").arg(c, a.scalarType));
        function(member("void", QStringLiteral("setPrimitive%1Value(%2 value)").arg(c, a.scalarType)),
            QStringLiteral("    setPrimitive%1(value);\n").arg(c));
    }

    void relationship(const RelationshipPlan& r)
    {
        const QString key = relationshipKey(r);
        const QString& c = r.capitalized;
        const QString& t = r.targetClass;
        if (!r.toMany) {
            function(member(t + "*", r.member + "()"),
                QStringLiteral("    return platform::generated::objectAs<%1>(objectForKey(%2));\n").arg(t, key));
            function(member("void", QStringLiteral("set%1(%2* value)").arg(c, t)),
                QStringLiteral("    setValueForKey(%1, platform::generated::toObjectValue(value));\n").arg(key));
            function(member(t + "*", QStringLiteral("primitive%1()").arg(c)),
                QStringLiteral("    return platform::generated::objectAs<%1>(primitiveValueForKey(%2)"
                               ".value<platform::ManagedObject*>());\n")
                    .arg(t, key));
            function(member("void", QStringLiteral("setPrimitive%1(%2* value)").arg(c, t)),
                QStringLiteral("    setPrimitiveValueForKey(%1, platform::generated::toObjectValue(value));\n")
                    .arg(key));
            return;
        }
        const QString list = QStringLiteral("QList<%1*>").arg(t);
        function(member(list, r.member + "()"),
            QStringLiteral("    return platform::generated::objectsAs<%1>(objectsForKey(%2));\n").arg(t, key));
        function(member("void", QStringLiteral("set%1(const %2& value)").arg(c, list)),
            QStringLiteral("    setValueForKey(%1, platform::generated::toObjectsValue(value));\n").arg(key));
        function(member(list, QStringLiteral("primitive%1()").arg(c)),
            QStringLiteral("    return platform::generated::objectsAs<%1>(primitiveValueForKey(%2)"
                           ".value<QList<platform::ManagedObject*>>());\n")
                .arg(t, key));
        function(member("void", QStringLiteral("setPrimitive%1(const %2& value)").arg(c, list)),
            QStringLiteral("    setPrimitiveValueForKey(%1, platform::generated::toObjectsValue(value));\n").arg(key));
        const QString setType
            = QStringLiteral("platform::%1RelationshipSet<%2>").arg(QLatin1String(r.ordered ? "Ordered" : ""), t);
        function(member(setType, r.name + "Set()"), QStringLiteral("    return %1(this, %2);\n").arg(setType, key));
        function(member("void", QStringLiteral("add%1Object(%2* value)").arg(c, t)),
            QStringLiteral("    addObject(%1, value);\n").arg(key));
        function(member("void", QStringLiteral("remove%1Object(%2* value)").arg(c, t)),
            QStringLiteral("    removeObject(%1, value);\n").arg(key));
        function(member("void", QStringLiteral("add%1(const %2& values)").arg(c, list)),
            QStringLiteral("    for (%1* value : values)\n        addObject(%2, value);\n").arg(t, key));
        function(member("void", QStringLiteral("remove%1(const %2& values)").arg(c, list)),
            QStringLiteral("    for (%1* value : values)\n        removeObject(%2, value);\n").arg(t, key));
        if (!r.ordered)
            return;
        function(member("void", QStringLiteral("insertObjectIn%1AtIndex(%2* value, qsizetype index)").arg(c, t)),
            QStringLiteral("    insertObject(%1, value, index);\n").arg(key));
        function(member("void", QStringLiteral("removeObjectFrom%1AtIndex(qsizetype index)").arg(c)),
            QStringLiteral("    platform::generated::removeObjectAtIndex(this, %1, index);\n").arg(key));
        function(member("void", QStringLiteral("replaceObjectIn%1AtIndex(qsizetype index, %2* value)").arg(c, t)),
            QStringLiteral("    platform::generated::replaceObjectAtIndex(this, %1, index, value);\n").arg(key));
    }

    void scalarDependencies()
    {
        QString dependencies;
        QString values;
        for (const AttributePlan& a : p.attributes) {
            if (a.scalarType.isEmpty())
                continue;
            dependencies += QStringLiteral("    if (key == QLatin1String(\"%1Value\"))\n        keys.insert(%2);\n")
                                .arg(a.name, attributeKey(a));
            values += QStringLiteral(
                "    if (key == QLatin1String(\"%1Value\"))\n        return QVariant::fromValue(%1Value());\n")
                          .arg(a.name);
        }
        if (dependencies.isEmpty())
            return;
        function(member("QSet<QString>", "keyPathsForValuesAffectingValueForKey(const QString& key) const"),
            QStringLiteral("    QSet<QString> keys = %1::keyPathsForValuesAffectingValueForKey(key);\n")
                    .arg(p.baseClass)
                + dependencies + QStringLiteral("    return keys;\n"));
        function(member("QVariant", "valueForUndefinedKey(const QString& key)"),
            values + QStringLiteral("    return %1::valueForUndefinedKey(key);\n").arg(p.baseClass));
    }
};

} // namespace

QByteArray sourceText(const EntityPlan& p, const GeneratorOptions& options)
{
    Writer w { p, {} };
    QString& out = w.out;
    out += QStringLiteral("// Generated by qm_entitygen from %1, entity \"%2\". Do not edit.\n")
               .arg(options.modelFileName, p.entityName);
    out += QStringLiteral("#include \"%1\"\n\n").arg(headerFileName(p));
    for (const QString& header : p.classHeaders)
        out += QStringLiteral("#include %1\n").arg(header);
    out += QLatin1Char('\n');

    if (!p.isAbstract) {
        // Registered under the class name: another model's entity of the
        // same name but without this class must not get this behaviour.
        out += QStringLiteral("namespace {\n\n// Contexts make \"%1\" objects as %2 once this code is loaded.\n"
                              "[[maybe_unused]] const bool registered%2 = [] {\n"
                              "    platform::ManagedObject::registerClass(QStringLiteral(\"%2\"),\n"
                              "        [] { return std::unique_ptr<platform::ManagedObject>(new %2()); });\n"
                              "    return true;\n}();\n\n} // namespace\n\n")
                   .arg(p.entityName, p.className);
    }

    QList<QPair<QString, QString>> names;
    for (const AttributePlan& a : p.attributes)
        names.append({ a.member, a.name });
    w.nameClass(p.className + QStringLiteral("Attributes"), names);
    names.clear();
    for (const RelationshipPlan& r : p.relationships)
        names.append({ r.member, r.name });
    w.nameClass(p.className + QStringLiteral("Relationships"), names);
    names.clear();
    for (const auto& [key, value] : p.userInfo)
        names.append({ memberName(key), value });
    w.nameClass(p.className + QStringLiteral("UserInfo"), names);

    w.function(w.member("const QString&", "entityName()"),
        QStringLiteral("    static const QString name = QStringLiteral(\"%1\");\n    return name;\n")
            .arg(p.entityName));
    w.function(w.member("const platform::EntityDescription*",
                   "entityInManagedObjectContext(platform::ManagedObjectContext* moc_)"),
        QStringLiteral("    return platform::generated::entityInContext(moc_, entityName());\n"));
    if (!p.isAbstract) {
        w.function(w.member(p.className + "*", "insertInManagedObjectContext(platform::ManagedObjectContext* moc_)"),
            QStringLiteral("    return platform::generated::insertInContext<%1>(moc_, entityName());\n")
                .arg(p.className));
    }
    w.function(w.member("platform::FetchRequest", "fetchRequest()"),
        QStringLiteral("    return platform::generated::fetchRequestFor(entityName());\n"));

    for (const AttributePlan& a : p.attributes)
        w.attribute(a);
    for (const RelationshipPlan& r : p.relationships)
        w.relationship(r);
    w.scalarDependencies();
    while (out.endsWith(QStringLiteral("\n\n")))
        out.chop(1);
    return out.toUtf8();
}

} // namespace entitygen
