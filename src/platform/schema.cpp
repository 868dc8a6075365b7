#include "platform/schema.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace vestra {

namespace {

// Column types are written in a portable form and rendered per engine:
// VARCHAR(n), NUMERIC(p,s), SMALLINT, INTEGER, DOUBLE, TIMESTAMP, IDENTITY.
struct Column {
    const char* name;
    const char* type;
    bool notNull = false;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<const char*> constraints;
};

// clang-format off
const std::vector<Table>& tables()
{
    static const std::vector<Table> t = {
        {"LOCATIONS", {
            {"LOCATION_ID", "VARCHAR(50)", true},
            {"LOCATION_NAME", "VARCHAR(100)"},
            {"LOCATION_DISPLAY_ORDER", "SMALLINT"}},
         {"PRIMARY KEY (LOCATION_ID)"}},
        {"PARAMETER_TYPES", {
            {"PARAMETER_TYPE_ID", "VARCHAR(100)", true},
            {"PARAMETER_TYPE_NAME", "VARCHAR(100)"},
            {"MINIMUM_VALUE", "NUMERIC(7,2)"},
            {"MAXIMUM_VALUE", "NUMERIC(10,2)"}},
         {"PRIMARY KEY (PARAMETER_TYPE_ID)", "UNIQUE (PARAMETER_TYPE_NAME)"}},
        {"PARAMETERS", {
            {"PARAMETER_ID", "VARCHAR(50)", true},
            {"PARAMETER_NAME", "VARCHAR(50)"},
            {"PARAMETER_TYPE_ID", "VARCHAR(100)"},
            {"SETPOINT_LO", "NUMERIC(12,2)"},
            {"SETPOINT_HI", "NUMERIC(12,2)"}},
         {"PRIMARY KEY (PARAMETER_ID)", "UNIQUE (PARAMETER_NAME)"}},
        {"LOCATION_PARAMETERS", {
            {"LOCATION_ID", "VARCHAR(50)", true},
            {"PARAMETER_ID", "VARCHAR(50)", true}},
         {"PRIMARY KEY (LOCATION_ID, PARAMETER_ID)",
          "FOREIGN KEY (LOCATION_ID) REFERENCES LOCATIONS (LOCATION_ID)",
          "FOREIGN KEY (PARAMETER_ID) REFERENCES PARAMETERS (PARAMETER_ID)"}},
        {"CONTAMINANTS", {
            {"CONTAMINANT_ID", "VARCHAR(50)", true},
            {"PARAMETER_TYPE_ID", "VARCHAR(100)", true},
            {"REACTION_FACTOR", "VARCHAR(100)"}},
         {"PRIMARY KEY (CONTAMINANT_ID, PARAMETER_TYPE_ID)"}},
        {"PATTERNS", {
            {"PATTERN_ID", "VARCHAR(50)", true},
            {"STEPS", "VARCHAR(20)", true},
            {"PERCENT_PEAK_CONCENTRATION", "VARCHAR(20)"}},
         {"PRIMARY KEY (PATTERN_ID, STEPS)"}},
        {"APPLICATIONS", {
            {"APPLICATION_ID", "VARCHAR(50)", true},
            {"APPLICATION_NAME", "VARCHAR(100)"}},
         {"PRIMARY KEY (APPLICATION_ID)"}},
        {"APPLICATION_PROPERTIES", {
            {"APPLICATION_ID", "VARCHAR(50)", true},
            {"PROPERTY_NAME", "VARCHAR(100)", true},
            {"PROPERTY_VALUE", "VARCHAR(1000)"}},
         {"PRIMARY KEY (APPLICATION_ID, PROPERTY_NAME)",
          "FOREIGN KEY (APPLICATION_ID) REFERENCES APPLICATIONS (APPLICATION_ID)"}},
        {"ANALYSIS_VARIABLES", {
            {"APPLICATION_ID", "VARCHAR(50)", true},
            {"VARIABLE_NAME", "VARCHAR(100)", true},
            {"VARIABLE_DEFAULT_VALUE", "VARCHAR(1000)"},
            {"VARIABLE_ACCEPTED_VALUE", "VARCHAR(1000)"},
            {"VARIABLE_DESCRIPTION", "VARCHAR(1000)"}},
         {"PRIMARY KEY (APPLICATION_ID, VARIABLE_NAME)",
          "FOREIGN KEY (APPLICATION_ID) REFERENCES APPLICATIONS (APPLICATION_ID)"}},
        {"APPLICATION_VARIABLES", {
            {"CONFIGURATION_ID", "VARCHAR(50)", true},
            {"APPLICATION_ID", "VARCHAR(50)", true},
            {"VARIABLE_NAME", "VARCHAR(100)", true},
            {"VARIABLE_VALUE", "VARCHAR(1000)"}},
         {"PRIMARY KEY (CONFIGURATION_ID, APPLICATION_ID, VARIABLE_NAME)",
          "FOREIGN KEY (APPLICATION_ID) REFERENCES APPLICATIONS (APPLICATION_ID)"}},
        {"ANALYSIS_BATCHES", {
            {"BATCH_ID", "VARCHAR(50)", true},
            {"LOCATION_ID", "VARCHAR(50)"},
            {"CONFIGURATION_ID", "VARCHAR(50)"},
            {"START_DATE", "TIMESTAMP"},
            {"END_DATE", "TIMESTAMP"},
            {"POLLING_RATE", "VARCHAR(4)"}},
         {"PRIMARY KEY (BATCH_ID)"}},
        {"ANALYSIS_RUNS", {
            {"BATCH_ID", "VARCHAR(50)", true},
            {"RUN_ID", "VARCHAR(20)", true},
            {"RUN_DESCRIPTION", "VARCHAR(500)"},
            {"EVENT_START_TIME_STEP", "TIMESTAMP"},
            {"CONTAMINANT_ID", "VARCHAR(50)"},
            {"CONTAMINANT_CONCENTRATION", "VARCHAR(50)"},
            {"PATTERN_ID", "VARCHAR(50)"},
            {"PEAK_EXTENSION", "VARCHAR(50)"}},
         {"PRIMARY KEY (RUN_ID)", "UNIQUE (RUN_DESCRIPTION)",
          "FOREIGN KEY (BATCH_ID) REFERENCES ANALYSIS_BATCHES (BATCH_ID)"}},
        {"BASELINE_DATA", {
            {"PARAMETER_ID", "VARCHAR(50)", true},
            {"TIME_STEP", "TIMESTAMP", true},
            {"SAMPLE_VALUE", "VARCHAR(200)"},
            {"SAMPLE_QUALITY", "VARCHAR(200)"},
            {"EVENT_STATUS", "VARCHAR(50)"}},
         {"PRIMARY KEY (PARAMETER_ID, TIME_STEP)"}},
        {"ANALYSIS_SAMPLES", {
            {"TIME_STEP", "TIMESTAMP"},
            {"PARAMETER_ID", "VARCHAR(50)"},
            {"SAMPLE_VALUE", "VARCHAR(200)"},
            {"SAMPLE_QUALITY", "VARCHAR(200)"},
            {"EVENT_STATUS", "VARCHAR(50)"}},
         {}},
        {"ANALYSIS_SAMPLE_BASE", {
            {"TIME_STEP", "TIMESTAMP"},
            {"PARAMETER_ID", "VARCHAR(50)"},
            {"SAMPLE_VALUE", "VARCHAR(200)"},
            {"SAMPLE_QUALITY", "VARCHAR(200)"},
            {"EVENT_STATUS", "VARCHAR(50)"},
            {"ID", "INTEGER"}},
         {}},
        {"ANALYSIS_RESULTS", {
            {"APPLICATION_ID", "VARCHAR(50)", true},
            {"LOCATION_ID", "VARCHAR(50)", true},
            {"TIME_STEP", "TIMESTAMP", true},
            {"ANALYSIS_COMMENTS", "VARCHAR(1000)"},
            {"DETECTION_INDICATOR", "VARCHAR(50)"},
            {"DETECTION_PROBABILITY", "DOUBLE"}},
         {"PRIMARY KEY (APPLICATION_ID, LOCATION_ID, TIME_STEP)",
          "FOREIGN KEY (APPLICATION_ID) REFERENCES APPLICATIONS (APPLICATION_ID)"}},
        // The column order of this table is part of the contract with EDS tools.
        {"PARAMETER_TYPE_RESULTS", {
            {"APPLICATION_ID", "VARCHAR(50)"},
            {"LOCATION_ID", "VARCHAR(50)"},
            {"TIME_STEP", "TIMESTAMP"},
            {"PARAMETER_TYPE_ID", "VARCHAR(100)"}},
         {"CONSTRAINT FK_ALT_PTR FOREIGN KEY (APPLICATION_ID, LOCATION_ID, TIME_STEP) "
          "REFERENCES ANALYSIS_RESULTS (APPLICATION_ID, LOCATION_ID, TIME_STEP)"}},
        {"ANALYSIS_RESULTS_ARCHIVE", {
            {"BATCH_ID", "VARCHAR(50)", true},
            {"RUN_ID", "VARCHAR(20)", true},
            {"APPLICATION_ID", "VARCHAR(50)"},
            {"LOCATION_ID", "VARCHAR(50)"},
            {"TIME_STEP", "TIMESTAMP"},
            {"ANALYSIS_COMMENTS", "VARCHAR(1000)"},
            {"DETECTION_INDICATOR", "VARCHAR(50)"},
            {"DETECTION_PROBABILITY", "DOUBLE"},
            {"RUN_DATE", "TIMESTAMP"},
            {"EVENT_STATUS", "VARCHAR(50)"},
            {"RELATED_PARAMETER", "VARCHAR(4000)"}},
         {}},
        {"PARAMETER_TYPE_RESULTS_ARCHIVE", {
            {"BATCH_ID", "VARCHAR(50)"},
            {"RUN_ID", "VARCHAR(20)"},
            {"APPLICATION_ID", "VARCHAR(50)"},
            {"LOCATION_ID", "VARCHAR(50)"},
            {"TIME_STEP", "TIMESTAMP"},
            {"PARAMETER_TYPE_ID", "VARCHAR(100)"}},
         {}},
        {"MESSAGES", {
            {"MESSAGE_ID", "IDENTITY", true},
            {"RECIPIENT", "VARCHAR(100)", true},
            {"SENDER", "VARCHAR(100)", true},
            {"MESSAGE", "VARCHAR(100)", true},
            {"ARGUMENT", "VARCHAR(1000)"},
            {"MESSAGE_DATE", "TIMESTAMP", true}},
         {}},
    };
    return t;
}

struct Index {
    const char* name;
    const char* table;
    const char* columns;
};

const std::vector<Index>& indexes()
{
    static const std::vector<Index> i = {
        {"IX_SAMPLES_TIME_PARAM", "ANALYSIS_SAMPLES", "TIME_STEP, PARAMETER_ID"},
        {"IX_SAMPLES_PARAM_TIME", "ANALYSIS_SAMPLES", "PARAMETER_ID, TIME_STEP"},
        {"IX_ARCHIVE_RUN_TIME", "ANALYSIS_RESULTS_ARCHIVE", "RUN_ID, TIME_STEP"},
        {"IX_ARCHIVE_BATCH", "ANALYSIS_RESULTS_ARCHIVE", "BATCH_ID"},
        {"IX_ARCHIVE_LOCATION", "ANALYSIS_RESULTS_ARCHIVE", "LOCATION_ID"},
        {"IX_RUNS_BATCH", "ANALYSIS_RUNS", "BATCH_ID"},
        {"IX_LOCPARAM_PARAM", "LOCATION_PARAMETERS", "PARAMETER_ID"},
        {"IX_MESSAGES_RECIPIENT", "MESSAGES", "RECIPIENT, MESSAGE_ID"},
        {"IX_BASELINE_TIME_PARAM", "BASELINE_DATA", "TIME_STEP, PARAMETER_ID"},
    };
    return i;
}
// clang-format on

// The samples as an EDS tool sees them: no EVENT_STATUS, the truth of the
// simulation must not reach a detector.
const char* kSamplesView =
    "CREATE VIEW ANALYSIS_SAMPLES_EDS AS "
    "SELECT S.TIME_STEP, LP.LOCATION_ID, S.PARAMETER_ID, P.PARAMETER_TYPE_ID, S.SAMPLE_VALUE, S.SAMPLE_QUALITY "
    "FROM ANALYSIS_SAMPLES S "
    "JOIN LOCATION_PARAMETERS LP ON LP.PARAMETER_ID = S.PARAMETER_ID "
    "JOIN PARAMETERS P ON P.PARAMETER_ID = S.PARAMETER_ID";

QString renderType(const QString& type, Engine engine)
{
    if (type == QLatin1String("DOUBLE"))
        return QStringLiteral("DOUBLE PRECISION");
    if (type == QLatin1String("TIMESTAMP"))
        return engine == Engine::PostgreSQL ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("TIMESTAMP");
    if (type.startsWith(QLatin1String("VARCHAR")) && engine == Engine::PostgreSQL)
        return type + QStringLiteral(" COLLATE \"C\"");
    return type;
}

// SQLite does not enforce declared widths; these checks do, under names the
// error mapping recognises as "value too large".
QString widthCheck(const Column& c, const QString& table)
{
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\((\\d+)\\)$"));
    static const QRegularExpression numeric(QStringLiteral("^NUMERIC\\((\\d+),(\\d+)\\)$"));
    const QString type = QString::fromLatin1(c.type);
    const QString name = QString::fromLatin1(c.name);
    const QString constraint = QStringLiteral("CONSTRAINT fits_%1_%2 ").arg(table, name);
    if (const auto m = varchar.match(type); m.hasMatch())
        return constraint + QStringLiteral("CHECK (length(%1) <= %2)").arg(name, m.captured(1));
    if (const auto m = numeric.match(type); m.hasMatch()) {
        const int digits = m.captured(1).toInt() - m.captured(2).toInt();
        return constraint + QStringLiteral("CHECK (abs(%1) < 1e%2)").arg(name).arg(digits);
    }
    if (type == QLatin1String("SMALLINT"))
        return constraint + QStringLiteral("CHECK (%1 BETWEEN -32768 AND 32767)").arg(name);
    return {};
}

QString createTableSql(const Table& t, Engine engine)
{
    const QString table = QString::fromLatin1(t.name);
    QStringList parts;
    for (const Column& c : t.columns) {
        const QString name = QString::fromLatin1(c.name);
        if (QLatin1String(c.type) == QLatin1String("IDENTITY")) {
            parts << (engine == Engine::SQLite ? name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                                               : name + QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
            continue;
        }
        QString col = name + QLatin1Char(' ') + renderType(QString::fromLatin1(c.type), engine);
        if (c.notNull)
            col += QStringLiteral(" NOT NULL");
        parts << col;
    }
    if (engine == Engine::SQLite)
        for (const Column& c : t.columns)
            if (const QString check = widthCheck(c, table); !check.isEmpty())
                parts << check;
    for (const char* constraint : t.constraints)
        parts << QString::fromLatin1(constraint);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(table, parts.join(QStringLiteral(",\n  ")));
}

bool viewExists(Database& db, const QString& view)
{
    Query q(db);
    if (db.engine() == Engine::SQLite) {
        q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'view' AND upper(name) = upper(?)"), {view});
    } else {
        q.exec(QStringLiteral("SELECT 1 FROM information_schema.views WHERE upper(table_name) = upper(?) "
                              "AND table_schema = current_schema()"),
               {view});
    }
    return q.next();
}

} // namespace

bool tableExists(Database& db, const QString& table)
{
    Query q(db);
    if (db.engine() == Engine::SQLite) {
        q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = upper(?)"), {table});
    } else {
        q.exec(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE upper(table_name) = upper(?) "
                              "AND table_schema = current_schema()"),
               {table});
    }
    return q.next();
}

