#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace vestra {

// Every row of the performance reports. A row is a text that starts as its
// label and grows by "," and a value per swept value (or one value).
enum class Row {
    // head and settings
    SimRunCount, BatchCount, PollingInterval, SetpointType,
    Increment, Minimum, Maximum, AlertWindow, NetResponseSwitch, RequiredRatio,
    // normal data
    FalsePositives, TrueNegatives, PercentFalsePositives, NormalCount,
    AvgNormalLevel, MinNormalLevel, Q1NormalLevel, MedNormalLevel, Q3NormalLevel, MaxNormalLevel, StdNormalLevel,
    // alerts
    AlertingBadSteps, BadAlerts, BadCount, ValidAlerts, InvalidAlerts, InvalidFrequency,
    AvgInvalidLength, MinInvalidLength, Q1InvalidLength, MedInvalidLength, Q3InvalidLength, MaxInvalidLength,
    // user-identified events
    UserDetected, UserMissed, UserPercent, UserDetectedSteps,
    UserMinTime, UserQ1Time, UserMedTime, UserQ3Time, UserMaxTime, UserAvgTime,
    UserAvgPercent, UserMinPercent, UserQ1Percent, UserMedPercent, UserQ3Percent, UserMaxPercent,
    UserEventCount, UserStepCount,
    AvgUserLevel, MinUserLevel, Q1UserLevel, MedUserLevel, Q3UserLevel, MaxUserLevel, StdUserLevel,
    // simulated events
    SimDetected, SimMissed, SimPercent, SimDetectedSteps,
    SimMinTime, SimQ1Time, SimMedTime, SimQ3Time, SimMaxTime, SimAvgTime,
    SimAvgPercent, SimMinPercent, SimQ1Percent, SimMedPercent, SimQ3Percent, SimMaxPercent,
    AllMedTime, AllAvgTime, SimEventCount, SimStepCount,
    AvgNetResponse, MinNetResponse, Q1NetResponse, MedNetResponse, Q3NetResponse, MaxNetResponse,
    // closing
    TriggerAccuracy, OverallFalsePositives, CombinedPercent, Header,
    Count
};

enum class ReportKind { Threshold, Setpoint };

// The texts of every row of one report.
class ReportRows {
public:
    explicit ReportRows(ReportKind kind);

    QString& operator[](Row row) { return m_rows[size_t(row)]; }
    const QString& operator[](Row row) const { return m_rows[size_t(row)]; }

    // Appends "," and the value.
    void add(Row row, const QString& value) { (*this)[row] += QLatin1Char(',') + value; }
    // The row becomes its label, "," and the value.
    void set(Row row, const QString& value) { (*this)[row] = label(row) + QLatin1Char(',') + value; }
    QString label(Row row) const;

    ReportKind kind() const { return m_kind; }

private:
    ReportKind m_kind;
    std::array<QString, size_t(Row::Count)> m_rows;
};

// What the closing steps need of the phases.
struct ClosingFigures {
    QList<double> sweep;           // the swept values, in order
    QList<int> sweepIndex;         // their store indexes
    int simRunCount = 0;
    int triggerAnswer = 7;
    int basicAnswer = 7;
    qint64 normalCount = 0;
    qint64 badCount = 0;
    qint64 userEventCount = 0;     // N of the last user-event pass
    QList<qint32> userDetected;    // per store index
    QList<qint32> simDetected;     // per store index
    double triggerSum = 0;
    qint32 triggerRuns = 0;
};

// The closing steps: the OVERALL copy, the combined percent row, the trigger
// accuracy row, the header row and the fillers for missing data.
void closeRows(ReportRows& rows, const ClosingFigures& figures);

// The lines of the file, head first, in the layout the answers choose.
QStringList reportLines(const ReportRows& rows, int basicAnswer);

// How report numbers read: at most 15 significant digits, no trailing zeros,
// a point as decimal sign, an exponent only for very small or large values.
QString reportNumber(double value);

} // namespace vestra
