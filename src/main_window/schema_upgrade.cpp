#include "main_window/schema_upgrade.h"

#include "platform/dialect.h"
#include "platform/schema.h"

#include <vector>

namespace vestra {

namespace {

struct Change {
    enum Kind { Add, Modify } kind;
    QString table;
    ColumnDef column;
};

// When the count of tables carrying the guard column selects the changes.
enum class When { CountZero, CountOne };

struct Check {
    QString table;
    QString column;
    When when;
    std::vector<Change> changes;      // when the condition holds
    std::vector<Change> otherwise;    // when it does not
};

Change add(const char* table, const char* column, const char* type)
{
    return {Change::Add, table, {column, type}};
}

Change modify(const char* table, const char* column, const char* type)
{
    return {Change::Modify, table, {column, type}};
}

Check widen(const char* table, const char* column, const char* type)
{
    return {table, column, When::CountOne, {modify(table, column, type)}, {}};
}

// clang-format off
const std::vector<Check>& checks()
{
    static const std::vector<Check> c = {
        {"ANALYSIS_RESULTS_ARCHIVE", "RELATED_PARAMETER", When::CountZero,
         {add("ANALYSIS_RESULTS_ARCHIVE", "RELATED_PARAMETER", "VARCHAR(4000)")}, {}},
        // Added narrow first; the next load widens them.
        {"PARAMETER_TYPES", "MAXIMUM_VALUE", When::CountZero,
         {add("PARAMETER_TYPES", "MAXIMUM_VALUE", "NUMERIC(8,2)"),
          add("PARAMETER_TYPES", "MINIMUM_VALUE", "NUMERIC(5,2)")},
         {modify("PARAMETER_TYPES", "MAXIMUM_VALUE", "NUMERIC(10,2)"),
          modify("PARAMETER_TYPES", "MINIMUM_VALUE", "NUMERIC(7,2)")}},
        widen("ANALYSIS_BATCHES",               "POLLING_RATE",      "VARCHAR(4)"),
        widen("PATTERNS",                       "PATTERN_ID",        "VARCHAR(50)"),
        widen("ANALYSIS_RUNS",                  "PATTERN_ID",        "VARCHAR(50)"),
        widen("PARAMETER_TYPES",                "PARAMETER_TYPE_ID", "VARCHAR(100)"),
        widen("PARAMETERS",                     "PARAMETER_TYPE_ID", "VARCHAR(100)"),
        widen("ANALYSIS_BATCHES",               "LOCATION_ID",       "VARCHAR(50)"),
        widen("ANALYSIS_RESULTS",               "LOCATION_ID",       "VARCHAR(50)"),
        widen("ANALYSIS_RESULTS_ARCHIVE",       "LOCATION_ID",       "VARCHAR(50)"),
        widen("LOCATION_PARAMETERS",            "LOCATION_ID",       "VARCHAR(50)"),
        widen("LOCATIONS",                      "LOCATION_ID",       "VARCHAR(50)"),
        widen("PARAMETER_TYPE_RESULTS",         "LOCATION_ID",       "VARCHAR(50)"),
        widen("PARAMETER_TYPE_RESULTS_ARCHIVE", "LOCATION_ID",       "VARCHAR(50)"),
    };
    return c;
}
// clang-format on

// A column that already has the type is left alone (the statement would not
// change it). Otherwise the views over the tables are set aside for the change:
// PostgreSQL refuses to alter a column that a view reads.
bool modify(Database& db, const Change& change)
{
    const auto current = columnType(db, change.table, change.column.name);
    if (!current)
        return false;
    if (*current == change.column.type)
        return true;
    Transaction tx(db);
    return tx.isOpen() && dropViews(db) && modifyColumn(db, change.table, change.column) && ensureViews(db)
        && tx.commit();
}

bool apply(Database& db, const Change& change)
{
    return change.kind == Change::Add ? addColumn(db, change.table, change.column) : modify(db, change);
}

bool runChecks(Database& db)
{
    for (const Check& check : checks()) {
        // Counted over every table the login can see, as the dictionary would.
        const auto count = visibleColumnCount(db, check.table, check.column);
        if (!count)
            return false;
        const bool holds = check.when == When::CountZero ? *count == 0 : *count == 1;
        for (const Change& change : holds ? check.changes : check.otherwise)
            if (!apply(db, change))
                return false;
    }
    return true;
}

} // namespace

bool UpgradeSchema(Database& db, Dialogs& dialogs)
{
    if (!db.isOpen())
        return false;
    if (runChecks(db))
        return true;
    dialogs.message(kSchemaUpgradeFailedText, Buttons::Ok, Icon::Exclamation);
    return false;
}

} // namespace vestra
