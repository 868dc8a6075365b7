#pragma once

#include "foundation/app_context.h"
#include "performance_analysis/report_progress.h"
#include "platform/recording_dialogs.h"
#include "platform/settings_store.h"
#include "support/fixtures.h"

#include <QFile>

namespace vestra::test {

// One archived time step: its alert level, event status ("_" for none), EDS
// indicator and related parameters.
struct Step {
    Step(double level = 0, const QString& status = {}) : level(level), status(status) {}
    double level;
    QString status;
    QString indicator;
    QString related;
};

// Steps written as words: "A" alerting (level 0.9) or "N" not (0.1), then the
// status: "A0 N1 A-1 N_" ("_": no status).
inline QList<Step> steps(const QString& words)
{
    QList<Step> list;
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString status = word.mid(1);
        list << Step{word.startsWith(QLatin1Char('A')) ? 0.9 : 0.1, status == QLatin1String("_") ? QString() : status};
    }
    return list;
}

// A schema-filled database with location L1, the context a report runs in and
// the path of its file.
struct ReportFixture {
    ReportFixture() : dir(tempDir()), ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini"))))
    {
        path = dir->filePath(QStringLiteral("report.csv"));
    }

    bool open(Engine engine)
    {
        if (!openFixture(db, engine, *dir))
            return false;
        ctx.sharedConnection = &db;
        return db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES ('L1', 'North')"));
    }

    bool batch(const QString& id, const QString& pollingRate)
    {
        return db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID, POLLING_RATE) "
                                      "VALUES (?, 'L1', ?)"),
                       {id, pollingRate});
    }

    bool run(const QString& batchId, const QString& runId, const QDateTime& eventStart = {},
             const QString& pattern = {}, const QString& contaminant = {})
    {
        const QString description = eventStart.isValid() ? runId + QStringLiteral("-event") : runId + QStringLiteral("-Baseline");
        return db.exec(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION, "
                                      "EVENT_START_TIME_STEP, PATTERN_ID, CONTAMINANT_ID) VALUES (?, ?, ?, ?, ?, ?)"),
                       {batchId, runId, description, eventStart, pattern, contaminant});
    }

    bool pattern(const QString& id, int count)
    {
        bool ok = true;
        for (int i = 1; ok && i <= count; ++i)
            ok = db.exec(QStringLiteral("INSERT INTO PATTERNS VALUES (?, ?, '1')"), {id, QString::number(i)});
        return ok;
    }

    // The run's archived results from `first`, one step every `minutes`.
    bool archive(const QString& batchId, const QString& runId, const QDateTime& first, int minutes,
                 const QList<Step>& list)
    {
        Transaction tx(db);
        bool ok = tx.isOpen();
        for (int i = 0; ok && i < list.size(); ++i) {
            const Step& s = list[i];
            ok = db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID, TIME_STEP, "
                                        "DETECTION_INDICATOR, DETECTION_PROBABILITY, EVENT_STATUS, RELATED_PARAMETER) "
                                        "VALUES (?, ?, 'L1', ?, ?, ?, ?, ?)"),
                         {batchId, runId, first.addSecs(qint64(i) * minutes * 60), s.indicator, s.level, s.status,
                          s.related});
        }
        return ok && tx.commit();
    }

    // The file's lines; empty when any line lacks its CR LF.
    QStringList lines() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromLatin1(file.readAll());
        if (!text.endsWith(QLatin1String("\r\n")) || text.count(QLatin1Char('\n')) != text.count(QLatin1String("\r\n")))
            return {};
        QStringList list = text.split(QStringLiteral("\r\n"));
        list.removeLast();
        return list;
    }

    // The line of the file that holds the row with this label.
    QString row(const QString& label) const
    {
        for (const QString& line : lines())
            if (line == label || line.startsWith(label + QLatin1Char(',')))
                return line;
        return QStringLiteral("<missing>");
    }

    // Writes a file where the report goes, to see whether a report replaced it.
    bool putOldFile()
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("old\r\n") == 5;
    }
    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    std::unique_ptr<QTemporaryDir> dir;
    Database db;
    RecordingDialogs dialogs;
    AppContext ctx;
    MemoryProgress progress;
    QString path;
};

} // namespace vestra::test

#define OPEN_REPORT_FIXTURE(fx, engine)                                                                                \
    VESTRA_REQUIRE_ENGINE(engine);                                                                                     \
    vestra::test::ReportFixture fx;                                                                                    \
    QVERIFY2(fx.open(engine), qPrintable(fx.db.lastError().text))
