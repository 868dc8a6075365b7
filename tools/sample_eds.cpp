// A sample EDS tool: speaks the message contract of docs/eds-message-queue.md
// and runs a small deterministic detector, so that batches can be executed
// against an external tool and tool writers have a worked example.
//
//   sample_eds [<application id>]      (default SAMPLE_EDS)
//
// It finds the database in VESTRA_DATABASE (on PostgreSQL the account in
// PGUSER, the password in the user's password file), takes the messages
// addressed to its application id and answers every one to its sender. It ends
// after SHUTDOWN, or after ten idle minutes.
//
// The detector: a sample is in alarm when it differs from its parameter's
// reference by more than THRESHOLD. With REFERENCE FIRST (the default) the
// reference is the parameter's first value of the window and THRESHOLD is in
// the parameter's units; with REFERENCE PREVIOUS it is the parameter's value
// one step before and THRESHOLD is a share of that value, which follows the
// daily swings of the readings and suits parameters of any scale (a reading
// of 0 then alerts on any change). Any other REFERENCE fails START. Each time
// step of the window gets an ANALYSIS_RESULTS row whose
// DETECTION_PROBABILITY is the share of the step's valued samples in alarm
// and whose DETECTION_INDICATOR is '1' when any is, and one
// PARAMETER_TYPE_RESULTS row per parameter type in alarm.
//
// Configuration variables it reads (besides THRESHOLD, default 0.5, and
// REFERENCE), each
// naming the start of a message text (e.g. "TIMESTEP START"):
//   FAIL_ON          answer that message with "<message> FAILED";
//   SILENT_ON        leave that message unanswered;
//   UNEXPECTED_ON    send "UNEXPECTED REPLY" before the proper answer;
//   HANG_ON          leave that message unanswered and take nothing more
//                    from the queue for HANG_SECONDS seconds (default 600),
//                    as a tool stuck in its work would.
// and MESSAGE_LOG, the path of a file to which every message taken from then
// on is appended as a line "<message>|<argument>". REWRITE_SAMPLES (any value)
// makes it change what it was given, as a tool that cleans its input in place
// would: once a window is scored, its samples in ANALYSIS_SAMPLES are rounded
// to whole numbers and those of its first time step deleted.

#include "foundation/text_format.h"
#include "platform/database.h"
#include "platform/message_queue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <cmath>
#include <optional>

using namespace vestra;

