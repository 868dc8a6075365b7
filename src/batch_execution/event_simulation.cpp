#include "batch_execution/event_simulation.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/factor_expression.h"
#include "batch_execution/log_file.h"
#include "batch_execution/sample_time.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/dialect.h"
#include "platform/row_stream.h"

#include <QHash>
#include <vector>

namespace vestra {

namespace {

const QString kPostEventTitle = QStringLiteral("Post Event Data");
const QString kEventSimulationTitle = QStringLiteral("Event Simulation");
const QString kNotAnExpressionText = QStringLiteral(
    "The Reaction Factor is not in the form of an expression.  An expression is required and should contain an "
    "'X' to represent (Percent Peak Concentration * Concentration).");
const QString kEventText = QStringLiteral("1");

// What the event does to the samples of one parameter.
struct ParameterEffect {
    std::optional<FactorExpression> factor; // none: the samples are only marked
    QString minimumText;
    QString maximumText;
    double minimum = 0;
    double maximum = 0;
};

struct SampleRow {
    QString parameter;
    SampleSeconds time;
    QString value;
};

// One sample update: a new value (or none: only marked).
struct Update {
    QString parameter;
    SampleSeconds time;
    std::optional<QString> value;
};

class EventRun {
public:
    EventRun(AppContext& ctx, const QString& batchId, const QString& runId, bool interactive,
             const SampleRoutineOptions& options)
        : m_ctx(ctx), m_batchId(batchId), m_runId(runId), m_interactive(interactive), m_options(options)
    {
    }

    // A failure whose texts differ by where they are shown.
    bool fail(const QString& boxText, const QString& statusText, const QString& logText)
    {
        ReportRunFailure(m_ctx, m_batchId, m_interactive, kPostEventTitle, boxText, statusText, logText,
                         m_options.failureText);
        return false;
    }
    // The refusal of a reaction factor: a box in either mode, red as well
    // while a batch executes.
    bool refuseFactor()
    {
        if (m_options.failureText)
            *m_options.failureText = kNotAnExpressionText;
        else
            ShowRunFailureBox(m_ctx, kNotAnExpressionText, kEventSimulationTitle);
        return false;
    }
    bool error(const QString& text) { return fail(QStringLiteral("Error: ") + text, text, QStringLiteral("Error: ") + text); }
    bool dbError() { return error(m_ctx.db().lastError().text); }

    // A header line of the batch log, in batch mode.
    void logLine(const QString& text)
    {
        if (!m_interactive && !m_options.failureText)
            WriteLogFile(m_ctx.dialogs, text, 3, BatchLogPath(m_ctx, m_batchId));
    }

    // The sample table's name, one of the two the program knows.
    const QString& table() const { return m_options.sampleTable; }

private:
    AppContext& m_ctx;
    const QString& m_batchId;
    const QString& m_runId;
    bool m_interactive;
    const SampleRoutineOptions& m_options;
};

// The reaction factor and limits of every parameter posted; false after a
// failure already reported (the "Event Simulation" box included).
bool readEffects(AppContext& ctx, EventRun& run, const QString& contaminantId, QHash<QString, ParameterEffect>& effects)
{
    Database& db = ctx.db();
    QStringList parameters;
    {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT DISTINCT PARAMETER_ID FROM ") + run.table()
                    + QStringLiteral(" ORDER BY PARAMETER_ID")))
            return run.dbError();
        while (q.next())
            parameters << q.text(0);
        if (q.failed())
            return run.dbError();
    }
    if (parameters.isEmpty())
        return run.fail(QStringLiteral("Error inserting events.  No parameter baseline data!"),
                        QStringLiteral("Error inserting events.  No parameter baseline data."),
                        QStringLiteral("Error inserting events.  No parameter baseline data!"));
    Query factor(db);
    Query limits(db);
    if (!factor.prepare(QStringLiteral("SELECT C.REACTION_FACTOR FROM PARAMETERS P JOIN CONTAMINANTS C "
                                       "ON C.PARAMETER_TYPE_ID = P.PARAMETER_TYPE_ID "
                                       "WHERE P.PARAMETER_ID = ? AND C.CONTAMINANT_ID = ?"))
        || !limits.prepare(QStringLiteral("SELECT T.MINIMUM_VALUE, T.MAXIMUM_VALUE FROM PARAMETERS P "
                                          "JOIN PARAMETER_TYPES T ON T.PARAMETER_TYPE_ID = P.PARAMETER_TYPE_ID "
                                          "WHERE P.PARAMETER_ID = ?")))
        return run.dbError();
    for (const QString& parameter : parameters) {
        ParameterEffect effect;
        if (!factor.execPrepared({parameter, contaminantId}))
            return run.dbError();
        if (factor.next()) {
            // X is bound as a variable; a text that is not an arithmetic
            // expression in X is refused before any sample changes.
            effect.factor = FactorExpression::parse(factor.text(0));
            if (!effect.factor || !effect.factor->usesX())
                return run.refuseFactor();
        } else if (factor.failed()) {
            return run.dbError();
        }
        factor.finish();
        if (!limits.execPrepared({parameter}))
            return run.dbError();
        const bool typed = limits.next();
        if (limits.failed())
            return run.dbError();
        effect.minimum = typed && !limits.isNull(0) ? limits.real(0) : -999999;
        effect.maximum = typed && !limits.isNull(1) ? limits.real(1) : 999999;
        effect.minimumText = doubleText(effect.minimum);
        effect.maximumText = doubleText(effect.maximum);
        limits.finish();
        effects.insert(parameter, std::move(effect));
    }
    return true;
}

