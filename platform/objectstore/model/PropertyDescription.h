#pragma once
// What attributes and relationships have in common: a name, optionality, user
// information and the entity that declares them.

#include <QString>
#include <QVariantMap>

namespace platform {

class EntityDescription;

class PropertyDescription {
public:
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    bool isOptional() const { return m_optional; }
    void setOptional(bool optional) { m_optional = optional; }

    const QVariantMap& userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap& info) { m_userInfo = info; }

    // Mixed into the version hash so a change the storage cannot see (for
    // example a new meaning of the same bytes) still makes a new version.
    const QString& versionHashModifier() const { return m_versionHashModifier; }
    void setVersionHashModifier(const QString& modifier) { m_versionHashModifier = modifier; }

    // The property's name in the previous model version when it was renamed,
    // so migration carries its values over. Not part of the version hash.
    const QString& renamingIdentifier() const { return m_renamingIdentifier; }
    void setRenamingIdentifier(const QString& identifier) { m_renamingIdentifier = identifier; }

    // The entity that declares this property (a parent entity for inherited
    // ones); null until the property is part of a model.
    const EntityDescription* entity() const { return m_entity; }

protected:
    PropertyDescription() = default;
    ~PropertyDescription() = default;
    PropertyDescription(const PropertyDescription&) = default;
    PropertyDescription& operator=(const PropertyDescription&) = default;

private:
    friend class ManagedObjectModel;

    QString m_name;
    bool m_optional = true;
    QVariantMap m_userInfo;
    QString m_versionHashModifier;
    QString m_renamingIdentifier;
    const EntityDescription* m_entity = nullptr;
};

} // namespace platform
