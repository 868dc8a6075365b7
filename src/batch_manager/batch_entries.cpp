/*
 * Turns the Batch Manager page's raw entry texts into the answers that validation needs. These are
 * which texts are blank or still show a prompt, whether required fields are missing, which
 * contaminant row lacks a concentration, the day bounds of a batch, the planned run count and the
 * polling interval complaints. Every routine takes untrimmed texts and trims them itself.
 */
#include "batch_manager/batch_entries.h"

#include "foundation/text_format.h"

namespace vestra {

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool showsPlaceholder(const QString& text)
{
    // Both prompts begin with "mm", so a text that still starts with lower-case "mm" after
    // trimming counts as untouched; "MM/dd" would not.
    return text.trimmed().startsWith(QLatin1String("mm"), Qt::CaseSensitive);
}

bool requiredEntriesMissing(const BatchEntries& e)
{
    const QString* required[] = {&e.batchId,         &e.location,          &e.startDate,
                                 &e.endDate,         &e.configuration,     &e.eventStarts[0],
                                 &e.contaminants[0], &e.concentrations[0], &e.profiles[0]};
    for (const QString* text : required)
        if (isBlank(*text))
            return true;
    // Among the required fields only the two dates and Event Start 1 have prompts, so only they
    // get the placeholder test.
    return showsPlaceholder(e.startDate) || showsPlaceholder(e.endDate) || showsPlaceholder(e.eventStarts[0]);
}

int rowWithoutConcentration(const BatchEntries& e)
{
    // Example: if rows 1 and 3 name a contaminant but row 3 has no concentration, this returns 3.
    // A concentration without a contaminant is never reported.
    for (int row = 0; row < 10; ++row)
        if (!isBlank(e.contaminants[row]) && isBlank(e.concentrations[row]))
            return row + 1;
    return 0;
}

std::optional<QDateTime> startBound(const QString& startDate)
{
    // The appended time makes this bound the first minute of the day, and endBound takes the last
    // minute, so together they cover whole days.
    return parseMonthFirst(startDate + QStringLiteral(" 12:00 am"));
}

std::optional<QDateTime> endBound(const QString& endDate)
{
    return parseMonthFirst(endDate + QStringLiteral(" 11:59 pm"));
}

QString notADateText(const QString& text)
{
    return QStringLiteral("\"%1\" is not a valid date.").arg(text);
}

qint16 CountPlannedRuns(const BatchEntries& e)
{
    if (requiredEntriesMissing(e))
        return 0;
    // Each factor starts at 1 because requiredEntriesMissing has already confirmed the first entry
    // of each list, so the loops count only later entries. Example: 2 event starts, 3 contaminants
    // and 1 profile give 2 x 3 x 1 = 6. The largest product, 3 x 10 x 5 = 150, fits in qint16.
    qint16 starts = 1;
    // Later event starts that still show the prompt are not counted; contaminants and profiles
    // have no prompt to skip.
    for (int i = 1; i < 3; ++i)
        if (!isBlank(e.eventStarts[i]) && !showsPlaceholder(e.eventStarts[i]))
            ++starts;
    qint16 contaminants = 1;
    for (int i = 1; i < 10; ++i)
        if (!isBlank(e.contaminants[i]))
            ++contaminants;
    qint16 profiles = 1;
    for (int i = 1; i < 5; ++i)
        if (!isBlank(e.profiles[i]))
            ++profiles;
    return static_cast<qint16>(starts * contaminants * profiles);
}

QString PollingIntervalMessage(const QString& text)
{
    const QString t = text.trimmed();
    QString message;
    // For a number, each rule it breaks adds its own sentence with a leading space: "0.5" gives
    // only the whole-number sentence, and "-1.5" gives both. A non-number gets the integer
    // sentence instead. The length rule applies either way, so "12345" also gets the
    // five-character sentence.
    if (const auto value = toNumber(t)) {
        if (*value <= 0)
            message += QStringLiteral(" Polling Interval must be greater than 0");
        if (t.contains(QLatin1Char('.')))
            message += QStringLiteral(" Polling Interval must be a whole number");
    } else {
        message = QStringLiteral("Polling Interval must be a integer value greater than 0.");
    }
    if (t.size() > 4)
        message += QStringLiteral(" Polling Interval must be less than 5 characters");
    return message;
}

} // namespace vestra
