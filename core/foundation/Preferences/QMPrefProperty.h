#pragma once
// The preferences-binding helper: typed accessors of preference properties.
//
// A preference property has no storage of its own. Declared with
// QM_PREF_PROPERTY(Type, getter, setter) inside a QMPrefsAbstract subclass it
// becomes a getter and a setter that
//  1. use the getter's name as the key, handed to the object's userDefaults()
//     (the namespaced store, which turns `reportUsageMetrics` into
//     "QMReportUsageMetrics");
//  2. read with the read matching the type (boolForKey, integerForKey,
//     floatForKey, doubleForKey, or objectForKey for the object types), an
//     absent value reading as false, 0, 0.0 or an empty/null value;
//  3. write with the matching write (writing a null value of an object type
//     removes the stored value), then post QMPrefsPropertyDidChangeNotification
//     synchronously on the writing thread through the default notification
//     centre, with the preferences object as sender and the property name under
//     QMPrefsChangedPropertyKey.
// The types are those below; no other is used.
//
// Object types and their "nothing": String -> null QString, Date -> invalid
// QDateTime, Data -> null QByteArray, Array/Dictionary -> std::nullopt on the
// setter (the getter gives an empty container when nothing is stored).
//
// A class lists its properties once in an X-macro and expands it twice:
//   #define MY_PROPERTIES(X) X(Bool, isOn, setIsOn) X(String, name, setName)
//   class MyPrefs : public QMPrefsAbstract {
//   public:
//       MY_PROPERTIES(QM_PREF_PROPERTY)
//       QM_PREF_PROPERTY_TABLE(MY_PROPERTIES, QMPrefsAbstract)
//   };
// The table makes the names known to respondsToProperty() and
// declaredPropertyType(), so lookups by name can tell a real property from a
// typo.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

inline const QString QMPrefsPropertyDidChangeNotification = QStringLiteral("QMPrefsPropertyDidChangeNotification");
inline const QString QMPrefsChangedPropertyKey = QStringLiteral("QMPrefsChangedProperty");

enum class QMPrefPropertyType { Bool, Integer, Float, Double, String, Date, Data, Array, Dictionary };

struct QMPrefPropertyInfo {
    const char* name;
    QMPrefPropertyType type;
};

#define QM_PREF_ACCESSORS_Bool(getter, setter)                                                                         \
    bool getter() const                                                                                                \
    {                                                                                                                  \
        return prefBool(QStringLiteral(#getter));                                                                      \
    }                                                                                                                  \
    void setter(bool value)                                                                                            \
    {                                                                                                                  \
        setPrefBool(value, QStringLiteral(#getter));                                                                   \
    }
#define QM_PREF_ACCESSORS_Integer(getter, setter)                                                                      \
    qint64 getter() const                                                                                              \
    {                                                                                                                  \
        return prefInteger(QStringLiteral(#getter));                                                                   \
    }                                                                                                                  \
    void setter(qint64 value)                                                                                          \
    {                                                                                                                  \
        setPrefInteger(value, QStringLiteral(#getter));                                                                \
    }
#define QM_PREF_ACCESSORS_Float(getter, setter)                                                                        \
    float getter() const                                                                                               \
    {                                                                                                                  \
        return prefFloat(QStringLiteral(#getter));                                                                     \
    }                                                                                                                  \
    void setter(float value)                                                                                           \
    {                                                                                                                  \
        setPrefFloat(value, QStringLiteral(#getter));                                                                  \
    }
#define QM_PREF_ACCESSORS_Double(getter, setter)                                                                       \
    double getter() const                                                                                              \
    {                                                                                                                  \
        return prefDouble(QStringLiteral(#getter));                                                                    \
    }                                                                                                                  \
    void setter(double value)                                                                                          \
    {                                                                                                                  \
        setPrefDouble(value, QStringLiteral(#getter));                                                                 \
    }
#define QM_PREF_ACCESSORS_String(getter, setter)                                                                       \
    QString getter() const                                                                                             \
    {                                                                                                                  \
        return prefString(QStringLiteral(#getter));                                                                    \
    }                                                                                                                  \
    void setter(const QString& value)                                                                                  \
    {                                                                                                                  \
        setPrefString(value, QStringLiteral(#getter));                                                                 \
    }
#define QM_PREF_ACCESSORS_Date(getter, setter)                                                                         \
    QDateTime getter() const                                                                                           \
    {                                                                                                                  \
        return prefDate(QStringLiteral(#getter));                                                                      \
    }                                                                                                                  \
    void setter(const QDateTime& value)                                                                                \
    {                                                                                                                  \
        setPrefDate(value, QStringLiteral(#getter));                                                                   \
    }
#define QM_PREF_ACCESSORS_Data(getter, setter)                                                                         \
    QByteArray getter() const                                                                                          \
    {                                                                                                                  \
        return prefData(QStringLiteral(#getter));                                                                      \
    }                                                                                                                  \
    void setter(const QByteArray& value)                                                                               \
    {                                                                                                                  \
        setPrefData(value, QStringLiteral(#getter));                                                                   \
    }
#define QM_PREF_ACCESSORS_Array(getter, setter)                                                                        \
    QVariantList getter() const                                                                                        \
    {                                                                                                                  \
        return prefArray(QStringLiteral(#getter));                                                                     \
    }                                                                                                                  \
    void setter(const std::optional<QVariantList>& value)                                                              \
    {                                                                                                                  \
        setPrefArray(value, QStringLiteral(#getter));                                                                  \
    }
#define QM_PREF_ACCESSORS_Dictionary(getter, setter)                                                                   \
    QVariantMap getter() const                                                                                         \
    {                                                                                                                  \
        return prefDictionary(QStringLiteral(#getter));                                                                \
    }                                                                                                                  \
    void setter(const std::optional<QVariantMap>& value)                                                               \
    {                                                                                                                  \
        setPrefDictionary(value, QStringLiteral(#getter));                                                             \
    }

// One preference property (see the header comment).
#define QM_PREF_PROPERTY(Type, getter, setter) QM_PREF_ACCESSORS_##Type(getter, setter)

#define QM_PREF_PROPERTY_INFO(Type, getter, setter) QMPrefPropertyInfo { #getter, QMPrefPropertyType::Type },

// Overrides declaredPropertyType() with the properties of LIST, falling back
// to those of Base.
#define QM_PREF_PROPERTY_TABLE(LIST, Base)                                                                             \
    std::optional<QMPrefPropertyType> declaredPropertyType(const QString& name) const override                         \
    {                                                                                                                  \
        static const QMPrefPropertyInfo table[] = { LIST(QM_PREF_PROPERTY_INFO) };                                     \
        for (const QMPrefPropertyInfo& info : table)                                                                   \
            if (name == QLatin1String(info.name))                                                                      \
                return info.type;                                                                                      \
        return Base::declaredPropertyType(name);                                                                       \
    }
