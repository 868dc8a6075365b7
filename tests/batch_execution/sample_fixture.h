#pragma once

// A small library for the posting, event simulation and screening tests: one
// location L1 with parameters P1 and P2 of the type T1 (limits 0 and 100), a
// parameter P3 of the type T2 without limits at location L2, and the batch B1
// on L1. Readings and samples are added by the tests.

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QLabel>
#include <QTest>

namespace vestra::test {

struct SampleFixture {
    SampleFixture() : dir(tempDir()), ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini"))))
    {
        ctx.programFolder = dir->path();
        ctx.systemStatus = &status;
    }

    bool open(Engine engine)
    {
        if (!openFixture(db, engine, *dir))
            return false;
        ctx.sharedConnection = &db;
        const QStringList seed = {
            "INSERT INTO LOCATIONS VALUES ('L1', 'North Plant', 1)",
            "INSERT INTO LOCATIONS VALUES ('L2', 'South Plant', 2)",
            "INSERT INTO PARAMETER_TYPES VALUES ('T1', 'Type One', 0, 100)",
            "INSERT INTO PARAMETER_TYPES VALUES ('T2', 'Type Two', NULL, NULL)",
            "INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID) VALUES ('P1', 'One', 'T1')",
            "INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID) VALUES ('P2', 'Two', 'T1')",
            "INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID) VALUES ('P3', 'Three', 'T2')",
            "INSERT INTO LOCATION_PARAMETERS VALUES ('L1', 'P1')",
            "INSERT INTO LOCATION_PARAMETERS VALUES ('L1', 'P2')",
            "INSERT INTO LOCATION_PARAMETERS VALUES ('L2', 'P3')",
            "INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID, CONFIGURATION_ID, POLLING_RATE) "
            "VALUES ('B1', 'L1', 'Setpoint Algorithm', '2')",
        };
        for (const QString& sql : seed)
            if (!db.exec(sql))
                return false;
        return true;
    }

    // A stored reading; an empty value or status is stored as Null.
    bool reading(const QString& parameter, const QDateTime& time, const QString& value,
                 const QString& quality = QStringLiteral("Normal"), const QString& status = QStringLiteral("0"))
    {
        return db.exec(QStringLiteral("INSERT INTO BASELINE_DATA VALUES (?, ?, ?, ?, ?)"),
                       {parameter, time, value, quality, status});
    }

    // A posted sample, as a posting leaves it.
    bool sample(const QString& parameter, const QDateTime& time, const QString& value,
                const QString& status = QStringLiteral("0"))
    {
        return db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, "
                                      "SAMPLE_QUALITY, EVENT_STATUS) VALUES (?, ?, ?, 'Normal', ?)"),
                       {parameter, time, value, status});
    }

    // The rows of a sample table in time and parameter order, as
    // "hh:mm ap|parameter|value|quality|status" (a Null as the empty text).
    QStringList rows(const QString& table = QStringLiteral("ANALYSIS_SAMPLES"))
    {
        Query q(db);
        QStringList out;
        if (!q.exec(QStringLiteral("SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS FROM ")
                    + table + QStringLiteral(" ORDER BY TIME_STEP, PARAMETER_ID")))
            return {QStringLiteral("<query failed: ") + db.lastError().text + QStringLiteral(">")};
        while (q.next())
            out << QStringList{q.dateTime(0).toString(QStringLiteral("hh:mm ap")), q.text(1), q.text(2), q.text(3),
                               q.text(4)}
                       .join(QLatin1Char('|'));
        return out;
    }

    QString batchLog()
    {
        QFile f(ctx.programFolder + QStringLiteral("/Batch-B1.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    std::unique_ptr<QTemporaryDir> dir;
    Database db;
    RecordingDialogs dialogs;
    AppContext ctx;
    QLabel status;
};

// 03/07/2010 at a time of day.
inline QDateTime day7(int hour, int minute)
{
    return wallClockTime(QDate(2010, 3, 7), QTime(hour, minute));
}

} // namespace vestra::test

#define OPEN_SAMPLE_FIXTURE(f, engine)                                                                                 \
    VESTRA_REQUIRE_ENGINE(engine);                                                                                     \
    vestra::test::SampleFixture f;                                                                                     \
    QVERIFY2(f.open(engine), qPrintable(f.db.lastError().text))
