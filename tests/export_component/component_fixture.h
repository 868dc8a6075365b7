#pragma once

// Loads the export component as its client does and runs its jobs on a
// schema-filled database named in a settings file of the test's own.

#include "export_component/export_interface.h"
#include "foundation/settings.h"
#include "platform/settings_store.h"
#include "support/batch_fixture.h"
#include "support/write_limit.h"

#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QTimer>


namespace vestra::test {

using exportcomponent::clsMain;
using exportcomponent::StatusKind;

// The component library as the build lays it out.
inline QString componentLibraryPath()
{
    return exportcomponent::libraryPath(toolPath(QStringLiteral("../src")));
}

// What a job reported.
struct JobRecord {
    QStringList texts;
    QList<StatusKind> kinds;
    QStringList notices; // "title: text"
    bool done = false;
};

class ComponentFixture {
public:
    // Opens the library database on the engine and points the component's
    // settings and program folder at it.
    bool open(Engine engine)
    {
        if (!library.open(engine))
            return false;
        qputenv("VESTRA_HOME", library.dir->filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("VESTRA_SETTINGS", settingsPath().toLocal8Bit());
        const QSqlDatabase h = library.db.handle();
        SettingsStore store(settingsPath());
        if (engine == Engine::SQLite)
            store.write(QStringLiteral("OracleConnectString"), connectStringFor(h.databaseName()));
        else
            store.write(QStringLiteral("OracleConnectString"),
                        connectStringFor(QStringLiteral("postgresql://%1:%2/%3")
                                             .arg(h.hostName())
                                             .arg(h.port())
                                             .arg(h.databaseName())));
        store.write(QStringLiteral("Username"), postgresUser());
        store.write(QStringLiteral("Password"), PasswordScramble(postgresPassword()));
        factory = reinterpret_cast<exportcomponent::Factory>(
            QLibrary(componentLibraryPath()).resolve(exportcomponent::kFactorySymbol));
        return factory != nullptr;
    }

    QString settingsPath() const { return library.dir->filePath(QStringLiteral("settings.ini")); }
    QString folder() const { return library.dir->path(); }
    void setSetting(const QString& key, const QString& value)
    {
        SettingsStore(settingsPath()).write(key, value);
    }

    // A new object whose texts and notices go into record.
    clsMain* create(JobRecord& record)
    {
        clsMain* job = factory();
        job->setStatusHandler([this, &record](const QString& text, StatusKind kind) {
            record.texts << text;
            record.kinds << kind;
            if (kind == StatusKind::Done)
                record.done = true;
            if (onStatus)
                onStatus(record);
        });
        job->setNoticeHandler([&record](const QString& text, const QString& title) {
            record.notices << title + QStringLiteral(": ") + text;
        });
        return job;
    }

    // Runs one job to its DONE; the texts it raised.
    JobRecord run(const QString& dirname, const QString& locations, const QString& type, bool dataFormat = false,
                  bool twelveHour = false, bool baseline = false, double threshold = 0, bool eventStatus = false,
                  bool overwrite = false, const QString& start = {}, const QString& end = {})
    {
        JobRecord record;
        clsMain* job = create(record);
        if (job->Export(dirname, locations, start, end, type, dataFormat, twelveHour, baseline, threshold,
                        eventStatus, overwrite))
            if (!QTest::qWaitFor([&] { return record.done; }, 60000))
                record.texts << QStringLiteral("<no DONE>");
        job->Release();
        return record;
    }

    BatchLibrary library;
    exportcomponent::Factory factory = nullptr;
    // When set, runs in the Status handler of the fixture's objects once the
    // text is recorded.
    std::function<void(const JobRecord&)> onStatus;
};

// A client's window that reads through the component while a job runs: at
// every pass of the event loop (the job's yields, and the Status handler of
// the fixture's objects, which lets events run while it lives) a second object
// runs a statement on the module connection.
class WindowReads {
public:
    explicit WindowReads(ComponentFixture& c) : m_fixture(c), m_object(c.create(m_record))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, folder = c.folder()] {
            // A batch without runs: the member reads its runs and writes nothing.
            if (m_object->ExportPostedDataByTimeNoBase(folder, QStringLiteral("NO SUCH BATCH"), false, false))
                ++m_ran;
        });
        m_timer.start();
        c.onStatus = [this](const JobRecord& record) {
            if (record.texts.size() == 1)
                m_atStart = m_ran;
            QCoreApplication::processEvents();
            if (record.done)
                m_atDone = m_ran;
        };
    }
    ~WindowReads()
    {
        m_fixture.onStatus = nullptr;
        m_timer.stop();
        m_object->Release();
    }
    // The statements that ran between the first Status text of the last job
    // and its DONE (those refused inside the job's transactions not counted).
    int duringJob() const { return m_atDone - m_atStart; }

private:
    ComponentFixture& m_fixture;
    JobRecord m_record;
    clsMain* m_object;
    QTimer m_timer;
    int m_ran = 0;
    int m_atStart = -1;
    int m_atDone = -1;
};

// The names in a folder that start with a file's name: the file and any
// temporary file written for it.
inline QStringList namesFor(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({name + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace vestra::test

#define OPEN_COMPONENT(fixture, engine)                                                                                \
    if ((engine) == vestra::Engine::PostgreSQL && !vestra::test::postgresConfigured())                                 \
        QFAIL("VESTRA_TEST_PG is not set: scripts/test starts the PostgreSQL test server");                          \
    vestra::test::ComponentFixture fixture;                                                                            \
    QVERIFY2(fixture.open(engine), qPrintable(fixture.library.db.lastError().text))
