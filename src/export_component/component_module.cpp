/*
 * Implements the per-thread module that job objects share. Notices are appended as tab-separated
 * lines to a log in the program folder and passed to the client's hook. LoadComponentSettings
 * resets the settings to defaults, reads the store and copies the fields the shared routines need
 * into ctx.settings. connect and closeConnection manage the module's own database connection and
 * keep ctx.sharedConnection pointing at it. module() hands each thread its own instance.
 */
#include "export_component/component_module.h"

#include "foundation/db_oracle.h"
#include "foundation/settings.h"
#include "foundation/text_format.h"
#include "platform/program_folder.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace vestra::exportcomponent {

namespace {

const QString kReadRegistryTitle = QStringLiteral("Read Registry");
const QString kTypeMismatchText = QStringLiteral("Type mismatch");

// A 16-bit setting; a failure text when it cannot be read as one.
std::optional<QString> readInt16(const SettingsStore& store, const char* key, qint16& value)
{
    const auto text = store.read(QLatin1String(key));
    if (!text)
        return std::nullopt;
    const auto number = toNumber(*text);
    if (!number)
        return kTypeMismatchText;
    const auto whole = toInt16(*number);
    if (!whole)
        return kOverflowText;
    value = *whole;
    return std::nullopt;
}

} // namespace

Answer NoticeDialogs::message(const QString& text, Buttons, Icon, const QString& title)
{
    // If the log cannot be opened the line is dropped, but the hook still runs and the answer is
    // still Ok.
    QFile log(QDir(programFolder()).filePath(QStringLiteral("VESTRA-Export.log")));
    if (log.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&log);
        // An empty title is logged as the program title.
        out << QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP")) << '\t'
            << (title.isEmpty() ? kProgramTitle : title) << '\t' << text << '\n';
    }
    if (hook)
        hook(text, title);
    return Answer::Ok;
}

// dialogs is declared before ctx in the class, so it is already built when ctx takes it.
ComponentModule::ComponentModule() : ctx(dialogs, SettingsStore(settingsFilePath()))
{
    ctx.programFolder = programFolder();
    // Any run failure reported through the context becomes lastError and, while a dataset export
    // has set debugLine, also a line in its debug log.
    ctx.runFailureSink = [this](const QString& text) {
        lastError = text;
        if (debugLine)
            debugLine(text);
    };
}

void ComponentModule::LoadComponentSettings()
{
    // Resetting first makes every key missing from the store fall back to the struct defaults,
    // such as EDSStart 2.
    settings = ComponentSettings{};
    const SettingsStore store(settingsFilePath());
    ctx.settingsStore = store;
    ctx.programFolder = programFolder();
    const auto text = [&](const char* key) { return store.read(QLatin1String(key)).value_or(QString()); };
    // A stored number that is not one reads as 0.
    const auto real = [&](const char* key, double fallback) {
        const auto stored = store.read(QLatin1String(key));
        return stored ? toNumber(*stored).value_or(0.0) : fallback;
    };
    settings.OracleConnectString = text("OracleConnectString");
    settings.Server = text("Server");
    settings.Username = text("Username");
    settings.Password = PasswordUnscramble(text("Password"));
    settings.ThresholdIncrement = real("ThresholdIncrement", 0.2);
    settings.ThresholdMaximum = real("ThresholdMaximum", 1.0);
    std::optional<QString> failure;
    // A non-numeric AlarmBuffer quietly becomes 0, while a non-numeric EDSStart or EDSEnd raises
    // "Type mismatch"; the first failure stops the chain, so an overflowing EDSStart leaves EDSEnd
    // at its default 0.
    if (const auto stored = store.read(QStringLiteral("AlarmBuffer")); stored && !toNumber(*stored))
        settings.AlarmBuffer = 0;
    else
        failure = readInt16(store, "AlarmBuffer", settings.AlarmBuffer);
    if (!failure)
        failure = readInt16(store, "EDSStart", settings.EDSStart);
    if (!failure)
        failure = readInt16(store, "EDSEnd", settings.EDSEnd);
    if (failure)
        notice(*failure, kReadRegistryTitle);

    // What the shared routines read of the settings.
    ctx.settings.OracleConnectString = settings.OracleConnectString;
    ctx.settings.Username = settings.Username;
    ctx.settings.Password = settings.Password;
    ctx.settings.EDSStart = settings.EDSStart;
    ctx.settings.EDSEnd = settings.EDSEnd;
}

void ComponentModule::connect()
{
    // On failure the closed object is kept, so connected() is false yet ctx.sharedConnection still
    // points at it.
    closeConnection();
    connection = std::make_unique<Database>();
    if (!connection->open(settings.OracleConnectString, settings.Username, settings.Password)) {
        notice(connectFailureText(connection->lastError()));
        connection->close();
    }
    ctx.sharedConnection = connection.get();
}

void ComponentModule::closeConnection()
{
    // The shared pointer is cleared before the connection is destroyed, so ctx never holds a
    // pointer to a freed object.
    ctx.sharedConnection = nullptr;
    if (connection)
        connection->close();
    connection.reset();
}

ComponentModule& module()
{
    // Each thread gets its own module, built on that thread's first call.
    thread_local ComponentModule m;
    return m;
}

} // namespace vestra::exportcomponent
