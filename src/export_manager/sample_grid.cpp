/*
 * Exports BASELINE_DATA as a grid CSV from three queries in turn: distinct parameters give the
 * header columns, distinct time steps give the line count and the first label, and all samples,
 * ordered by time and parameter, fill the lines. Each line takes the next group of sample rows
 * sharing a minute-formatted time text, while its label comes from a clock started at the first
 * time step and advanced by the interval, not from the rows. Every failure goes through `fail`,
 * which shows the text and returns false.
 */
#include "export_manager/sample_grid.h"

#include "export_manager/export_file.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/event_yield.h"
#include "platform/mouse_pointer.h"

#include <QLabel>
#include <QMap>
#include <vector>

namespace vestra {

namespace {

struct GridSample {
    QString timeStep; // to the minute
    QString parameterId;
    QString value;
};

} // namespace

bool ExportSamples(AppContext& ctx, const QString& path, const QString& interval)
{
    const QString title = QStringLiteral("ExportSamples");
    const PointerKeeper busy;
    ExportFile file;
    const auto fail = [&](const QString& text) {
        ctx.dialogs.info(text, title);
        return false;
    };
    if (!file.open(path))
        return fail(file.errorString());
    if (!ctx.hasConnection())
        return fail(kConnectionClosedText);
    Database& db = ctx.db();

    Query parameters(db);
    if (!parameters.exec(QStringLiteral("SELECT DISTINCT PARAMETER_ID FROM BASELINE_DATA ORDER BY PARAMETER_ID")))
        return fail(db.lastError().text);
    QMap<QString, int> columns;
    QString header = QStringLiteral("TIME_STEP");
    while (parameters.next()) {
        // Each parameter's index is the map size before its insert, so columns follow the query's
        // parameter order.
        columns.insert(parameters.text(0), int(columns.size()));
        header += QLatin1Char(',') + csvField(parameters.text(0));
    }
    if (parameters.failed())
        return fail(db.lastError().text);
    if (!file.writeLine(header))
        return fail(file.errorString());

    Query steps(db);
    if (!steps.exec(QStringLiteral("SELECT DISTINCT TIME_STEP FROM BASELINE_DATA ORDER BY TIME_STEP")))
        return fail(db.lastError().text);
    QString firstLabel;
    int lineCount = 0;
    // Only the first time step is formatted, in upper case; the others are only counted.
    while (steps.next())
        if (lineCount++ == 0)
            firstLabel = formatDate(steps.dateTime(0), DateMask::DateTimeAmPm).toUpper();
    if (steps.failed())
        return fail(db.lastError().text);
    // Lets the window handle pending events between the long reads.
    yieldEvents();

    Query samples(db);
    if (!samples.exec(QStringLiteral("SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE FROM BASELINE_DATA "
                                     "ORDER BY TIME_STEP, PARAMETER_ID")))
        return fail(db.lastError().text);
    std::vector<GridSample> rows;
    while (samples.next())
        rows.push_back({formatDate(samples.dateTime(0), DateMask::DateTimeAmPm), samples.text(1), samples.text(2)});
    if (samples.failed())
        return fail(db.lastError().text);
    // The header is already written and kept, yet the call still reports "No Sample Data!" and
    // returns false.
    if (rows.empty()) {
        // Without samples the grid is its header alone.
        if (!file.commit())
            return fail(file.errorString());
        return fail(QStringLiteral("No Sample Data!"));
    }

    QString label = firstLabel;
    std::optional<qint16> minutes;
    size_t next = 0;
    // One line per distinct time step; steps in one minute share a group text, so e.g. 10:00:00
    // and 10:00:30 count as two lines but form one group, and the last line then finds no rows and
    // fails.
    for (int line = 0; line < lineCount; ++line) {
        if (next >= rows.size())
            return fail(QStringLiteral("No sample rows are left for the line labelled %1.").arg(label));
        QStringList values(columns.size());
        const QString group = rows[next].timeStep;
        for (; next < rows.size() && rows[next].timeStep == group; ++next) {
            const int column = columns.value(rows[next].parameterId, -1);
            // Parameters outside the header are skipped; a null value is stored as an empty
            // non-null text so a later row cannot replace it.
            if (column >= 0 && values[column].isNull())
                values[column] = rows[next].value.isNull() ? QStringLiteral("") : rows[next].value;
        }
        QString text = label;
        for (const QString& v : values)
            text += QLatin1Char(',') + csvField(v);
        if (ctx.systemStatus)
            ctx.systemStatus->setText(label);
        yieldEvents();
        // The interval is parsed once, on the first line, and kept after that.
        if (!minutes)
            minutes = toInt16(interval);
        const auto current = parseMonthFirst(label);
        if (!minutes || !current)
            return fail(QStringLiteral("The interval must be a whole number of minutes: \"%1\".").arg(interval));
        // The line's text keeps the old label; e.g. interval "15" moves a 10:00 label to 10:15.
        label = formatDate(current->addSecs(qint64(*minutes) * 60), DateMask::DateTimeAmPm);
        if (!file.writeLine(text))
            return fail(file.errorString());
        yieldEvents();
    }
    if (!file.commit())
        return fail(file.errorString());
    // Success ends with a plain "DONE" box.
    ctx.dialogs.plain(QStringLiteral("DONE"));
    return true;
}

} // namespace vestra
