#pragma once
// Mapped types: objects that declare how they are filled from their
// dictionary form (a class-level importMap()) and written back to it
// (exportMap(), as a rule importMap().reverseMap() extended where a value
// needs a transform). A mapped object travels in a QVariant as a
// std::shared_ptr<QMMapped> (QMMappedVariant). QMMappedToDataTransformer
// keeps a mapped object as archived bytes of its dictionary form.

#include "qmcoremodel_export.h"
#include "core/model/Transformers/QMObjectMap.h"
#include "core/model/Transformers/QMValueTransformer.h"

#include <QByteArray>
#include <QDateTime>

#include <concepts>
#include <memory>
#include <optional>

class QMCOREMODEL_EXPORT QMMapped : public QMKeyValueCoding {
public:
    virtual QMObjectMap exportMap() const = 0;
};

template <class T>
concept QMMappedType = std::derived_from<T, QMMapped> && std::default_initializable<T> && requires
{
    {
        T::importMap()
        } -> std::convertible_to<QMObjectMap>;
};

Q_DECLARE_METATYPE(std::shared_ptr<QMMapped>)

QMCOREMODEL_EXPORT QVariant QMMappedVariant(std::shared_ptr<QMMapped> object);
// The mapped object `value` holds; null for any other value.
QMCOREMODEL_EXPORT std::shared_ptr<QMMapped> QMMappedFromVariant(const QVariant& value);

// A text property set from a value: the text of a string, null for any
// other value, so a record keeps only the type it expects.
QMCOREMODEL_EXPORT QString QMMappedText(const QVariant& value);
// A text property as a value: none for null text, so its key is left out.
QMCOREMODEL_EXPORT QVariant QMMappedTextValue(const QString& text);
// The same for date properties: the date of a date value, else invalid;
// none for an invalid date.
QMCOREMODEL_EXPORT QDateTime QMMappedDate(const QVariant& value);
QMCOREMODEL_EXPORT QVariant QMMappedDateValue(const QDateTime& date);

// A mapped type as the type a nested mapping or an import makes.
template <QMMappedType T> QMMappedClass QMMappedClassOf(const QString& name)
{
    return { name, [] { return std::make_shared<T>(); },
        [](const std::shared_ptr<QMKeyValueCoding>& instance) {
            return QMMappedVariant(std::static_pointer_cast<T>(instance));
        },
        [] { return QMObjectMap(T::importMap()); } };
}

// A new instance of `mappedClass` filled from `object` (a dictionary or a
// mapped object) with its importMap; none for no value or a value that is
// no source of a map. A class without an import map throws
// std::invalid_argument "toMappedClass (<name>) does not conform to the
// QMMapped protocol".
QMCOREMODEL_EXPORT std::shared_ptr<QMKeyValueCoding> QMMappedImport(
    const QVariant& object, const QMMappedClass& mappedClass);
template <QMMappedType T> std::shared_ptr<T> QMMappedImport(const QVariant& object)
{
    return std::static_pointer_cast<T>(QMMappedImport(object, QMMappedClassOf<T>(QString())));
}

// A new instance of `resultClass` (as a rule QMMappedClass::dictionary())
// filled from `object` with the object's exportMap; none without an object.
QMCOREMODEL_EXPORT std::shared_ptr<QMKeyValueCoding> QMMappedExport(
    const QMMapped* object, const QMMappedClass& resultClass);
// The dictionary form of `object`; none without an object.
QMCOREMODEL_EXPORT std::optional<QVariantMap> QMMappedExportDictionary(const QMMapped* object);

class QMCOREMODEL_EXPORT QMMappedToDataTransformer : public QMValueTransformer {
public:
    // `reverseTransformedClass` is the type the reverse direction makes.
    explicit QMMappedToDataTransformer(QMMappedClass reverseTransformedClass)
        : m_reverseTransformedClass(std::move(reverseTransformedClass))
    {
    }
    const QMMappedClass& reverseTransformedClass() const { return m_reverseTransformedClass; }

    // A mapped object to the archive of its dictionary form; no value to
    // none. Any other value throws std::invalid_argument "value (<type>)
    // does not conform to the QMMapped protocol".
    QVariant transformedObject(const QVariant& value) const override;
    // Archived bytes to a new instance of the reverse class; no value, and
    // bytes that are no archive of a dictionary, to none. A reverse class
    // without an import map throws std::logic_error.
    QVariant reverseTransformedObject(const QVariant& value) const override;

    // The self-describing archive of a dictionary, and back (none for
    // bytes that hold no dictionary).
    static QByteArray dataFromDict(const QVariantMap& dictionary);
    static std::optional<QVariantMap> dictFromData(const QByteArray& data);

private:
    QMMappedClass m_reverseTransformedClass;
};