bool columnExists(Database& db, const QString& table, const QString& column)
{
    Query q(db);
    if (db.engine() == Engine::SQLite) {
        q.exec(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE upper(name) = upper(?)"),
               {table.toLower(), column});
        if (q.next())
            return true;
        q.exec(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE upper(name) = upper(?)"), {table, column});
    } else {
        q.exec(QStringLiteral("SELECT 1 FROM information_schema.columns WHERE upper(table_name) = upper(?) "
                              "AND upper(column_name) = upper(?) AND table_schema = current_schema()"),
               {table, column});
    }
    return q.next();
}

bool ensureSchema(Database& db)
{
    Transaction tx(db);
    if (!tx.isOpen())
        return false;
    for (const Table& t : tables()) {
        if (tableExists(db, QString::fromLatin1(t.name)))
            continue;
        if (!db.exec(createTableSql(t, db.engine())))
            return false;
    }
    for (const Index& i : indexes()) {
        const QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                .arg(QString::fromLatin1(i.name), QString::fromLatin1(i.table),
                                     QString::fromLatin1(i.columns));
        if (!db.exec(sql))
            return false;
    }
    if (!viewExists(db, QStringLiteral("ANALYSIS_SAMPLES_EDS")) && !db.exec(QString::fromLatin1(kSamplesView)))
        return false;
    if (!tableExists(db, QStringLiteral("SCHEMA_VERSION"))
        && !db.exec(QStringLiteral("CREATE TABLE SCHEMA_VERSION (VERSION INTEGER NOT NULL)")))
        return false;
    {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT VERSION FROM SCHEMA_VERSION")))
            return false;
        if (!q.next()) {
            if (!db.exec(QStringLiteral("INSERT INTO SCHEMA_VERSION (VERSION) VALUES (?)"), {kSchemaVersion}))
                return false;
        }
    }
    {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT 1 FROM APPLICATIONS WHERE APPLICATION_ID = ?"), {QStringLiteral("VESTRA")}))
            return false;
        if (!q.next()
            && !db.exec(QStringLiteral("INSERT INTO APPLICATIONS (APPLICATION_ID, APPLICATION_NAME) VALUES (?, ?)"),
                        {QStringLiteral("VESTRA"), QStringLiteral("VESTRA")}))
            return false;
    }
    return tx.commit();
}

} // namespace vestra
