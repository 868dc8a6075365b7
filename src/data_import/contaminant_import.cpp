/*
 * Imports contaminants from a CSV file of CONTAMINANT_ID, PARAMETER_TYPE_ID and REACTION_FACTOR.
 * Consecutive lines with the same id, compared case-insensitively, form a group written in one
 * transaction. The group is committed when the id changes, at the normal end, or after run
 * returns, and rowCount grows by the group's rows only when that commit succeeds. A contaminant
 * that fails a check either keeps or rolls back its written rows, and the rest of its lines are
 * passed over.
 */
#include "data_import/csv_import.h"
#include "data_import/library_importers.h"
#include "data_import/react_factor.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "main_window/main_menu.h"

#include <optional>

namespace vestra {

bool ImportContaminants(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    using Next = CsvImport::Next;
    CsvImport imp(ctx, host, QStringLiteral("Import Contaminant Data"), rowCount);

    // The rows of the contaminant being read, uncommitted until it is complete.
    std::optional<Transaction> group;
    QString groupId;
    int groupRows = 0;
    // A failed commit adds nothing to rowCount.
    const auto commitGroup = [&] {
        if (group && group->isOpen() && group->commit())
            rowCount += groupRows;
        group.reset();
        groupRows = 0;
    };
    const auto dropGroup = [&] {
        group.reset(); // rolls back
        groupRows = 0;
    };

    const auto perRecord = [&](CsvImport& r) -> Next {
        if (!r.header(1, QStringLiteral("CONTAMINANT_ID")))
            return Next::Stop;
        const QString id = r.cell(1);
        // Runs before the space check, so even a skipped line ends the previous group.
        if (id.compare(groupId, Qt::CaseInsensitive) != 0) {
            commitGroup();
            groupId = id;
        }
        if (id.contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Contaminant ID shall not contain space. Skipping record."));
            return Next::Record;
        }
        if (!r.header(2, QStringLiteral("PARAMETER_TYPE_ID")))
            return Next::Stop;
        const QString type = r.cell(2);

        // Passes over the rest of the contaminant; the record step then moves
        // to the next one. The end of the file ends the import normally.
        const auto reject = [&](bool removeWritten) {
            if (removeWritten)
                dropGroup();
            else
                commitGroup();
            const bool more = r.moveWhile(
                [&id](const CsvImport& next) { return next.cell(1).compare(id, Qt::CaseInsensitive) == 0; });
            return more ? Next::Record : Next::End;
        };

        if (type.isEmpty()) {
            r.info(QStringLiteral("Parameter Type ID is missing from import.  Contaminant will not be imported."));
            return reject(false);
        }
        if (!r.exists(QStringLiteral("SELECT PARAMETER_TYPE_ID FROM PARAMETER_TYPES WHERE UPPER(PARAMETER_TYPE_ID)=?"),
                      {type.toUpper()})) {
            r.info(QStringLiteral("Parameter Type: %1 does not exist for Contaminant: %2. Contaminant will not be imported.")
                       .arg(type, id));
            return reject(true);
        }
        if (!r.header(3, QStringLiteral("REACTION_FACTOR")))
            return Next::Stop;
        // A non-empty fourth cell means an unquoted comma split the factor; only this line is
        // skipped.
        if (r.columnCount() > 3 && !r.cell(4).isEmpty()) {
            ctx.dialogs.plain(QStringLiteral("Reaction factor contains comma. Skipping record."));
            return Next::Record;
        }
        const QString factor = r.cell(3);
        if (!VerifyReactFactor(ctx.dialogs, factor))
            return Next::Record;
        if (factor.contains(QLatin1Char(' '))) {
            ctx.dialogs.plain(QStringLiteral("Reaction factor %1 shall not contain space. Skipping record.").arg(factor));
            return Next::Record;
        }
        // For example, "(a+(b)" has 2 left and 1 right, so the right parenthesis is reported
        // missing.
        const int left = CountOccurrences(factor, QStringLiteral("("));
        const int right = CountOccurrences(factor, QStringLiteral(")"));
        if (left != right) {
            ctx.dialogs.info(right > left ? QStringLiteral("Missing a left parenthesis in the equation!")
                                          : QStringLiteral("Missing a right parenthesis in the equation!"),
                             QStringLiteral("Add Contaminant"));
            return reject(true);
        }
        // An existing id and type pair, in any case, is skipped without a message.
        if (r.exists(QStringLiteral("SELECT CONTAMINANT_ID FROM CONTAMINANTS "
                                    "WHERE UPPER(CONTAMINANT_ID)=? AND UPPER(PARAMETER_TYPE_ID)=?"),
                     {id.toUpper(), type.toUpper()}))
            return Next::Record;
        // The group's transaction is opened at its first insert; if it cannot open, the import
        // stops.
        if (!group) {
            group.emplace(r.db);
            if (!group->isOpen()) {
                r.failWrite(r.db.lastError().text);
                group.reset();
                return Next::Stop;
            }
        }
        if (!r.writeInTransaction(QStringLiteral("INSERT INTO CONTAMINANTS (CONTAMINANT_ID, PARAMETER_TYPE_ID, "
                                                 "REACTION_FACTOR) VALUES (?, ?, ?)"),
                                  {id.toUpper(), type.toUpper(), factor})) {
            // An insert failure rolls back the whole group and stops the import.
            dropGroup();
            return Next::Stop;
        }
        ++groupRows;
        return Next::Record;
    };

    // Called only on a normal end; the last group is committed before the id list is reloaded, so
    // the list includes it.
    const bool result = imp.run(path, {1, 2}, perRecord, [&] {
        commitGroup();
        if (MainMenu* menu = host.mainMenu())
            menu->LoadContaminantIDs();
    });
    // A cancel or an error after complete records keeps what was written.
    commitGroup();
    return result;
}

} // namespace vestra
