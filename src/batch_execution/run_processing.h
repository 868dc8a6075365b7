#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace vestra {

struct AppContext;

// Closed ranges of sample times in whole seconds (see sample_time.h), in
// order, apart from each other.
using SampleSpans = std::vector<std::pair<qint64, qint64>>;

// The batch as the runner executes it: its keys, the first and last posted
// time steps, and the EDS configuration file (empty name and path for the
// built-in configurations).
struct BatchExecution {
    QString batchId;
    QString locationId;
    QDateTime start;
    QDateTime end;
    qint16 pollingRate = 0;
    QString configFileName;
    QString configFilePath;
    // The time steps of the baseline snapshot that ANALYSIS_SAMPLES holds
    // after an event run of this execution, whose rows differ from the
    // snapshot's only where the event marked them: the next event run then
    // restores only what differs. None when not known, or after a run of an
    // outside tool, which may have changed the samples: the next event run
    // reloads the snapshot whole.
    std::optional<SampleSpans> heldSteps;
};

// One row of the run list.
struct BatchRun {
    QString runId;
    QString description;
    QDateTime eventStart;
    QString contaminantId;
    QString concentration;
    QString patternId;
    bool baseline = false; // the description holds "Baseline" (any case)
};

// Prepares one run's data set in ANALYSIS_SAMPLES (the baseline posted anew,
// or the baseline snapshot with the run's event cut to its screening window)
// and has it analysed: by the batch's EDS tool through the message queue
// (START and the tool's launch for the first run of an execution, RESTART
// after), or by the built-in method of the batch's configuration; the results
// are archived. True when the run was analysed. Failures are shown on the
// status line and in the batch log (the event simulation's and the screening
// window's as the step's text, over a lost connection followed by the loss's
// cause; a failure they told in a box in the box's words); whatever the run
// began in the database is rolled back.
bool ProcessRun(AppContext& ctx, BatchExecution& batch, const BatchRun& run);

} // namespace vestra
