/*
 * Tests loading and saving the program's Settings through a SettingsStore file, and the password
 * scrambling that storage relies on. LoadSettings replaces what the struct held and falls back to
 * defaults when a key is absent, empty, unparsable or out of range. It rounds halves to even for
 * the whole-number fields tested. SaveSettings followed by LoadSettings must give each value back,
 * while the file keeps the password scrambled and stays unreadable to group and others. Other
 * cases run the first-start script, check the scramble format and round trip, and check a registry
 * string helper.
 */
#include "foundation/settings.h"
#include "platform/database.h"
#include "platform/settings_store.h"
#include "support/fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace vestra;

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void emptyStoreLoadsDefaults()
    {
        auto dir = test::tempDir();
        SettingsStore store(dir->filePath(QStringLiteral("s.ini")));
        Settings s;
        // Two fields get non-default values first, to show that LoadSettings replaces them rather
        // than leaving them as they were.
        s.AlarmBuffer = 99;
        s.OracleConnectString = QStringLiteral("x");
        LoadSettings(s, store);
        QCOMPARE(s.OracleConnectString, QString());
        QCOMPARE(s.ThresholdIncrement, 0.1);
        QCOMPARE(s.ThresholdMultiplier, 0.0);
        QCOMPARE(s.ThresholdMaximum, 1.0);
        QCOMPARE(s.AlarmBuffer, qint16(5));
        QCOMPARE(s.RequiredRatio, 0.1);
        QCOMPARE(s.EDSResponse, qint16(1000));
        // EDSStart and EDSEnd are optional, yet with nothing stored they still come back holding 3
        // and 0, not empty.
        QCOMPARE(s.EDSStart, std::optional<double>(3));
        QCOMPARE(s.EDSEnd, std::optional<double>(0));
        QCOMPARE(s.ThresholdMinimum, 0.0);
    }

    // scripts/run starts a new user on the embedded database, and leaves the
    // store alone from then on.
    void firstStartSettingsConnectToTheEmbeddedDatabase()
    {
        auto dir = test::tempDir();
        const QString path = dir->filePath(QStringLiteral("config/VESTRA.ini"));
        // The script is run twice. VESTRA_SETTINGS points it at the temporary file, so the file
        // under test is the only one it writes.
        const auto runScript = [&] {
            QProcess script;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VESTRA_SETTINGS"), path);
            script.setProcessEnvironment(env);
            script.start(QStringLiteral(VESTRA_SCRIPTS_DIR "/first-start-settings"), {});
            // Success needs the script to finish within waitForFinished's default wait, exit
            // normally and return 0.
            return script.waitForFinished() && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
        };
        QVERIFY(runScript());
        SettingsStore store(path);
        Settings s;
        LoadSettings(s, store);
        QCOMPARE(s.Server, QStringLiteral("vestra.db"));
        QCOMPARE(s.OracleConnectString, connectStringFor(QStringLiteral("vestra.db")));
        QCOMPARE(s.Username, QString());
        QCOMPARE(s.Password, QString());
        QCOMPARE(s.AlarmBuffer, qint16(5));
        // Only the group and other read bits are masked, so the check holds whatever the owner's
        // bits are.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        // A changed server is saved and the script is run again. The saved value must survive,
        // showing the script fills only a store that is not yet set.
        s.Server = QStringLiteral("postgresql://db.example/vestra");
        QVERIFY(SaveSettings(s, store));
        QVERIFY(runScript());
        LoadSettings(s, store);
        QCOMPARE(s.Server, QStringLiteral("postgresql://db.example/vestra"));
    }

    void storedNumberConversion_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("loaded");
        // 2.5 gives 2 and 3.5 gives 4: halves go to the nearest even integer, not always up.
        QTest::newRow("alarm buffer 2.5 rounds to even") << "AlarmBuffer" << "2.5" << 2.0;
        QTest::newRow("alarm buffer 3.5 rounds to even") << "AlarmBuffer" << "3.5" << 4.0;
        // Text that is not a number, empty text, and 40000 (past qint16's 32767) all fall back to
        // the default 5 instead of being cut down.
        QTest::newRow("alarm buffer not a number") << "AlarmBuffer" << "abc" << 5.0;
        QTest::newRow("alarm buffer empty") << "AlarmBuffer" << "" << 5.0;
        QTest::newRow("alarm buffer beyond 16 bits") << "AlarmBuffer" << "40000" << 5.0;
        QTest::newRow("eds start keeps its fraction") << "EDSStart" << "1.5" << 1.5;
        // Empty EDSStart loads as the default 3, not as an empty optional.
        QTest::newRow("eds start empty is the default") << "EDSStart" << "" << 3.0;
        QTest::newRow("response rounds") << "EDSResponse" << "12.5" << 12.0;
    }

    void storedNumberConversion()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(double, loaded);
        auto dir = test::tempDir();
        SettingsStore store(dir->filePath(QStringLiteral("s.ini")));
        QVERIFY(store.write(key, stored));
        Settings s;
        LoadSettings(s, store);
        // One double column serves all three keys, and the field is picked by key. A -1 result
        // would expose an empty EDSStart.
        const double actual = key == QLatin1String("AlarmBuffer") ? s.AlarmBuffer
            : key == QLatin1String("EDSResponse")                ? s.EDSResponse
                                                                  : s.EDSStart.value_or(-1);
        QCOMPARE(actual, loaded);
    }

    void saveThenLoadGivesEveryValueBack()
    {
        auto dir = test::tempDir();
        const QString path = dir->filePath(QStringLiteral("s.ini"));
        SettingsStore store(path);
        Settings s;
        s.OracleConnectString = QStringLiteral("Driver={SQLite};Server=/tmp/x.db;");
        // The server's leading space and the password's non-ASCII letter, space, ";" and "=" check
        // that nothing is trimmed or broken by the ini format.
        s.Server = QStringLiteral(" /tmp/x.db");
        s.Username = QStringLiteral("analyst");
        s.Password = QStringLiteral("p\u00e4ss w0rd;=");
        // These values need many significant digits in the file to come back equal.
        s.ThresholdIncrement = 0.123456789012345;
        s.ThresholdMultiplier = 2.5;
        s.ThresholdMaximum = 123456.789012345;
        s.ThresholdMinimum = -0.5;
        s.AlarmBuffer = 7;
        s.RequiredRatio = 1.0 / 3.0;
        // 32767 is the largest qint16, the top of EDSResponse's range.
        s.EDSResponse = 32767;
        // An empty EDSStart is saved as empty text, and that loads back as the default 3.
        s.EDSStart = std::nullopt;
        s.EDSEnd = 1.5;
        QVERIFY(SaveSettings(s, store));

        Settings back;
        LoadSettings(back, store);
        QCOMPARE(back.OracleConnectString, s.OracleConnectString);
        QCOMPARE(back.Server, s.Server);
        QCOMPARE(back.Username, s.Username);
        QCOMPARE(back.Password, s.Password);
        QCOMPARE(back.ThresholdIncrement, s.ThresholdIncrement);
        QCOMPARE(back.ThresholdMultiplier, s.ThresholdMultiplier);
        QCOMPARE(back.ThresholdMaximum, s.ThresholdMaximum);
        QCOMPARE(back.ThresholdMinimum, s.ThresholdMinimum);
        QCOMPARE(back.AlarmBuffer, s.AlarmBuffer);
        // RequiredRatio, 1/3, is compared at 15 significant digits, so last-bit differences after
        // the text round trip do not fail the case.
        QCOMPARE(QString::number(back.RequiredRatio, 'g', 15), QString::number(s.RequiredRatio, 'g', 15));
        QCOMPARE(back.EDSResponse, s.EDSResponse);
        QCOMPARE(back.EDSStart, std::optional<double>(3)); // stored empty, loads the default
        QCOMPARE(back.EDSEnd, s.EDSEnd);

        // The file lands in section [General], readable by its owner only, password not in clear.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        QVERIFY(content.startsWith("[General]"));
        // A fragment of the clear password must not appear anywhere in the file.
        QVERIFY(!content.contains("w0rd"));
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    void everyCharacterSurvivesScrambling()
    {
        // Holds code points 1 to 255: every Latin-1 character except NUL.
        QString all;
        for (int c = 1; c <= 255; ++c)
            all += QChar(c);
        // Twenty rounds are run, so each output that PasswordScramble produces over the rounds
        // must unscramble to the input.
        for (int round = 0; round < 20; ++round)
            QCOMPARE(PasswordUnscramble(PasswordScramble(all)), all);
        QCOMPARE(PasswordScramble(QString()), QString());
        QCOMPARE(PasswordUnscramble(QString()), QString());
    }

    // Scrambled text is one group per input character: a digit n from 1 to 9, then n printable
    // non-space characters. So six letters must give six groups.
    void kCharactersGiveKGroups()
    {
        const QString scrambled = PasswordScramble(QStringLiteral("secret"));
        int groups = 0;
        // p moves by n + 1 to the next group's digit, and groups counts the steps.
        for (int p = 0; p < scrambled.size(); ++groups) {
            QVERIFY(scrambled[p].isDigit());
            const int n = scrambled[p].digitValue();
            QVERIFY(n >= 1 && n <= 9);
            for (int i = 1; i <= n; ++i)
                QVERIFY(scrambled[p + i].isPrint() && !scrambled[p + i].isSpace());
            p += n + 1;
        }
        QCOMPARE(groups, 6);
    }

    void registryStringKeepsItsValueAndBlanksEmptyData()
    {
        auto dir = test::tempDir();
        Registry registry(dir->filePath(QStringLiteral("registry.ini")));
        const QString key = QStringLiteral("SOFTWARE\\Text\\Engine");
        WriteRegistryString(registry, RegistryRoot::LocalMachine, key, QStringLiteral("ImportMixedTypes"),
                            QStringLiteral("Text"));
        // Empty data is stored as a single space, as the read below shows.
        WriteRegistryString(registry, RegistryRoot::LocalMachine, key, QStringLiteral("MaxScanRows"), QString());
        QCOMPARE(registry.string(RegistryRoot::LocalMachine, key, QStringLiteral("ImportMixedTypes")),
                 std::optional<QString>(QStringLiteral("Text")));
        QCOMPARE(registry.string(RegistryRoot::LocalMachine, key, QStringLiteral("MaxScanRows")),
                 std::optional<QString>(QStringLiteral(" ")));
        // The value was written only under LocalMachine, so CurrentUser finds nothing.
        QCOMPARE(registry.string(RegistryRoot::CurrentUser, key, QStringLiteral("MaxScanRows")), std::nullopt);
    }

    void unscramblingForeignTextDoesNotHang()
    {
        // Inputs not made by PasswordScramble (a zero count, a 9 with nothing after it, plain
        // words) must come back without hanging and no longer than the input.
        QVERIFY(PasswordUnscramble(QStringLiteral("0abc9")).size() <= 5);
        QVERIFY(PasswordUnscramble(QStringLiteral("not scrambled at all")).size() < 20);
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
