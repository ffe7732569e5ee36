#pragma once
// The choices and the failure of making an entry in one step
// (QMEntry::create), known there as QMEntry::TemplateOption, Content,
// UserActivityOption and EntryCreationError.

#include "qmcoreentities_export.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QString>

#include <optional>

// Which template a template-based body comes from: the template whose
// uuid is `templateID` (specific), or the one the entry journal's
// templateID names (journal).
struct QMEntryTemplateOption {
    enum class Kind { specific, journal };
    Kind kind = Kind::journal;
    QString templateID; // specific only
    static QMEntryTemplateOption specific(const QString& templateID) { return { Kind::specific, templateID }; }
    static QMEntryTemplateOption journal() { return { Kind::journal, {} }; }
    bool operator==(const QMEntryTemplateOption&) const = default;
};

// The first body of a new entry: a rich-text JSON document, markdown, or
// the body, template link and tags of a template.
struct QMEntryContent {
    enum class Kind { richTextJSON, markdown, template_ };
    Kind kind = Kind::markdown;
    QString text; // richTextJSON and markdown
    QMEntryTemplateOption templateOption; // template_ only
    static QMEntryContent richTextJSON(const QString& json) { return { Kind::richTextJSON, json, {} }; }
    static QMEntryContent markdown(const QString& text) { return { Kind::markdown, text, {} }; }
    static QMEntryContent template_(const QMEntryTemplateOption& option) { return { Kind::template_, {}, option }; }
    bool operator==(const QMEntryContent&) const = default;
};

// A new activity record named `activity` (specific), or the current
// activity found by the entry's metadata fetcher (fetch).
struct QMEntryUserActivityOption {
    enum class Kind { specific, fetch };
    Kind kind = Kind::fetch;
    QString activity; // specific only
    static QMEntryUserActivityOption specific(const QString& activity) { return { Kind::specific, activity }; }
    static QMEntryUserActivityOption fetch() { return { Kind::fetch, {} }; }
    bool operator==(const QMEntryUserActivityOption&) const = default;
};

// Why create() made no entry. It travels inside a QMError of
// QMEntryCreationErrorDomain (code = the case) so that create() answers
// an ordinary QMResult; fromError() gives it back.
struct QMCOREENTITIES_EXPORT QMEntryCreationError {
    enum class Kind { noJournalWithID = 0, noTemplateForOption = 1 };
    Kind kind = Kind::noTemplateForOption;
    platform::ManagedObjectID journalID; // noJournalWithID (never raised by create())
    QMEntryTemplateOption templateOption; // noTemplateForOption
    static QMEntryCreationError noJournalWithID(const platform::ManagedObjectID& journalID)
    {
        return { Kind::noJournalWithID, journalID, {} };
    }
    static QMEntryCreationError noTemplateForOption(const QMEntryTemplateOption& option)
    {
        return { Kind::noTemplateForOption, {}, option };
    }
    bool operator==(const QMEntryCreationError&) const = default;
    QMError error() const;
    // None for errors of any other domain (a store's save error).
    static std::optional<QMEntryCreationError> fromError(const QMError& error);
};
