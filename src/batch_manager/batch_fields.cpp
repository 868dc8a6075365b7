/*
 * Runs the checks made when a Batch Manager field is left. Each check reads the entries and shows
 * an information box when it refuses a text, and most of them then empty the offending box in the
 * entries so that the caller can show it back. Texts compare without regard to case throughout.
 * The contaminant and concentration checks share one repeated-row test and refusal, so a repeated
 * pair is emptied whichever of its two boxes is left.
 */
#include "batch_manager/batch_fields.h"

#include "foundation/text_format.h"
#include "platform/dialogs.h"

namespace vestra {

namespace {

const QString kInvalidEntry = QStringLiteral("Invalid Entry");
const QString kDuplicateEntry = QStringLiteral("Duplicate Entry");
const QString kDuplicateRowText = QStringLiteral("Contaminant and Concentration combination already selected!");

bool sameText(const QString& a, const QString& b)
{
    // Case-blind comparison makes "cn" and "CN" equal, both for duplicate tests and for matching
    // list entries.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool inList(const QStringList& list, const QString& text)
{
    for (const QString& item : list)
        if (sameText(item, text))
            return true;
    return false;
}

// Whether row k repeats another row: the same trimmed contaminant and the same
// trimmed concentration, compared as texts.
bool repeatsAnotherRow(const BatchEntries& e, int k)
{
    // Both sides are trimmed, so " 5" and "5" match. Concentrations compare as texts, so "5" and
    // "5.0" do not.
    const QString contaminant = e.contaminants[k].trimmed();
    const QString concentration = e.concentrations[k].trimmed();
    for (int j = 0; j < 10; ++j) {
        if (j != k && sameText(e.contaminants[j].trimmed(), contaminant)
            && sameText(e.concentrations[j].trimmed(), concentration))
            return true;
    }
    return false;
}

FieldCheck refuseRepeatedRow(Dialogs& dialogs, BatchEntries& e, int row)
{
    dialogs.info(kDuplicateRowText, kDuplicateEntry);
    // Both boxes of the row are emptied, not only the one being left, so the pair can no longer
    // match another row.
    e.contaminants[row].clear();
    e.concentrations[row].clear();
    return FieldCheck::Stopped;
}

} // namespace

bool RefuseBlankInBatchID(Dialogs& dialogs, QString& batchId)
{
    // Only a space inside the trimmed text counts, so leading or trailing spaces pass. On refusal
    // the whole box is emptied rather than just the space removed.
    if (!batchId.trimmed().contains(QLatin1Char(' ')))
        return false;
    dialogs.plain(QStringLiteral("There is space in the Batch ID, Please remove the space"));
    batchId.clear();
    return true;
}

FieldCheck CheckBatchDate(Dialogs& dialogs, const QString& text, const QString& message)
{
    // An untouched box that still shows its prompt passes here; requiredEntriesMissing is what
    // treats that text as missing.
    if (sameText(text, kDatePrompt) || parseMonthFirst(text))
        return FieldCheck::Passed;
    dialogs.info(message, QStringLiteral("Invalid Date"));
    return FieldCheck::Stopped;
}

FieldCheck CheckEventStart(Dialogs& dialogs, const BatchEntries& e, int index)
{
    const QString& text = e.eventStarts[index];
    if (isBlank(text))
        return FieldCheck::Passed;
    // Several event starts that still show the prompt are not duplicates of one another. The
    // duplicate test runs before the date test. This check empties nothing, since it gets the
    // entries read-only.
    const bool prompt = sameText(text, kEventStartPrompt);
    for (int other = 0; other < 3; ++other) {
        if (other != index && !prompt && sameText(text, e.eventStarts[other])) {
            dialogs.info(QStringLiteral("Event Start Timestep already selected!"), kDuplicateEntry);
            return FieldCheck::Stopped;
        }
    }
    if (!prompt && !parseMonthFirst(text)) {
        dialogs.info(QStringLiteral("Event Start Timestep must be a valid date/time."), QStringLiteral("Invalid Date"));
        return FieldCheck::Stopped;
    }
    return FieldCheck::Passed;
}

FieldCheck CheckEventProfile(Dialogs& dialogs, BatchEntries& e, int index, const QStringList& list)
{
    QString& text = e.profiles[index];
    if (isBlank(text))
        return FieldCheck::Passed;
    for (int other = 0; other < 5; ++other) {
        if (other != index && sameText(text, e.profiles[other])) {
            dialogs.info(QStringLiteral("Pattern ID already selected!"), kDuplicateEntry);
            text.clear();
            return FieldCheck::Stopped;
        }
    }
    if (inList(list, text))
        return FieldCheck::Passed;
    dialogs.info(QStringLiteral("Invalid Pattern ID!"), kInvalidEntry);
    text.clear();
    return FieldCheck::Stopped;
}

FieldCheck CheckConcentration(Dialogs& dialogs, BatchEntries& e, int row)
{
    // A row with both boxes blank returns Stopped, so leaving an empty row shows nothing and the
    // run count stays as it is.
    if (isBlank(e.contaminants[row]) && isBlank(e.concentrations[row]))
        return FieldCheck::Stopped;
    const QString concentration = e.concentrations[row].trimmed();
    // An empty concentration beside a filled contaminant counts as 0 and passes here;
    // rowWithoutConcentration is what reports it.
    const auto value = concentration.isEmpty() ? std::optional<double>(0.0) : toNumber(concentration);
    // The event simulation multiplies by this value: a text that is no number
    // is refused here rather than when the run executes.
    if (!value || *value < 0) {
        dialogs.info(value ? QStringLiteral("Concentration must be greater than or equal to zero!")
                           : QStringLiteral("Concentration must be a number!"),
                     kInvalidEntry);
        e.concentrations[row].clear();
        return FieldCheck::Stopped;
    }
    if (repeatsAnotherRow(e, row))
        return refuseRepeatedRow(dialogs, e, row);
    return FieldCheck::Passed;
}

FieldCheck CheckContaminant(Dialogs& dialogs, BatchEntries& e, int row, const QStringList& list)
{
    if (isBlank(e.contaminants[row]))
        return FieldCheck::Passed;
    // The repeat test runs before the list test, so a repeated pair is refused as a duplicate even
    // when its contaminant is also not in the list.
    if (repeatsAnotherRow(e, row))
        return refuseRepeatedRow(dialogs, e, row);
    if (inList(list, e.contaminants[row]))
        return FieldCheck::Passed;
    dialogs.info(QStringLiteral("Invalid Contaminant ID!"), kInvalidEntry);
    e.contaminants[row].clear();
    return FieldCheck::Stopped;
}

} // namespace vestra
