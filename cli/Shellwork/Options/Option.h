#pragma once
// The base of every command-line option: its names, whether it is required,
// its help text, and the three questions the parser asks while it reads the
// command line (accept these words? how many did you claim? were you given?).

#include "shellwork_export.h"
#include <QString>
#include <QStringList>

#include <optional>

namespace shellwork {

struct OptionNames {
    QString shortFlag;
    QString longFlag;
    QString shortAlias;
    QString longAlias;
};

class SHELLWORK_TESTING_EXPORT Option {
public:
    Option(OptionNames names, bool required, QString helpMessage);
    virtual ~Option();
    Option(const Option&) = delete;
    Option& operator=(const Option&) = delete;

    const OptionNames& names() const { return m_names; }
    bool required() const { return m_required; }
    const QString& helpMessage() const { return m_helpMessage; }

    // "-a, --attachments; -p, --photos": the pair (short, long), then the
    // pair of aliases, each pair only with the names it has.
    QString flagDescription() const;
    // Exact, case-sensitive: short flag, long flag, short alias, long alias.
    bool matchesName(const QString& name) const;

    // Replaces the value on acceptance; words beyond those an option reads
    // are ignored and left unclaimed.
    virtual bool acceptValues(const QStringList& words) = 0;
    // Why the words last offered were refused, when the option can say more
    // than that they were: a sentence without a full stop; none otherwise.
    virtual std::optional<QString> refusal() const { return std::nullopt; }
    virtual int claimedValuesCount() const = 0;
    virtual bool wasSet() const = 0;

private:
    OptionNames m_names;
    bool m_required;
    QString m_helpMessage;
};

// A flag: set once given, takes no words, accepts whatever follows it.
class SHELLWORK_TESTING_EXPORT BoolOption : public Option {
public:
    using Option::Option;
    bool value() const { return m_value; }
    bool acceptValues(const QStringList&) override;
    int claimedValuesCount() const override { return 0; }
    bool wasSet() const override { return m_value; }

private:
    bool m_value = false;
};

// One value read from the first word.
template <class T> class OptionSingular : public Option {
public:
    using Option::Option;
    const std::optional<T>& value() const { return m_value; }
    int claimedValuesCount() const override { return m_value ? 1 : 0; }
    bool wasSet() const override { return m_value.has_value(); }

protected:
    std::optional<T> m_value;
};

// A list of values, one per word it was given.
template <class T> class OptionMultiple : public Option {
public:
    using Option::Option;
    const std::optional<QList<T>>& value() const { return m_value; }
    int claimedValuesCount() const override { return m_value ? int(m_value->size()) : 0; }
    bool wasSet() const override { return m_value.has_value(); }

protected:
    std::optional<QList<T>> m_value;
};

} // namespace shellwork
