#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

namespace vestra {

// The entries of the Batch Manager page as plain texts, exactly as they stand
// in their boxes (untrimmed). The routines of batch validation and creation
// work on this; the page reads it from its controls and shows it back.
struct BatchEntries {
    QString batchId;
    QString location; // shown by its name
    QString startDate;
    QString endDate;
    QString configuration;
    QString pollingInterval;
    std::array<QString, 3> eventStarts;
    std::array<QString, 10> contaminants; // row k pairs contaminant k with concentration k
    std::array<QString, 10> concentrations;
    std::array<QString, 5> profiles;
};

// The prompts the date and event start boxes open with.
inline const QString kDatePrompt = QStringLiteral("mm/dd/yyyy");
inline const QString kEventStartPrompt = QStringLiteral("mm/dd/yyyy hh:mm am");

// Blank: nothing but spaces. Placeholder: the trimmed text begins with the
// lower-case "mm" (upper-case letters do not count).
bool isBlank(const QString& text);
bool showsPlaceholder(const QString& text);

// The fields every batch needs are missing: any of Batch ID, location, dates,
// configuration, Event Start 1, Contaminant 1, Concentration 1 and Event
// Profile 1 blank, or a date or Event Start 1 still showing its placeholder.
bool requiredEntriesMissing(const BatchEntries& e);

// The first filled contaminant row (1-based) without a concentration, or 0.
int rowWithoutConcentration(const BatchEntries& e);

// The whole days of a batch: the start date at 12:00 am and the end date at
// 11:59 pm, read as date-time values; empty when the text is not a date.
std::optional<QDateTime> startBound(const QString& startDate);
std::optional<QDateTime> endBound(const QString& endDate);

// The message for a text that does not read as a date.
QString notADateText(const QString& text);

// How many event runs the page's entries define: event starts x contaminants x
// profiles, each factor counting the filled entries wherever they stand; 0
// while a required entry is missing. The baseline run is not counted.
qint16 CountPlannedRuns(const BatchEntries& e);

// The complaints about a polling interval text, joined on one line; empty when
// the interval is acceptable.
QString PollingIntervalMessage(const QString& text);

} // namespace vestra