namespace {

constexpr qint64 kIdleLimitMs = 10 * 60 * 1000;

struct Configuration {
    QString dataDirectory;
    QString pollingInterval;
    QString edsName;
    QHash<QString, QString> variables; // by upper-cased name
};

struct Session {
    QString id;
    QString location;
    Configuration config;
    QDateTime windowStart;
    QDateTime windowEnd;
};

void complain(const QString& text)
{
    QTextStream(stderr) << "sample_eds: " << text << '\n';
}

std::optional<Configuration> readConfiguration(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Configuration c;
    while (!file.atEnd()) {
        const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString name = line.left(comma);
        const QString value = line.mid(comma + 1);
        if (name == QLatin1String("DataDirectory"))
            c.dataDirectory = value;
        else if (name == QLatin1String("PollingInterval"))
            c.pollingInterval = value;
        else if (name == QLatin1String("EDS-Name"))
            c.edsName = value;
        else
            c.variables.insert(name.toUpper(), value);
    }
    return c;
}

bool switchedOn(const Session& s, const char* variable, const QString& message)
{
    const QString on = s.config.variables.value(QString::fromLatin1(variable)).trimmed();
    return !on.isEmpty() && message.startsWith(on, Qt::CaseInsensitive);
}

// Writes the results of the window under the tool's own id, replacing what an
// earlier, unarchived run of this tool left there.
bool detect(Database& db, const Session& s)
{
    const double threshold = toNumber(s.config.variables.value(QStringLiteral("THRESHOLD"))).value_or(0.5);
    const bool fromPrevious = s.config.variables.value(QStringLiteral("REFERENCE"))
                                  .trimmed()
                                  .compare(QLatin1String("PREVIOUS"), Qt::CaseInsensitive)
        == 0;
    struct Step {
        QDateTime time;
        int valued = 0;
        int inAlarm = 0;
        QStringList types;
    };
    QList<Step> steps;
    if (s.windowStart.isValid() && s.windowEnd.isValid()) {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT TIME_STEP, PARAMETER_ID, PARAMETER_TYPE_ID, SAMPLE_VALUE "
                                   "FROM ANALYSIS_SAMPLES_EDS WHERE LOCATION_ID = ? AND TIME_STEP >= ? "
                                   "AND TIME_STEP <= ? ORDER BY TIME_STEP, PARAMETER_ID"),
                    {s.location, s.windowStart, s.windowEnd})) {
            complain(q.lastError().text);
            return false;
        }
        QHash<QString, double> reference;
        while (q.next()) {
            const QDateTime time = q.dateTime(0);
            if (steps.isEmpty() || steps.last().time != time)
                steps.append(Step{time, 0, 0, {}});
            const std::optional<double> value = toNumber(q.text(3));
            if (!value)
                continue;
            Step& step = steps.last();
            ++step.valued;
            const QString parameter = q.text(1);
            const auto ref = reference.find(parameter);
            if (ref == reference.end()) {
                reference.insert(parameter, *value);
                continue;
            }
            const double change = std::fabs(*value - *ref);
            if (change > (fromPrevious ? threshold * std::fabs(*ref) : threshold)) {
                ++step.inAlarm;
                const QString type = q.text(2);
                if (!step.types.contains(type))
                    step.types.append(type);
            }
            if (fromPrevious)
                *ref = *value;
        }
    }
    Transaction tx(db);
    Query result(db);
    Query type(db);
    bool ok = tx.isOpen()
        && db.exec(QStringLiteral("DELETE FROM PARAMETER_TYPE_RESULTS WHERE APPLICATION_ID = ?"), {s.id})
        && db.exec(QStringLiteral("DELETE FROM ANALYSIS_RESULTS WHERE APPLICATION_ID = ?"), {s.id})
        && result.prepare(QStringLiteral("INSERT INTO ANALYSIS_RESULTS (APPLICATION_ID, LOCATION_ID, TIME_STEP, "
                                         "ANALYSIS_COMMENTS, DETECTION_INDICATOR, DETECTION_PROBABILITY) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"))
        && type.prepare(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS (APPLICATION_ID, LOCATION_ID, TIME_STEP, "
                                       "PARAMETER_TYPE_ID) VALUES (?, ?, ?, ?)"));
    for (const Step& step : std::as_const(steps)) {
        const double probability = step.valued ? double(step.inAlarm) / step.valued : 0.0;
        ok = ok
            && result.execPrepared({s.id, s.location, step.time, QString(),
                                    step.inAlarm ? QStringLiteral("1") : QStringLiteral("0"), probability});
        for (const QString& t : step.types)
            ok = ok && type.execPrepared({s.id, s.location, step.time, t});
        if (!ok)
            break;
    }
    ok = ok && tx.commit();
    if (!ok)
        complain(db.lastError().text);
    return ok;
}

