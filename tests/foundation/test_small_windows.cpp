/*
 * Tests the splash screen, the About list and the user guide. The splash must show the version and
 * the user and computer names held in AppContext, then delete itself after its timer. The guide is
 * a PDF written under a documentation folder by ensureUserGuide and shown by PDFViewer. The tests
 * check that a current file is kept and a stale one rewritten, and that section 2 of the HTML
 * names both first starts. They also check that the printed text carries every import-format
 * title, code line and id whole, inside the right margin.
 */
#include "foundation/about.h"
#include "foundation/app_context.h"
#include "foundation/pdf_viewer.h"
#include "foundation/splash.h"
#include "foundation/user_guide.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace vestra;

class TestSmallWindows : public QObject {
    Q_OBJECT

private slots:
    void splashShowsVersionAndNamesThenGoes()
    {
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("s.ini"))));
        ctx.logonUserName = QStringLiteral("analyst");
        // An empty computer name still leaves the label its "System: " prefix.
        ctx.computerName = QString();
        // The QPointer goes null once the splash is deleted, which is how the test sees it close
        // itself.
        QPointer<Splash> splash = new Splash(ctx);
        splash->show();
        QCOMPARE(splash->lblVersion->text(), QStringLiteral("Version: 4.4.22"));
        QCOMPARE(splash->lblUser->text(), QStringLiteral("User: analyst"));
        QCOMPARE(splash->lblCPU->text(), QStringLiteral("System: "));
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(splash->timer->interval(), 2000);
        // The timer runs 2000 ms; the 30 s limit only bounds a hung run.
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 30000);
    }

    void aboutListStartsWithTheVersion()
    {
        About about;
        // The list is filled here from AboutLines, so the test checks that function's order: the
        // version first, then a blank line.
        about.lstOthers->addItems(AboutLines());
        QCOMPARE(about.windowTitle(), QStringLiteral("About VESTRA"));
        QVERIFY(about.lstOthers->count() > 2);
        QCOMPARE(about.lstOthers->item(0)->text(), QStringLiteral("VESTRA-WB 4.4.22"));
        QCOMPARE(about.lstOthers->item(1)->text(), QString());
    }

    void userGuideIsWrittenOnceAndShown()
    {
        auto dir = test::tempDir();
        // userGuidePath only builds the path. The file appears once the viewer or ensureUserGuide
        // runs.
        const QString path = userGuidePath(dir->path());
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("VESTRA4.0-WB-Users-Guide.pdf"));
        QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral("VESTRA Documentation"));
        {
            // Building the viewer must leave a loaded guide with at least two pages, and the block
            // ends the viewer before the file is reopened.
            PDFViewer viewer(dir->path());
            QCOMPARE(viewer.windowTitle(), QStringLiteral("VESTRA-WB 4.0 User Guide"));
            QCOMPARE(viewer.document->status(), QPdfDocument::Status::Ready);
            QVERIFY(viewer.document->pageCount() >= 2);
        }
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        pdf.close();

        // A guide already in place is kept; one left by another version is replaced.
        const QDateTime written = QFileInfo(path).lastModified();
        QTest::qWait(20);
        QVERIFY(ensureUserGuide(path));
        QCOMPARE(QFileInfo(path).lastModified(), written);
        // A short file that starts like a PDF but is not the guide must still be replaced; the
        // reread must find at least two pages.
        QVERIFY(pdf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pdf.write("%PDF-1.4 stale");
        pdf.close();
        QVERIFY(ensureUserGuide(path));
        QPdfDocument reread;
        QCOMPARE(reread.load(path), QPdfDocument::Error::None);
        QVERIFY(reread.pageCount() >= 2);
    }

    // Section 2 tells both first starts apart: through scripts/run, connected
    // to the embedded database; any other way, with no database chosen.
    void guideSectionTwoNamesBothFirstStarts()
    {
        const QString html = userGuideHtml();
        const qsizetype from = html.indexOf(QLatin1String("<h2>2. "));
        // Section 2 is the text from its heading up to section 3's heading. If "<h2>3. " is
        // absent, indexOf gives -1, the length goes negative and mid takes the rest.
        const QString section = html.mid(from, html.indexOf(QLatin1String("<h2>3. ")) - from);
        QVERIFY(from >= 0);
        for (const char* named : {"scripts/run", "vestra.db", "Oracle Server is not connected."})
            QVERIFY2(section.contains(QLatin1String(named)), named);
    }

    // The guide window holds the import file formats of docs/import-formats.md:
    // its own section and the title of every section of the document.
    void guideWindowShowsTheImportFormats()
    {
        auto dir = test::tempDir();
        PDFViewer viewer(dir->path());
        QCOMPARE(viewer.document->status(), QPdfDocument::Status::Ready);
        QString text;
        for (int page = 0; page < viewer.document->pageCount(); ++page)
            text += viewer.document->getAllText(page).text() + QLatin1Char('\n');
        // simplified merges line breaks and runs of spaces, so a title wrapped across lines in the
        // PDF still matches.
        text = text.simplified();

        QFile formats(QStringLiteral(":/guide/import-formats.md"));
        QVERIFY(formats.open(QIODevice::ReadOnly));
        // Section 5's own title is added by hand, and the markdown's "## " lines supply the rest.
        // "13. Batch runs" is checked to be sure those headings were found.
        QStringList titles{QStringLiteral("5. Import file formats")};
        for (const QString& line : QString::fromUtf8(formats.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("## ")))
                titles << line.mid(3).simplified();
        QVERIFY(titles.contains(QStringLiteral("13. Batch runs")));
        for (const QString& title : std::as_const(titles))
            QVERIFY2(text.contains(title), qPrintable(title));
        // The text after the last title is there too, not swallowed by the markup.
        QVERIFY(text.contains(QStringLiteral("Run ids continue from the largest stored one.")));
    }

    // Every header line and example of the import formats stands whole on one
    // line of the printed guide, and no table cell breaks an id inside it.
    void guideLinesAreWhole()
    {
        auto dir = test::tempDir();
        const QString path = userGuidePath(dir->path());
        QVERIFY(ensureUserGuide(path));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
        QStringList printed;
        for (int page = 0; page < pdf.pageCount(); ++page) {
            const QPdfSelection text = pdf.getAllText(page);
            // Printed lines are split on CR, LF and U+2028, with runs of them merged.
            printed += text.text().split(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}]+")));
            // Nothing runs into the right margin, let alone past the page's edge.
            const double rightMargin = pdf.pagePointSize(page).width() - 72 * 2 / 2.54;
            QVERIFY2(text.boundingRectangle().right() <= rightMargin, qPrintable(QString::number(page + 1)));
        }
        for (QString& line : printed)
            line = line.trimmed();

        QFile formats(QStringLiteral(":/guide/import-formats.md"));
        QVERIFY(formats.open(QIODevice::ReadOnly));
        QStringList codeLines;
        QStringList ids;
        bool inCode = false;
        // A fence line toggles inCode, and lines inside fences are examples. Outside them, a first
        // table cell in upper case with an underscore and no space, such as PARAMETER_TYPE_ID,
        // counts as an id.
        for (const QString& line : QString::fromUtf8(formats.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("```")))
                inCode = !inCode;
            else if (inCode)
                codeLines << line;
            else if (const QString cell = line.section(QLatin1Char('|'), 1, 1).trimmed();
                     cell.contains(QLatin1Char('_')) && cell == cell.toUpper() && !cell.contains(QLatin1Char(' ')))
                ids << cell;
        }
        QVERIFY(codeLines.contains(QStringLiteral("BATCH_ID,EVENT_START_TIME_STEP,CONTAMINANT_ID,"
                                                  "CONTAMINANT_CONCENTRATION,EVENT_PROFILE")));
        QVERIFY(ids.contains(QStringLiteral("PARAMETER_TYPE_ID")));
        for (const QString& line : std::as_const(codeLines))
            QVERIFY2(std::any_of(printed.cbegin(), printed.cend(),
                                 [&](const QString& l) { return l == line || l.startsWith(line + QLatin1Char(' ')); }),
                     qPrintable(line));
        // Each neighbouring pair of printed lines is tried against every split of every id. For
        // example, cut 10 of PARAMETER_TYPE_ID checks "PARAMETER_" ending one line and "TYPE_ID"
        // starting the next.
        for (qsizetype i = 0; i + 1 < printed.size(); ++i)
            for (const QString& id : std::as_const(ids))
                for (qsizetype cut = 1; cut < id.size(); ++cut)
                    QVERIFY2(!(printed[i].endsWith(id.left(cut)) && printed[i + 1].startsWith(id.mid(cut))),
                             qPrintable(printed[i] + QStringLiteral(" / ") + printed[i + 1]));
    }
};

QTEST_MAIN(TestSmallWindows)
#include "test_small_windows.moc"
