#pragma once

#include "export_component/component_fixture.h"

#include <QFile>

namespace vestra::test {

// Location L9 with parameters CL (1.5) and PH (7.2) read hourly from
// 03/07/2010 12:00 am to 03/09/2010 11:00 pm, PH missing at 03:00 am of the
// first day and labelled '1' by the user at 02:00 am of the first day; batch
// B9 (03/07/2010 to 03/08/2010 11:59 pm, posted as stored) with the baseline
// run 9 and the event runs 10 (03/08 06:00 am) and 11 (03/09 06:00 am), both
// CN at 5 with PAT1 (0.5, 1, 0.5 of the peak; CL reacts by 0.1*X).
inline bool seedDatasetBatch(Database& db, const QString& pollingRate = {})
{
    const auto run = [&](const QString& sql, const QVariantList& values = {}) { return db.exec(sql, values); };
    Transaction tx(db);
    bool ok = tx.isOpen();
    ok = ok && run(QStringLiteral("INSERT INTO Locations VALUES ('L9', 'Nine', 9)"));
    ok = ok && run(QStringLiteral("INSERT INTO Parameters (Parameter_ID, Parameter_Name, Parameter_Type_ID) "
                                  "VALUES ('CL', 'Chlorine 9', 'CL'), ('PH', 'pH 9', 'PH')"));
    ok = ok && run(QStringLiteral("INSERT INTO Location_Parameters VALUES ('L9', 'CL'), ('L9', 'PH')"));
    const QDateTime first(QDate(2010, 3, 7), QTime(0, 0));
    for (int hour = 0; ok && hour < 72; ++hour) {
        const QDateTime time = first.addSecs(hour * 3600);
        ok = run(QStringLiteral("INSERT INTO Baseline_Data VALUES ('CL', ?, '1.5', 'Normal', ?)"),
                 {time, hour == 2 ? QStringLiteral("1") : QStringLiteral("0")});
        if (hour != 3)
            ok = ok && run(QStringLiteral("INSERT INTO Baseline_Data VALUES ('PH', ?, '7.2', 'Normal', '0')"), {time});
    }
    ok = ok && run(QStringLiteral("INSERT INTO ANALYSIS_BATCHES VALUES ('B9', 'L9', 'Setpoint Algorithm', ?, ?, ?)"),
                   {first, QDateTime(QDate(2010, 3, 8), QTime(23, 59)), pollingRate});
    ok = ok && run(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION) "
                                  "VALUES ('B9', '9', '9-Baseline')"));
    for (const auto& [id, day] : {std::pair{"10", 8}, std::pair{"11", 9}})
        ok = ok && run(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION, "
                                      "EVENT_START_TIME_STEP, CONTAMINANT_ID, CONTAMINANT_CONCENTRATION, PATTERN_ID) "
                                      "VALUES ('B9', ?, ?, ?, 'CN', '5', 'PAT1')"),
                       {QString::fromLatin1(id), QString::fromLatin1(id) + QStringLiteral("-event"),
                        QDateTime(QDate(2010, 3, day), QTime(6, 0))});
    return ok && tx.commit();
}

inline QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QString text = QString::fromLocal8Bit(file.readAll());
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace vestra::test