bool rewriteSamples(Database& db, const Session& s)
{
    if (!s.windowStart.isValid() || !s.windowEnd.isValid())
        return true;
    struct Sample {
        QDateTime time;
        QString parameter;
        double value;
    };
    QList<Sample> samples;
    QDateTime first;
    Transaction tx(db);
    Query q(db);
    bool ok = tx.isOpen()
        && q.exec(QStringLiteral("SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE FROM ANALYSIS_SAMPLES "
                                 "WHERE TIME_STEP >= ? AND TIME_STEP <= ? ORDER BY TIME_STEP"),
                  {s.windowStart, s.windowEnd});
    while (ok && q.next()) {
        if (!first.isValid())
            first = q.dateTime(0);
        if (const std::optional<double> value = toNumber(q.text(2)))
            samples.append({q.dateTime(0), q.text(1), *value});
    }
    q.finish();
    for (const Sample& sample : std::as_const(samples))
        ok = ok
            && db.exec(QStringLiteral("UPDATE ANALYSIS_SAMPLES SET SAMPLE_VALUE = ? "
                                      "WHERE TIME_STEP = ? AND PARAMETER_ID = ?"),
                       {QString::number(std::round(sample.value)), sample.time, sample.parameter});
    ok = ok && (!first.isValid() || db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES WHERE TIME_STEP = ?"), {first}))
        && tx.commit();
    if (!ok)
        complain(db.lastError().text);
    return ok;
}

// The reply to a message, empty when the message is not understood.
// Side effects (configuration, window, detection) happen here.
QString handle(Database& db, Session& s, const QString& message, const QString& argument, bool& shutdown)
{
    const QString upper = message.toUpper();
    if (upper.startsWith(QLatin1String("START ")) || upper.startsWith(QLatin1String("RESTART "))) {
        const std::optional<Configuration> config = readConfiguration(argument);
        if (!config) {
            complain(QStringLiteral("cannot read the configuration file ") + argument);
            return message + QStringLiteral(" FAILED");
        }
        s.config = *config;
        s.location = message.section(QLatin1Char(' '), 1).trimmed();
        const QString reference = s.config.variables.value(QStringLiteral("REFERENCE")).trimmed();
        if (!reference.isEmpty() && reference.compare(QLatin1String("FIRST"), Qt::CaseInsensitive) != 0
            && reference.compare(QLatin1String("PREVIOUS"), Qt::CaseInsensitive) != 0) {
            complain(QStringLiteral("REFERENCE must be FIRST or PREVIOUS, not \"%1\"").arg(reference));
            return message + QStringLiteral(" FAILED: REFERENCE must be FIRST or PREVIOUS");
        }
        return message + QStringLiteral(" COMPLETED");
    }
    if (upper == QLatin1String("TIMESTEP START")) {
        s.windowStart = parseDate(argument, DateMask::DateTimeAmPm).value_or(QDateTime());
        return QStringLiteral("TIMESTEP START PROCESSED");
    }
    if (upper == QLatin1String("TIMESTEP END")) {
        s.windowEnd = parseDate(argument, DateMask::DateTimeAmPm).value_or(QDateTime());
        const bool rewrite = s.config.variables.contains(QStringLiteral("REWRITE_SAMPLES"));
        return detect(db, s) && (!rewrite || rewriteSamples(db, s)) ? QStringLiteral("TIMESTEP END PROCESSED")
                                                                    : QStringLiteral("TIMESTEP END FAILED");
    }
    if (upper.startsWith(QLatin1String("STOP")))
        return message + QStringLiteral(" COMPLETED");
    if (upper == QLatin1String("SHUTDOWN")) {
        shutdown = true;
        return QStringLiteral("SHUTDOWN COMPLETED");
    }
    return message + QStringLiteral(" FAILED");
}

void logMessage(const Session& s, const QString& message, const QString& argument)
{
    const QString path = s.config.variables.value(QStringLiteral("MESSAGE_LOG"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((message + QLatin1Char('|') + argument + QLatin1Char('\n')).toLocal8Bit());
}

bool send(Database& db, const QString& to, const QString& from, const QString& text)
{
    const QString error = Message::Add_Message(db, to, from, text, QString());
    if (!error.isEmpty())
        complain(error);
    return error.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Session s;
    s.id = app.arguments().value(1, QStringLiteral("SAMPLE_EDS"));
    const QString connectString = connectStringFor(qEnvironmentVariable("VESTRA_DATABASE"));
    if (connectString.isEmpty()) {
        complain(QStringLiteral("VESTRA_DATABASE does not name a usable database"));
        return 1;
    }
    Database db;
    if (!db.open(connectString, qEnvironmentVariable("PGUSER"), QString())) {
        complain(db.lastError().text);
        return 2;
    }
    QElapsedTimer idle;
    idle.start();
    for (;;) {
        const Message::Received r = Message::Get_Message(db, s.id);
        if (r.status.compare(Message::kNoMessageFound, Qt::CaseInsensitive) == 0) {
            const qint64 waited = idle.elapsed();
            if (waited > kIdleLimitMs)
                return 0;
            // Quick while an answer is likely to be followed by the next
            // message, then easy on the processor.
            if (waited < 2)
                QThread::yieldCurrentThread();
            else
                QThread::usleep(waited < 50 ? 100 : waited < 1000 ? 1000 : 5000);
            continue;
        }
        if (!r.status.isEmpty()) {
            complain(r.status);
            return 2;
        }
        bool shutdown = false;
        const QString reply = handle(db, s, r.message.trimmed(), r.argument.trimmed(), shutdown);
        logMessage(s, r.message, r.argument);
        if (switchedOn(s, "UNEXPECTED_ON", r.message))
            send(db, r.sender, s.id, QStringLiteral("UNEXPECTED REPLY"));
        if (switchedOn(s, "FAIL_ON", r.message))
            send(db, r.sender, s.id, r.message.trimmed() + QStringLiteral(" FAILED"));
        else if (switchedOn(s, "HANG_ON", r.message))
            QThread::msleep(static_cast<unsigned long>(
                1000 * toNumber(s.config.variables.value(QStringLiteral("HANG_SECONDS"))).value_or(600)));
        else if (!switchedOn(s, "SILENT_ON", r.message))
            send(db, r.sender, s.id, reply);
        if (shutdown)
            return 0;
        idle.restart();
    }
}
