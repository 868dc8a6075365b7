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
#include <QPointer>
#include <QTest>
#include <QTimer>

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
        ctx.computerName = QString();
        QPointer<Splash> splash = new Splash(ctx);
        splash->show();
        QCOMPARE(splash->lblVersion->text(), QStringLiteral("Version: 4.4.22"));
        QCOMPARE(splash->lblUser->text(), QStringLiteral("User: analyst"));
        QCOMPARE(splash->lblCPU->text(), QStringLiteral("System: "));
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(splash->timer->interval(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 3000);
    }

    void aboutListStartsWithTheVersion()
    {
        About about;
        about.lstOthers->addItems(AboutLines());
        QCOMPARE(about.windowTitle(), QStringLiteral("About VESTRA"));
        QVERIFY(about.lstOthers->count() > 2);
        QCOMPARE(about.lstOthers->item(0)->text(), QStringLiteral("VESTRA-WB 4.4.22"));
        QCOMPARE(about.lstOthers->item(1)->text(), QString());
    }

    void userGuideIsWrittenOnceAndShown()
    {
        auto dir = test::tempDir();
        const QString path = userGuidePath(dir->path());
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("VESTRA4.0-WB-Users-Guide.pdf"));
        QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral("VESTRA Documentation"));
        {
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
        QVERIFY(pdf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pdf.write("%PDF-1.4 stale");
        pdf.close();
        QVERIFY(ensureUserGuide(path));
        QPdfDocument reread;
        QCOMPARE(reread.load(path), QPdfDocument::Error::None);
        QVERIFY(reread.pageCount() >= 2);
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
        text = text.simplified();

        QFile formats(QStringLiteral(":/guide/import-formats.md"));
        QVERIFY(formats.open(QIODevice::ReadOnly));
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
};

QTEST_MAIN(TestSmallWindows)
#include "test_small_windows.moc"
