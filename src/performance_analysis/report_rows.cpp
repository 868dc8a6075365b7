/*
 * Holds the text of each report row and lays the rows out as report lines. ReportRows starts each
 * row as its label, with four renamed for the setpoint kind, and the sweep appends its values.
 * closeRows then derives the overall and combined rows and adds the trigger accuracy and the
 * header values. It also rewrites with NA the rows whose data is missing. reportLines walks one or
 * two fixed layouts of rows, empty lines and fixed texts, returning one string per entry. kLabels
 * is indexed by the Row value, so its order must follow the Row enumeration, and it cannot hold
 * more than Row::Count entries.
 */
#include "performance_analysis/report_rows.h"

#include "foundation/text_format.h"

#include <utility>
#include <variant>

namespace vestra {

namespace {

// clang-format off
const std::array<const char*, size_t(Row::Count)> kLabels = {
    "Number of Simulated Event Runs in Analysis",
    "Number of Batches in Analysis",
    "Polling Interval",
    "Setpoint Type",
    "Discrimination Threshold Increment",
    "Discrimination Threshold Minimum",
    "Discrimination Threshold Maximum",
    "Alert Time Window",
    "Use Net Response for Contamination Event Analysis",
    "Required Ratio for Detection",

    "Number of False Positive Timesteps - EDS incorrectly Alerting for normal timestep",
    "Number of True Negative Timesteps - EDS correctly not Alerting for normal timestep",
    "Percent of Normal Timesteps that are False Positives",
    "Number of Timesteps Identified as Normal by User in Uploaded Data",
    "Average Alert Level on Normal Timesteps",
    "Minimum Alert Level on Normal Timesteps",
    "First Quartile Alert Level on Normal Timesteps",
    "Median Alert Level on Normal Timesteps",
    "Third Quartile Alert Level on Normal Timesteps",
    "Maximum Alert Level on Normal Timesteps",
    "Standard Deviation of Alert Level on Normal Timesteps",

    "Number of Timesteps with Bad Quality Data that the EDS Alerts on",
    "Number of Alerts on Bad Quality Data",
    "Number of Timesteps Identified as Bad Data by User in Uploaded Data",
    "Number of Alerts on Abnormal Data (Valid Alerts)",
    "Number of Invalid Alerts",
    "Invalid Alert Frequency (average number of timesteps between Invalid Alerts)",
    "Average Invalid Alert Length (timesteps)",
    "Minimum Invalid Alert Length (timesteps)",
    "First Quartile Invalid Alert Length (timesteps)",
    "Median Invalid Alert Length (timesteps)",
    "Third Quartile Invalid Alert Length (timesteps)",
    "Maximum Invalid Alert Length (timesteps)",

    "Number of User-Identified Events Detected (True Positives)",
    "Number of User-Identified Events Not Detected (False Negatives)",
    "Percent of User-Identified Events Detected",
    "Number of Detected Timesteps in User-Identified Events",
    "Minimum Time to Detect for All User-Identified Events (timesteps)",
    "First Quartile Time to Detect for All User-Identified Events (timesteps)",
    "Median Time to Detect for All User-Identified Events (timesteps)",
    "Third Quartile Time to Detect for All User-Identified Events (timesteps)",
    "Maximum Time to Detect for All User-Identified Events (timesteps)",
    "Average Time to Detect for Detected User-Identified Events (timesteps)",
    "Average Percent of Event Timesteps the EDS Alerts On for Detected User-Identified Events",
    "Minimum Percent of Event Timesteps the EDS Alerts On for All User-Identified Events",
    "First Quartile Percent of Event Timesteps the EDS Alerts On for All User-Identified Events",
    "Median Percent of Event Timesteps the EDS Alerts On for All User-Identified Events",
    "Third Quartile Percent of Event Timesteps the EDS Alerts On for All User-Identified Events",
    "Maximum Percent of Event Timesteps the EDS Alerts On for All User-IdentifiedEvents",
    "Number of Abnormal Events Identified by User in Uploaded Data",
    "Total Number of Timesteps in User-Identified Events",
    "Average Alert Level for User-Identified Events",
    "Minimum Alert Level for User-Identified Events",
    "First Quartile Alert Level for User-Identified Events",
    "Median Alert Level for User-Identified Events",
    "Third Quartile Alert Level for User-Identified Events",
    "Maximum Alert Level for User-Identified Events",
    "Standard Deviation Alert Level for User-Identified Events",

    "Number of True Positives - Simulated Events Detected",
    "Number of False Negatives - Simulated Events Not Detected",
    "Percent of Simulated Events Detected",
    "Number of Detected Timesteps for Simulated Events",
    "Minimum Time to Detect for All Simulated Events (timesteps)",
    "First Quartile Time to Detect for All Simulated Events (timesteps)",
    "Median Time to Detect for All Simulated Events (timesteps)",
    "Third Time to Detect for All Simulated Events (timesteps)",
    "Maximum Time to Detect for All Simulated Events (timesteps)",
    "Average Time to Detect for Detected Simulated Events (timesteps)",
    "Average Percent of Event Timesteps the EDS Alerts On for Detected Simulated Events",
    "Minimum Percent of Event Timesteps the EDS Alerts On for All Simulated Events",
    "First Quartile Percent of Event Timesteps the EDS Alerts On for All Simulated Events",
    "Median Percent of Event Timesteps the EDS Alerts On for All Simulated Events",
    "Third Quartile Percent of Event Timesteps the EDS Alerts On for All Simulated Events",
    "Maximum Percent of Event Timesteps the EDS Alerts On for All Simulated Events",
    "Median Time to Detect for All Events - User-Identified and Simulated Events (timesteps)",
    "Average Time to Detect for Detected Events - User-Identified and Simulated Events (timesteps)",
    "Number of Simulated Events",
    "Total Number of Timesteps in Simulated Events",
    "Average Net Response for Simulated Events",
    "Minimum Net Response for Simulated Events",
    "First Quartile Net Response for Simulated Events",
    "Median Net Response for Simulated Events",
    "Third Quartile Net Response for Simulated Events",
    "Maximum Net Response for Simulated Events",

    "Trigger Accuracy",
    "Percent of Normal Timesteps that are False Positives",
    "Percent of Events Detected - User-Identified and Simulated Events",
    "DISCRIMINATION THRESHOLD",
};
// clang-format on

const QString kNa = QStringLiteral("NA");

// Rows replaced by their label and "NA" per swept value when the normal data,
// the user-identified events or the bad data are missing; the labels some of
// them carry then.
const std::initializer_list<std::pair<Row, const char*>> kNoNormalRows = {
    {Row::FalsePositives, "Number of False Positive Timesteps - EDS incorrectly alerting for normal timestep"},
    {Row::TrueNegatives, "Number of True Negative Timesteps - EDS correctly not alerting for normal timestep"},
    {Row::PercentFalsePositives, nullptr},
    {Row::InvalidAlerts, nullptr},
    {Row::InvalidFrequency, "Invalid Alert Frequency (average number of timesteps between invalid alerts)"},
    {Row::AvgInvalidLength, nullptr},
    {Row::MinInvalidLength, nullptr},
    {Row::Q1InvalidLength, nullptr},
    {Row::MedInvalidLength, nullptr},
    {Row::Q3InvalidLength, nullptr},
    {Row::MaxInvalidLength, nullptr},
};
// Single-value rows of the normal data, set to NA outright when there is none.
const std::initializer_list<Row> kNormalLevelRows = {Row::AvgNormalLevel, Row::MinNormalLevel, Row::Q1NormalLevel,
                                                     Row::MedNormalLevel, Row::Q3NormalLevel, Row::MaxNormalLevel,
                                                     Row::StdNormalLevel};
// User-identified event rows that carry one value, not one per swept value.
const std::initializer_list<Row> kUserSingleRows = {Row::UserStepCount, Row::AvgUserLevel, Row::MinUserLevel,
                                                    Row::Q1UserLevel,   Row::MedUserLevel, Row::Q3UserLevel,
                                                    Row::MaxUserLevel,  Row::StdUserLevel};
// User-identified event rows with one value per swept value, each rebuilt as its label plus NA per
// value.
const std::initializer_list<Row> kUserSweepRows = {
    Row::ValidAlerts,    Row::UserDetected,   Row::UserMissed,     Row::UserPercent,   Row::UserDetectedSteps,
    Row::UserAvgTime,    Row::UserMinTime,    Row::UserQ1Time,     Row::UserMedTime,   Row::UserQ3Time,
    Row::UserMaxTime,    Row::UserAvgPercent, Row::UserMinPercent, Row::UserQ1Percent, Row::UserMedPercent,
    Row::UserQ3Percent,  Row::UserMaxPercent};

// Assigning the label first drops whatever the sweep added to the row, so the row ends with
// exactly `values` NA entries.
void naPerValue(ReportRows& rows, Row row, const QString& label, int values)
{
    rows[row] = label;
    for (int i = 0; i < values; ++i)
        rows.add(row, kNa);
}

// A line of a layout: a row, an empty line, a fixed text.
using Line = std::variant<Row, std::nullptr_t, const char*>;
// Short name, so that each E in the layouts below reads as one empty line.
constexpr std::nullptr_t E = nullptr;

// Fixed texts shared by more than one layout.
const char* const kSettingsTitle = "---ANALYSIS PARAMETER SETTINGS---";
const char* const kOverall = "******************** OVERALL EDS PERFORMANCE ********************";
const char* const kDependent = "---Threshold - Dependent Metrics---";

// clang-format off
const std::initializer_list<Line> kThresholdHead = {
    Row::SimRunCount, Row::BatchCount, Row::PollingInterval, E, E, kSettingsTitle,
    Row::Increment, Row::Minimum, Row::Maximum, Row::AlertWindow, Row::NetResponseSwitch, Row::RequiredRatio, E, E};

// The threshold layout used when basicAnswer is 6: a summary in place of the full tables.
const std::initializer_list<Line> kThresholdSummary = {
    "---SUMMARY OF ANALYSIS DATA---",
    Row::NormalCount, Row::BadCount, Row::UserEventCount, Row::SimEventCount, E, E,
    Row::Header, E, kOverall,
    Row::OverallFalsePositives, Row::CombinedPercent, Row::AllMedTime, E, E,
    "******************** A LITTLE MORE DETAIL ********************",
    "---EDS Performance on Uploaded Data Identified by User as Normal---",
    Row::InvalidAlerts, Row::AvgInvalidLength, E, E,
    "---EDS Performance on Uploaded Data Identified by User as Abnormal---",
    Row::ValidAlerts, Row::UserPercent, Row::UserAvgPercent, Row::UserAvgTime, Row::UserMedTime, E, E,
    "---EDS Performance on Simulated Events ---",
    Row::SimPercent, Row::SimAvgPercent, Row::SimAvgTime, Row::SimMedTime};

// The threshold layout for any other basicAnswer. Row::Header repeats before each
// threshold-dependent block, so the swept values head each block.
const std::initializer_list<Line> kThresholdFull = {
    kOverall, Row::Header,
    Row::OverallFalsePositives, Row::CombinedPercent, Row::AllMedTime, Row::AllAvgTime, E, E, E,
    "******************** EDS PERFORMANCE ON UPLOADED DATA CLASSIFIED AS NORMAL BY USER ********************",
    Row::NormalCount, E,
    Row::AvgNormalLevel, Row::MinNormalLevel, Row::Q1NormalLevel, Row::MedNormalLevel, Row::Q3NormalLevel,
    Row::MaxNormalLevel, Row::StdNormalLevel, E, E,
    kDependent, Row::Header,
    Row::FalsePositives, Row::TrueNegatives, Row::PercentFalsePositives, Row::InvalidAlerts, Row::InvalidFrequency, E,
    Row::AvgInvalidLength, Row::MinInvalidLength, Row::Q1InvalidLength, Row::MedInvalidLength, Row::Q3InvalidLength,
    Row::MaxInvalidLength, E, E, E,
    "******************** EDS PERFORMANCE ON UPLOADED DATA CLASSIFIED AS ABNORMAL BY USER ********************",
    Row::UserEventCount, Row::UserStepCount, E,
    Row::AvgUserLevel, Row::MinUserLevel, Row::Q1UserLevel, Row::MedUserLevel, Row::Q3UserLevel, Row::MaxUserLevel,
    Row::StdUserLevel, E,
    kDependent, Row::Header,
    Row::ValidAlerts, Row::UserDetected, Row::UserMissed, Row::UserPercent, Row::UserDetectedSteps, E,
    Row::UserAvgTime, Row::UserMinTime, Row::UserQ1Time, Row::UserMedTime, Row::UserQ3Time, Row::UserMaxTime, E,
    Row::UserAvgPercent, Row::UserMinPercent, Row::UserQ1Percent, Row::UserMedPercent, Row::UserQ3Percent,
    Row::UserMaxPercent, E, E, E,
    "********************  EDS PERFORMANCE ON UPLOADED DATA CLASSIFIED AS BAD QUALITY DATA BY USER ********************",
    Row::BadCount, E,
    kDependent, Row::Header,
    Row::AlertingBadSteps, Row::BadAlerts, E, E, E,
    "******************** EDS PERFORMANCE ON SIMULATED CONTAMINATION EVENTS ********************",
    Row::SimEventCount, Row::SimStepCount, E,
    Row::AvgNetResponse, Row::MinNetResponse, Row::Q1NetResponse, Row::MedNetResponse, Row::Q3NetResponse,
    Row::MaxNetResponse, Row::TriggerAccuracy, E, E,
    kDependent, Row::Header,
    Row::SimDetected, Row::SimMissed, Row::SimPercent, Row::SimDetectedSteps, E,
    Row::SimAvgTime, Row::SimMinTime, Row::SimQ1Time, Row::SimMedTime, Row::SimQ3Time, Row::SimMaxTime, E,
    Row::SimAvgPercent, Row::SimMinPercent, Row::SimQ1Percent, Row::SimMedPercent, Row::SimQ3Percent,
    Row::SimMaxPercent};

// Like the threshold head, with the setpoint type after the polling interval.
const std::initializer_list<Line> kSetpointHead = {
    Row::SimRunCount, Row::BatchCount, Row::PollingInterval, Row::SetpointType, E, E, kSettingsTitle,
    Row::Increment, Row::Minimum, Row::Maximum, Row::AlertWindow, Row::NetResponseSwitch, Row::RequiredRatio, E, E};

// The only body of the setpoint report; without basicAnswer 6 the setpoint report is its head
// alone.
const std::initializer_list<Line> kSetpointSummary = {
    "---SUMMARY OF ANALYSIS DATA---",
    Row::NormalCount, Row::BadCount, Row::UserEventCount, Row::SimEventCount, E, E,
    Row::Header, kOverall,
    Row::OverallFalsePositives, Row::InvalidAlerts, Row::AvgInvalidLength, E,
    Row::CombinedPercent, Row::UserPercent, Row::SimPercent, Row::AllMedTime};
// clang-format on

void appendLines(QStringList& lines, const ReportRows& rows, std::initializer_list<Line> layout)
{
    // Each entry becomes one line: a row's whole text, a fixed text read as Latin-1, or an empty
    // string for E.
    for (const Line& line : layout) {
        if (const Row* row = std::get_if<Row>(&line))
            lines << rows[*row];
        else if (const auto* text = std::get_if<const char*>(&line))
            lines << QString::fromLatin1(*text);
        else
            lines << QString();
    }
}

} // namespace

// Every row starts as its label, so a row the sweep never touches still prints its label alone.
ReportRows::ReportRows(ReportKind kind) : m_kind(kind)
{
    // Row(i) walks every enumerator below Row::Count, matching the size of kLabels.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i] = label(Row(i));
    // Built only inside the alert sweep and the closing steps.
    (*this)[Row::BadCount].clear();
    (*this)[Row::TriggerAccuracy].clear();
}

// The setpoint report renames its increment, minimum, maximum and header rows; every other label
// comes from kLabels by the Row value.
QString ReportRows::label(Row row) const
{
    if (m_kind == ReportKind::Setpoint) {
        switch (row) {
        case Row::Increment: return QStringLiteral("Setpoint Value Increment");
        case Row::Minimum: return QStringLiteral("Setpoint Value Minimum");
        case Row::Maximum: return QStringLiteral("Setpoint Value Maximum");
        case Row::Header: return QStringLiteral("Setpoint Value");
        default: break;
        }
    }
    return QString::fromLatin1(kLabels[size_t(row)]);
}

// Any lowercase e in the number's text, as in an exponent, becomes E.
QString reportNumber(double value)
{
    return doubleText(value).replace(QLatin1Char('e'), QLatin1Char('E'));
}

void closeRows(ReportRows& rows, const ClosingFigures& f)
{
    // The number of swept values; each per-value row written below receives that many entries.
    const int values = int(f.sweep.size());
    // Copied whole, label and values, before the NA rewrites below, so it keeps what the sweep
    // wrote even when there is no normal data.
    rows[Row::OverallFalsePositives] = rows[Row::PercentFalsePositives];

    // The events behind the combined percent are the user-identified events plus the simulated
    // runs.
    const qint64 events = f.userEventCount + f.simRunCount;
    for (int i = 0; i < values; ++i) {
        const int k = f.sweepIndex[i];
        // No events at all: each swept value gets ", NA" appended directly, with no percent.
        if (events < 1) {
            rows[Row::CombinedPercent] += QStringLiteral(", NA");
            continue;
        }
        // With 3 user events and 5 simulated runs (8 events), 2 and 4 detected at slot k give 100
        // × 6 / 8 = 75, written with a percent sign.
        const double detected = double(f.userDetected.value(k)) + double(f.simDetected.value(k));
        rows.add(Row::CombinedPercent, reportNumber(100.0 * detected / double(events)) + QLatin1Char('%'));
    }

    // Only triggerAnswer 6 writes this row; otherwise it stays empty as the constructor left it
    // and prints as an empty line.
    if (f.triggerAnswer == 6) {
        // The trigger figures averaged and rounded half-even to two places, so a sum of 2.5 over 2
        // runs gives 1.25; with no runs the row reads 0.
        rows.set(Row::TriggerAccuracy,
                 f.triggerRuns != 0 ? reportNumber(roundHalfEven(f.triggerSum / f.triggerRuns, 2)) : QStringLiteral("0"));
    }

    // One header value per swept value; every Header line of the layout prints this same text.
    for (double t : f.sweep)
        rows.add(Row::Header, reportNumber(t));

    // No normal timesteps: the single-value normal rows become NA, and the threshold-dependent
    // ones are rebuilt as label plus one NA per swept value. Three of them get labels with
    // lowercase "alerting" or "invalid alerts".
    if (f.normalCount == 0) {
        for (Row row : kNormalLevelRows)
            rows.set(row, kNa);
        // A null label in the table means the row's own kind-aware label.
        for (const auto& [row, label] : kNoNormalRows)
            naPerValue(rows, row, label ? QString::fromLatin1(label) : rows.label(row), values);
    }
    // No user-identified events: the user rows get the same treatment, single-value rows set to NA
    // and per-value rows rebuilt.
    if (f.userEventCount == 0) {
        for (Row row : kUserSingleRows)
            rows.set(row, kNa);
        for (Row row : kUserSweepRows)
            naPerValue(rows, row, rows.label(row), values);
    }
    // No bad-quality data: both bad-data rows are rebuilt as label plus one NA per swept value.
    if (f.badCount == 0) {
        naPerValue(rows, Row::AlertingBadSteps, rows.label(Row::AlertingBadSteps), values);
        naPerValue(rows, Row::BadAlerts, rows.label(Row::BadAlerts), values);
    }
}

// The setpoint report is its head plus the summary for basicAnswer 6; the threshold report is its
// head plus either the summary (6) or the full tables.
QStringList reportLines(const ReportRows& rows, int basicAnswer)
{
    QStringList lines;
    if (rows.kind() == ReportKind::Setpoint) {
        appendLines(lines, rows, kSetpointHead);
        if (basicAnswer == 6)
            appendLines(lines, rows, kSetpointSummary);
        return lines;
    }
    appendLines(lines, rows, kThresholdHead);
    appendLines(lines, rows, basicAnswer == 6 ? kThresholdSummary : kThresholdFull);
    return lines;
}

} // namespace vestra
