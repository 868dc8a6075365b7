/*
 * Inline helpers that seed batches, runs and archived results through Database::exec with bound
 * values, and that read tree widgets and files back into lists or bytes for comparison. The insert
 * helpers return exec's result, so tests wrap them in QVERIFY. Every time they use is built by
 * at() in March 2010. The tree helpers all walk treeNodes in its order.
 */
#pragma once

// Batches, runs and archived results for the Export Manager's tests, on the
// batch library of tests/support (location L1 with P_CL and P_PH).

#include "export_manager/result_tree.h"
#include "main_window/export_manager_page.h"
#include "support/batch_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QTreeWidget>

namespace vestra::test {

inline QDateTime at(int day, int hour, int minute = 0)
{
    // at(7, 1, 10) is 03/07/2010 01:10.
    return QDateTime(QDate(2010, 3, day), QTime(hour, minute));
}

inline bool addBatch(Database& db, const QString& batch, const QString& location = QStringLiteral("L1"),
                     const QString& configuration = QStringLiteral("CFG1"), const QString& pollingRate = QStringLiteral("60"))
{
    // Every batch spans 03/07 00:00 to 03/08 23:59. The defaults are location L1, configuration
    // CFG1 and polling rate "60".
    return db.exec(QStringLiteral("INSERT INTO Analysis_Batches (Batch_ID, Location_ID, Configuration_ID, Start_Date, "
                                  "End_Date, Polling_Rate) VALUES (?, ?, ?, ?, ?, ?)"),
                   {batch, location, configuration, at(7, 0), at(8, 23, 59), pollingRate});
}

// A baseline run ("<id>-Baseline") or an event run described as the program does.
inline QString baselineRun(const QString& id)
{
    // "3" gives "3-Baseline".
    return id + QStringLiteral("-Baseline");
}
inline QString eventRun(const QString& id, const QString& contaminant = QStringLiteral("CN"),
                        const QString& concentration = QStringLiteral("5"), const QString& pattern = QStringLiteral("PAT1"))
{
    // Run "4" with the defaults gives "4-03/07/2010 06:00 am-CN-5-PAT1-0". The time in the text is
    // fixed and does not follow addRun's start.
    return QStringLiteral("%1-03/07/2010 06:00 am-%2-%3-%4-0").arg(id, contaminant, concentration, pattern);
}

inline bool addRun(Database& db, const QString& batch, const QString& id, bool baseline,
                   const QString& contaminant = QStringLiteral("CN"), const QString& concentration = QStringLiteral("5"),
                   const QString& pattern = QStringLiteral("PAT1"), const QDateTime& start = at(7, 6))
{
    // Baseline rows set only batch, run and description, leaving the event columns unset.
    if (baseline)
        return db.exec(QStringLiteral("INSERT INTO Analysis_Runs (Batch_ID, Run_ID, Run_Description) VALUES (?, ?, ?)"),
                       {batch, id, baselineRun(id)});
    // An event row stores start as its event time step and fixes Peak_Extension at '0'.
    return db.exec(QStringLiteral("INSERT INTO Analysis_Runs (Batch_ID, Run_ID, Run_Description, Event_Start_Time_Step, "
                                  "Contaminant_ID, Contaminant_Concentration, Pattern_ID, Peak_Extension) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, '0')"),
                   {batch, id, eventRun(id, contaminant, concentration, pattern), start, contaminant, concentration,
                    pattern});
}

// archiveOne's brace initializer depends on this field order.
struct ArchiveRow {
    QDateTime timeStep;
    QString indicator;
    QVariant probability;
    QString comment;
    QString eventStatus;
    QString related;
};

inline bool archive(Database& db, const QString& batch, const QString& run, const ArchiveRow& r,
                    const QString& location = QStringLiteral("L1"))
{
    // Application_ID is always 'EDS1'.
    return db.exec(QStringLiteral("INSERT INTO Analysis_Results_Archive (Batch_ID, Run_ID, Application_ID, Location_ID, "
                                  "Time_Step, Analysis_Comments, Detection_Indicator, Detection_Probability, "
                                  "Event_Status, Related_Parameter) VALUES (?, ?, 'EDS1', ?, ?, ?, ?, ?, ?, ?)"),
                   {batch, run, location, r.timeStep, r.comment, r.indicator, r.probability, r.eventStatus, r.related});
}

// One archived result for the run, at 03/07/2010 01:10 am.
inline bool archiveOne(Database& db, const QString& batch, const QString& run)
{
    // Indicator "0", probability 0.1, event status "0", with an empty comment and related
    // parameter.
    return archive(db, batch, run, {at(7, 1, 10), QStringLiteral("0"), 0.1, {}, QStringLiteral("0"), {}});
}

// The texts of the tree's nodes in tree order, each indented by its depth.
inline QStringList treeTexts(const QTreeWidget& tree)
{
    QStringList out;
    for (QTreeWidgetItem* node : treeNodes(tree)) {
        // The depth counts ancestors, so a top-level node gets no indent and a grandchild gets
        // four spaces.
        int depth = 0;
        for (auto* p = node->parent(); p; p = p->parent())
            ++depth;
        out << QString(depth * 2, QLatin1Char(' ')) + node->text(0);
    }
    return out;
}

inline QTreeWidgetItem* findNode(const QTreeWidget& tree, const QString& text)
{
    // Returns the first node with that text in tree order, or nullptr if none has it.
    for (QTreeWidgetItem* node : treeNodes(tree))
        if (node->text(0) == text)
            return node;
    return nullptr;
}

inline QStringList tickedTexts(const QTreeWidget& tree)
{
    QStringList out;
    for (QTreeWidgetItem* node : treeNodes(tree))
        if (isTicked(node))
            out << node->text(0);
    return out;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields "<missing>" rather than empty bytes, so it cannot pass
    // for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lines joined with CRLF, each ended by one.
inline QByteArray crlfLines(const QStringList& lines)
{
    // {"a","b"} gives "a\r\nb\r\n", and an empty list gives empty bytes.
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

} // namespace vestra::test