// The new value of a sample: the factor's value added, held within the limits,
// rounded to 4 decimals half to even. None for a sample without a number.
std::optional<QString> simulatedValue(const ParameterEffect& effect, double amount, const QString& value)
{
    const std::optional<double> reading = toNumber(value);
    if (!reading)
        return std::nullopt;
    const double v = *reading + amount;
    if (v < effect.minimum)
        return effect.minimumText;
    if (v > effect.maximum)
        return effect.maximumText;
    return doubleText(roundHalfEven(v, 4));
}

} // namespace

bool PostEventData(AppContext& ctx, const QString& batchId, const QString& runId, const QString& locationId,
                   const QDateTime& startEvent, const QString& patternId, const QString& contaminantId,
                   const QString& concentration, const QString& peakExt, bool interactive,
                   const SampleRoutineOptions& options)
{
    EventRun run(ctx, batchId, runId, interactive, options);
    run.logLine(QStringLiteral("Event Start: ") + formatDate(startEvent, DateMask::DateTimeAmPm));
    run.logLine(QStringLiteral("Contaminant: ") + contaminantId);
    run.logLine(QStringLiteral("Pattern: ") + patternId);
    run.logLine(QStringLiteral("Concentration: ") + concentration);
    run.logLine(QStringLiteral("Peak Ext: ") + peakExt);
    const std::optional<double> dose = toNumber(concentration);
    if (!dose)
        return run.fail(QStringLiteral("Contaminant Concentration for this Run is invalid!"),
                        QStringLiteral("Contaminant Concentration for this Run is invalid.  Skipping Run: ") + runId,
                        QStringLiteral("Contaminant Concentration for this Run is invalid!"));
    if (!isNumeric(peakExt)) {
        const QString text = QStringLiteral("Peak Extension for this Run is invalid.  Skipping Run: ") + runId;
        return run.fail(QStringLiteral("Peak Extension for this Run is invalid!"), text, text);
    }
    if (!ctx.hasConnection())
        return run.error(kConnectionClosedText);
    if (!isSampleTable(options.sampleTable))
        return run.error(QStringLiteral("Unknown sample table: ") + options.sampleTable);
    Database& db = ctx.db();

    QHash<QString, ParameterEffect> effects;
    if (!readEffects(ctx, run, contaminantId, effects))
        return false;

    // The profile, read before the samples: a server connection runs one
    // statement at a time, and the samples are read step by step below.
    QStringList fractionTexts, stepNumbers;
    {
        Query profile(db);
        if (!profile.exec(QStringLiteral("SELECT PERCENT_PEAK_CONCENTRATION, STEPS FROM PATTERNS "
                                         "WHERE PATTERN_ID = ? ORDER BY ")
                              + toNumberSql(QStringLiteral("STEPS")),
                          {patternId}))
            return run.dbError();
        while (profile.next()) {
            fractionTexts << profile.text(0);
            stepNumbers << profile.text(1).trimmed();
        }
        if (profile.failed())
            return run.dbError();
    }

    // The posted time steps from the event start on, one profile step each,
    // and one more to show that the samples go on past the profile.
    Query samples(db);
    if (!samples.exec(QStringLiteral("SELECT S.PARAMETER_ID, S.TIME_STEP, S.SAMPLE_VALUE FROM ") + run.table()
                          + QStringLiteral(" S JOIN LOCATION_PARAMETERS LP "
                                     "ON LP.PARAMETER_ID = S.PARAMETER_ID "
                                     "WHERE LP.LOCATION_ID = ? AND S.TIME_STEP >= ? "
                                     "ORDER BY S.TIME_STEP, S.PARAMETER_ID"),
                      {locationId, sampleBindable(wholeMinute(sampleSeconds(startEvent)))}))
        return run.dbError();
    if (!samples.next()) {
        if (samples.failed())
            return run.dbError();
        return run.fail(options.notPostedText,
                        QStringLiteral("Error inserting events.  Baseline data has not been posted."),
                        options.notPostedText);
    }
    if (fractionTexts.isEmpty())
        return run.fail(QStringLiteral("Unable to locate Pattern ID!"), QStringLiteral("Unable to locate Pattern ID."),
                        QStringLiteral("Unable to locate Pattern ID!"));
    std::vector<double> fractions;
    for (int i = 0; i < fractionTexts.size(); ++i) {
        const std::optional<double> f = toNumber(fractionTexts[i]);
        if (!f)
            return run.error(QStringLiteral("Percent Peak Concentration of step ") + stepNumbers[i]
                             + QStringLiteral(" of Pattern ") + patternId + QStringLiteral(" is not a number."));
        fractions.push_back(std::min(*f, 1.0)); // the peak at most
    }

    // Work out every update first: a factor that cannot be evaluated changes nothing.
    std::vector<Update> updates;
    bool beyondData = false;
    bool more = true; // samples holds a row not yet used
    for (double fraction : fractions) {
        if (!more) {
            beyondData = true;
            break;
        }
        // X as the factor would have it written out: 15 significant digits.
        const double x = QString::number(*dose * fraction, 'g', 15).toDouble();
        const SampleSeconds step = wholeMinute(sampleSeconds(samples.value(1)));
        QHash<QString, double> amounts; // per parameter, for this step
        do {
            const QString parameter = samples.text(0);
            const ParameterEffect& effect = effects[parameter];
            std::optional<QString> value;
            if (effect.factor) {
                if (!amounts.contains(parameter)) {
                    QString why;
                    const std::optional<double> amount = effect.factor->evaluate(x, &why);
                    if (!amount)
                        return run.error(why);
                    amounts.insert(parameter, *amount);
                }
                value = simulatedValue(effect, amounts.value(parameter), samples.text(2));
            }
            updates.push_back({parameter, sampleSeconds(samples.value(1)), value});
            more = samples.next();
        } while (more && wholeMinute(sampleSeconds(samples.value(1))) == step);
    }
    if (samples.failed())
        return run.dbError();
    if (!more)
        beyondData = true;
    samples.finish();

    Transaction tx(db);
    RowStream mark(db);
    RowStream change(db);
    if (!mark.prepare(QStringLiteral("UPDATE ") + run.table()
                      + QStringLiteral(" SET EVENT_STATUS = ? WHERE PARAMETER_ID = ? AND TIME_STEP = ?"))
        || !change.prepare(QStringLiteral("UPDATE ") + run.table()
                           + QStringLiteral(" SET SAMPLE_VALUE = ?, EVENT_STATUS = ? "
                                            "WHERE PARAMETER_ID = ? AND TIME_STEP = ?")))
        return run.dbError();
    for (const Update& u : updates) {
        const bool ok = u.value ? change.exec({*u.value, kEventText, u.parameter, sampleBindable(u.time)})
                                : mark.exec({kEventText, u.parameter, sampleBindable(u.time)});
        if (!ok)
            return run.dbError();
    }
    if (!tx.commit())
        return run.dbError();

    if (beyondData) {
        // The steps that found samples stay applied.
        const QString text = QStringLiteral("Number of Steps in Pattern Exceeds End Date.  Skipping Run: ") + runId;
        return run.fail(text, text, text);
    }
    return true;
}

} // namespace vestra
