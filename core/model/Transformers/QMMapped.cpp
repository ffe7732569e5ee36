// Mapped types in QVariants, and the transformer between mapped objects and their stored data.
#include "core/model/Transformers/QMMapped.h"

#include <QDataStream>
#include <QIODevice>

#include <stdexcept>

namespace {

// The archive's own header and the stream format it is written in, so
// bytes written by one version read back in a later one.
constexpr quint32 kMappedArchiveMagic = 0x514d4d44; // "QMMD"
constexpr QDataStream::Version kMappedArchiveStreamVersion = QDataStream::Qt_6_4;

} // namespace

QVariant QMMappedVariant(std::shared_ptr<QMMapped> object)
{
    // Keeps a null pointer from becoming a valid variant. QMMappedToDataTransformer returns no
    // value for an invalid variant but throws for one holding a null object.
    if (!object)
        return {};
    return QVariant::fromValue(std::move(object));
}

std::shared_ptr<QMMapped> QMMappedFromVariant(const QVariant& value)
{
    // Compares the exact type, so a shared_ptr to a derived class put straight into a variant is
    // not recognised; QMMappedVariant() stores it under the base type.
    if (value.typeId() != QMetaType::fromType<std::shared_ptr<QMMapped>>().id())
        return nullptr;
    return value.value<std::shared_ptr<QMMapped>>();
}

QString QMMappedText(const QVariant& value)
{
    // QVariant::toString() would turn the number 42 into "42"; the type test makes it null text
    // instead.
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

QVariant QMMappedTextValue(const QString& text)
{
    // Tests for null, not empty, so text deliberately set to "" is kept as a value.
    return text.isNull() ? QVariant() : QVariant(text);
}

QDateTime QMMappedDate(const QVariant& value)
{
    // A string that spells a date is not parsed; it gives an invalid date.
    return value.metaType() == QMetaType::fromType<QDateTime>() ? value.toDateTime() : QDateTime();
}

QVariant QMMappedDateValue(const QDateTime& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

std::shared_ptr<QMKeyValueCoding> QMMappedImport(const QVariant& object, const QMMappedClass& mappedClass)
{
    // Tested before the source, so a class without an import map throws even when there is no
    // object to import.
    if (!mappedClass.importMap)
        throw std::invalid_argument(
            ("toMappedClass (" + mappedClass.name + ") does not conform to the QMMapped protocol").toStdString());
    const std::shared_ptr<const QMKeyValueCoding> source = QMKeyValueSource(object);
    if (!source)
        return nullptr;
    std::shared_ptr<QMKeyValueCoding> instance = mappedClass.make();
    mappedClass.importMap().mapObject(*source, *instance);
    return instance;
}

std::shared_ptr<QMKeyValueCoding> QMMappedExport(const QMMapped* object, const QMMappedClass& resultClass)
{
    if (!object)
        return nullptr;
    std::shared_ptr<QMKeyValueCoding> result = resultClass.make();
    // The object's own map decides what is written; resultClass only supplies the empty target and
    // needs no import map.
    object->exportMap().mapObject(*object, *result);
    return result;
}

std::optional<QVariantMap> QMMappedExportDictionary(const QMMapped* object)
{
    const std::shared_ptr<QMKeyValueCoding> exported = QMMappedExport(object, QMMappedClass::dictionary());
    if (!exported)
        return std::nullopt;
    // The cast holds because QMMappedClass::dictionary() made the instance. The values are copied
    // into the result before the exported object is released.
    return static_cast<const QMKeyValueDictionary&>(*exported).values();
}

QVariant QMMappedToDataTransformer::transformedObject(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    const std::shared_ptr<QMMapped> object = QMMappedFromVariant(value);
    if (!object)
        throw std::invalid_argument(
            std::string("value (") + value.typeName() + ") does not conform to the QMMapped protocol");
    // The export is none only for a null object, which was ruled out above, so the optional can be
    // dereferenced.
    return dataFromDict(*QMMappedExportDictionary(object.get()));
}

QVariant QMMappedToDataTransformer::reverseTransformedObject(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    // Thrown before the bytes are looked at, so a wrongly configured transformer fails on any
    // valid value, even one holding unreadable data.
    if (!m_reverseTransformedClass.importMap)
        throw std::logic_error((
            "reverseTransformedClass (" + m_reverseTransformedClass.name + ") does not conform to theQMMapped protocol")
                                   .toStdString());
    const std::optional<QVariantMap> dictionary = dictFromData(value.toByteArray());
    if (!dictionary)
        return {};
    const std::shared_ptr<QMKeyValueCoding> instance = QMMappedImport(QVariant(*dictionary), m_reverseTransformedClass);
    // The class's own wrap function picks the variant form; for a class from QMMappedClassOf()
    // that is the form QMMappedFromVariant() accepts, so the result can be passed to
    // transformedObject() again.
    return instance ? m_reverseTransformedClass.wrap(instance) : QVariant();
}

QByteArray QMMappedToDataTransformer::dataFromDict(const QVariantMap& dictionary)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // The version must be set before anything is written, and dictFromData() must set the same
    // one, since Qt's encoding of values can differ between stream versions.
    stream.setVersion(kMappedArchiveStreamVersion);
    stream << kMappedArchiveMagic << dictionary;
    return data;
}

std::optional<QVariantMap> QMMappedToDataTransformer::dictFromData(const QByteArray& data)
{
    QDataStream stream(data);
    stream.setVersion(kMappedArchiveStreamVersion);
    quint32 magic = 0;
    QVariantMap dictionary;
    stream >> magic;
    // Checked before the dictionary is read, so bytes of another format are turned away without
    // being interpreted as a map. Data too short for the number fails here too.
    if (magic != kMappedArchiveMagic)
        return std::nullopt;
    stream >> dictionary;
    // The status catches data that breaks off early, and the end test refuses extra bytes after a
    // complete dictionary.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return dictionary;
}
