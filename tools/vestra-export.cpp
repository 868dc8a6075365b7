// Runs one job of the export component from the command line:
//   vestra-export --type KIND [--dir FOLDER] [--locations TEXT] [--start DATE]
//                 [--end DATE] [--data-format] [--twelve-hour] [--baseline]
//                 [--threshold N] [--event-status] [--overwrite] [--library PATH]
// The arguments are those of Export; the database comes from the settings
// store. Prints every Status text; exits 0 when the job succeeded, 1 when it
// reported a failure, 2 when no job ran: the component refused it, or a
// location list did not parse or named no known location.

#include "export_component/export_interface.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibrary>
#include <QTextStream>

using namespace vestra::exportcomponent;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs one job of the VESTRA-Export component."));
    parser.addHelpOption();
    const QCommandLineOption type(QStringLiteral("type"), QStringLiteral("The job kind (ExportType)."),
                                  QStringLiteral("kind"));
    const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("The folder (Dirname)."), QStringLiteral("folder"));
    const QCommandLineOption locations(QStringLiteral("locations"),
                                       QStringLiteral("The batch id, or quoted location ids ('L1','L2')."),
                                       QStringLiteral("text"));
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("StartDate."), QStringLiteral("date"));
    const QCommandLineOption end(QStringLiteral("end"), QStringLiteral("EndDate."), QStringLiteral("date"));
    const QCommandLineOption dataFormat(QStringLiteral("data-format"), QStringLiteral("Time-series layout."));
    const QCommandLineOption twelveHour(QStringLiteral("twelve-hour"), QStringLiteral("12-hour time steps."));
    const QCommandLineOption baseline(QStringLiteral("baseline"), QStringLiteral("Include the baseline run."));
    const QCommandLineOption threshold(QStringLiteral("threshold"), QStringLiteral("Alert threshold."),
                                       QStringLiteral("number"), QStringLiteral("0"));
    const QCommandLineOption eventStatus(QStringLiteral("event-status"), QStringLiteral("Include the event status."));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"), QStringLiteral("Overwrite archived results."));
    const QCommandLineOption library(QStringLiteral("library"), QStringLiteral("The component library to load."),
                                     QStringLiteral("path"));
    parser.addOptions({type, dir, locations, start, end, dataFormat, twelveHour, baseline, threshold, eventStatus,
                       overwrite, library});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    QString path = parser.value(library);
    if (path.isEmpty()) {
        // Beside this program, or where the build puts the library.
        path = libraryPath(QCoreApplication::applicationDirPath());
        QLibrary here(path);
        if (!here.load())
            path = libraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../src"));
    }
    QLibrary component(path);
    const auto create = reinterpret_cast<Factory>(component.resolve(kFactorySymbol));
    if (!create) {
        err << "Cannot load the export component: " << component.errorString() << Qt::endl;
        return 2;
    }
    bool ok = false;
    const QString threshText = parser.value(threshold);
    const double thresholdValue = threshText.toDouble(&ok);
    if (!ok) {
        err << "The threshold is not a number: " << threshText << Qt::endl;
        return 2;
    }

    clsMain* job = create();
    bool failed = false;
    job->setStatusHandler([&](const QString& message, StatusKind kind) {
        out << message << Qt::endl;
        if (kind == StatusKind::Failure)
            failed = true;
        if (kind == StatusKind::Done)
            app.exit(failed ? 1 : 0);
    });
    job->setNoticeHandler([&](const QString& text, const QString& title) {
        err << (title.isEmpty() ? QString() : title + QStringLiteral(": ")) << text << Qt::endl;
    });
    const bool armed = job->Export(parser.value(dir), parser.value(locations), parser.value(start), parser.value(end),
                                   parser.value(type), parser.isSet(dataFormat), parser.isSet(twelveHour),
                                   parser.isSet(baseline), thresholdValue, parser.isSet(eventStatus),
                                   parser.isSet(overwrite));
    if (armed && !takesBatchId(parser.value(type)) && job->jobLocations().isEmpty()) {
        // The component would run such a job over no location and say only
        // DONE; a caller at the command line gets told why nothing was written.
        const QString why = job->lastErrorText();
        err << (why.isEmpty() ? QStringLiteral("No known location in the location list: ") + parser.value(locations)
                              : why)
            << Qt::endl;
        job->Release();
        return 2;
    }
    const int code = armed ? app.exec() : 2;
    job->Release();
    return code;
}
