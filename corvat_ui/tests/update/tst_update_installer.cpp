/*
 * Runs WindowsUpdateInstaller against real files: keeps an update with its description, reads it
 * back, marks it tried, forgets it, and starts it as a separate process. Before each test or data
 * row, LOCALAPPDATA and TMPDIR are pointed into a new temporary directory, so what one row writes
 * is gone before the next. Results and UpdateInstallerError come back through await, after which
 * the tests inspect the folder itself as well as the returned values. The run tests need a record
 * written by the started program, since a detached process gives no exit to wait on.
 */
#include "CoroTest.h"
#include "FileSizeLimit.h"
#include "RecordingInstaller.h"
#include "update/WindowsUpdateInstaller.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Becomes the last folder name under Tarvo/updates. folder() and the path checks spell it out as a
// literal, so change them together.
const QString key = QStringLiteral("checkin");

// Size and hash are computed from the bytes, so the release always matches the file it describes.
// The bytes must not be empty: a size of 0 breaks the entry's rules, and the parsed result is
// dereferenced directly.
AppVersion releaseOf(const QByteArray &bytes, const QString &version, const QString &file)
{
    return *AppVersion::fromJson(QJsonObject{
        {"version", version},
        {"build", 18},
        {"url", "https://download.example.kz/tarvo/" + file},
        {"size", bytes.size()},
        {"sha256", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
        {"date", "2026-12-01T09:30:00.000Z"}});
}

// A file that is missing or can't be opened reads as empty, so a comparison with expected content
// fails instead of stopping the test here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must exist already, because QFile creates files but not directories. The file is
// closed when the local object goes, so the installer sees the full content afterwards.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestUpdateInstaller : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> local;
    // Constructed with the test object, before init() sets the variables, and shared by all tests.
    // It therefore has to look the folders up on each call rather than once in its constructor.
    WindowsUpdateInstaller installer;

    QString folder() const { return local->filePath("Tarvo/updates/checkin"); }

private slots:
    // Qt Test calls this before every test function and again before every data row, so rows of
    // one table can't see each other's files.
    void init()
    {
        local = std::make_unique<QTemporaryDir>();
        qputenv("LOCALAPPDATA", local->path().toLocal8Bit());
        // Run copies go to a temporary folder of this test's own.
        QVERIFY(QDir().mkpath(local->filePath("tmp")));
        // On Unix QDir::tempPath() reads TMPDIR, which is what lets the run test predict where the
        // copy is put.
        qputenv("TMPDIR", local->filePath("tmp").toLocal8Bit());
    }
    void cleanup()
    {
        qunsetenv("LOCALAPPDATA");
        qunsetenv("TMPDIR");
        // Deleting the directory object removes everything below it, including the program copy
        // that run() leaves behind.
        local.reset();
    }

    void folders()
    {
        // The expected paths use the native separator throughout, so a result that mixes in a
        // forward slash on Windows would not compare equal.
        const QString sep = QDir::separator();
        QCOMPARE(WindowsUpdateInstaller::updateFolder(key),
                 local->path() + sep + "Tarvo" + sep + "updates" + sep + "checkin");
        QCOMPARE(WindowsUpdateInstaller::logFolder(), local->path() + sep + "Tarvo" + sep + "logs");
        // Without the variable: the user's data folder here (the temporary folder on Windows).
        qunsetenv("LOCALAPPDATA");
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QCOMPARE(WindowsUpdateInstaller::baseFolder(), data);
        QCOMPARE(WindowsUpdateInstaller::updateFolder(key), data + sep + "Tarvo" + sep + "updates" + sep + "checkin");
        QCOMPARE(WindowsUpdateInstaller::logFolder(), data + sep + "Tarvo" + sep + "logs");
    }

    // The rule the rows pin down: a final .exe in any letter case is replaced by .log, and any
    // other name gets .log appended whole.
    void logFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("log");
        QTest::newRow("upper-case extension") << "Setup.EXE"
                                              << "Setup.log";
        QTest::newRow("lower-case") << "tarvo-checkin-0.2.0-18.exe"
                                    << "tarvo-checkin-0.2.0-18.log";
        QTest::newRow("no .exe") << "setup.msi"
                                 << "setup.msi.log";
        QTest::newRow("only the last .exe") << "a.exe.exe"
                                            << "a.exe.log";
        QTest::newRow("exe not at the end") << "setup.exe1"
                                            << "setup.exe1.log";
    }
    void logFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, log);
        QCOMPARE(WindowsUpdateInstaller::logFileName(fileName), log);
    }

    // Follows one release through its whole life: keep, kept, tried, kept again, forget.
    void keepAndReadBack()
    {
        const QByteArray bytes = "MZ installer 0.2.0";
        const AppVersion release = releaseOf(bytes, "0.2.0", "Setup.exe");
        await(installer.keep(key, release, bytes));

        // The installer and its description, nothing half-written.
        QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name), (QStringList{"Setup.exe", "update.json"}));
        QCOMPARE(readAll(folder() + "/Setup.exe"), bytes);
        // The description is the release's own JSON text with a "tried" member added. Comparing
        // the text rather than parsed values also fixes the order of the members.
        QCOMPARE(readAll(folder() + "/update.json"), release.toJsonText({{"tried", false}}));

        std::optional<KeptUpdate> kept = await(installer.kept(key));
        QVERIFY(kept);
        QCOMPARE(kept->release, release);
        QCOMPARE(kept->bytes, bytes);
        QVERIFY(!kept->tried);

        // Marked tried: the other members stay in their order.
        await(installer.tried(key));
        QCOMPARE(readAll(folder() + "/update.json"), release.toJsonText({{"tried", true}}));
        QVERIFY(await(installer.kept(key))->tried);

        await(installer.forget(key));
        // forget() has to remove the key's folder itself, not just the two files in it.
        QVERIFY(!QDir(folder()).exists());
        QVERIFY(!await(installer.kept(key)));
        await(installer.forget(key)); // nothing there: no failure
    }

    // The two releases have different file names, so merely writing the new files would leave
    // tarvo-0.2.0.exe behind and the listing would show it. The tried mark belongs to the release,
    // not to the key: 0.3.0 starts untried although 0.2.0 was marked.
    void keepReplacesThePreviousRelease()
    {
        await(installer.keep(key, releaseOf("old", "0.2.0", "tarvo-0.2.0.exe"), "old"));
        await(installer.tried(key));
        await(installer.keep(key, releaseOf("new", "0.3.0", "tarvo-0.3.0.exe"), "new"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name), (QStringList{"tarvo-0.3.0.exe", "update.json"}));
        const std::optional<KeptUpdate> kept = await(installer.kept(key));
        QCOMPARE(kept->release.version, QStringLiteral("0.3.0"));
        QVERIFY(!kept->tried);
    }

    // A disk that fills while the installer is written: the keep fails, the release
    // kept before stays kept, untouched, and nothing of the new one is left beside it.
    // Once the disk has room, the new release replaces the old one.
    void keepOnAFullDisk()
    {
        const AppVersion old = releaseOf("old", "0.2.0", "tarvo-0.2.0.exe");
        await(installer.keep(key, old, "old"));
        // Marking the old release makes a rewritten description detectable: had the failed keep
        // restored it from the release alone, tried would be false below.
        await(installer.tried(key));
        // 256 KiB against a limit of 64 KiB, so the write has to fail partway through the
        // installer, while the three bytes of the old one fit easily.
        const QByteArray bytes(256 * 1024, 'x');
        const AppVersion release = releaseOf(bytes, "0.3.0", "tarvo-0.3.0.exe");
        {
            // The limit object lives only inside this block. It has to be gone before the second
            // keep, which writes the same 256 KiB and must succeed.
            const FileSizeLimit full(64 * 1024);
            QVERIFY_THROWS_EXCEPTION(UpdateInstallerError, await(installer.keep(key, release, bytes)));
        }
        std::optional<KeptUpdate> kept = await(installer.kept(key));
        QVERIFY(kept);
        QCOMPARE(kept->release, old);
        QCOMPARE(kept->bytes, QByteArray("old"));
        QVERIFY(kept->tried);
        QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name), (QStringList{"tarvo-0.2.0.exe", "update.json"}));
        // Lists the parent folder, hidden entries aside, to catch a staging folder left next to
        // the key's own one.
        QCOMPARE(QDir(local->filePath("Tarvo/updates")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"checkin"});

        await(installer.keep(key, release, bytes));
        kept = await(installer.kept(key));
        QCOMPARE(kept->release, release);
        QCOMPARE(kept->bytes, bytes);
        QVERIFY(!kept->tried);
        QCOMPARE(QDir(local->filePath("Tarvo/updates")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"checkin"});
    }

    void keepWritesOnlyInsideItsFolder()
    {
        // A server-given name that would climb out of the folder is written as setup.exe.
        AppVersion release = releaseOf("x", "0.2.0", "a.exe");
        // The slashes are percent-encoded, so they stay within the last path segment, and only
        // decoding it gives "../../evil.exe". The URL is replaced after parsing, and the setup.exe
        // result shows that keep() takes the name from this field rather than from the earlier
        // a.exe.
        release.url = QUrl("https://download.example.kz/tarvo/..%2F..%2Fevil.exe");
        await(installer.keep(key, release, "x"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name), (QStringList{"setup.exe", "update.json"}));
        QCOMPARE(QDir(local->path()).entryList(QDir::Files), QStringList());
    }

    // Only a JSON true counts as tried: the text "true", the number 1 and a missing member all
    // read as false without making the update unreadable. Where found is false, the last column is
    // a filler.
    void keptDescriptions_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("tried");
        const AppVersion release = releaseOf("MZ", "0.2.0", "Setup.exe");
        QJsonObject object = release.toJson();
        QTest::newRow("tried true") << release.toJsonText({{"tried", true}}) << true << true;
        QTest::newRow("tried as text") << release.toJsonText({{"tried", "true"}}) << true << false;
        QTest::newRow("tried 1") << release.toJsonText({{"tried", 1}}) << true << false;
        QTest::newRow("no tried") << release.toJsonText() << true << false;
        object.insert("size", 0);
        QTest::newRow("entry fails its rules") << QJsonDocument(object).toJson() << false << false;
        QTest::newRow("malformed JSON") << QByteArray("{\"version\":") << false << false;
        QTest::newRow("not an object") << QByteArray("[]") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
    }
    // The installer file is present with matching bytes in every row, so the description alone
    // decides the outcome.
    void keptDescriptions()
    {
        QFETCH(QByteArray, description);
        QFETCH(bool, found);
        QFETCH(bool, tried);
        QVERIFY(QDir().mkpath(folder()));
        writeAll(folder() + "/Setup.exe", "MZ");
        writeAll(folder() + "/update.json", description);
        const std::optional<KeptUpdate> kept = await(installer.kept(key));
        QCOMPARE(kept.has_value(), found);
        if (kept)
            QCOMPARE(kept->tried, tried);
    }

    // The description is valid here and the bytes are complete, but they sit under the .part name.
    // kept() must not take that file for the installer.
    void keptWithoutItsInstaller()
    {
        // A crash between the rename and the description, or the installer removed.
        const AppVersion release = releaseOf("MZ", "0.2.0", "Setup.exe");
        QVERIFY(QDir().mkpath(folder()));
        writeAll(folder() + "/Setup.exe.part", "MZ");
        writeAll(folder() + "/update.json", release.toJsonText({{"tried", false}}));
        QVERIFY(!await(installer.kept(key)));
    }

    // "[1]" is well-formed JSON but not an object, so there is no member to set. tried() must then
    // return without an error and without rewriting the file.
    void triedLeavesABrokenDescriptionAlone()
    {
        QVERIFY(QDir().mkpath(folder()));
        writeAll(folder() + "/update.json", "[1]");
        await(installer.tried(key));
        QCOMPARE(readAll(folder() + "/update.json"), QByteArray("[1]"));
    }

    void runStartsACopyWithTheSilentSwitches_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("log");
        QTest::newRow("its own name") << "Setup.EXE"
                                      << "Setup.EXE"
                                      << "Setup.log";
        // The name holds a path separator, so setup.exe replaces it. The log is named after the
        // replacement: setup.log, not up.log.
        QTest::newRow("a name that is no file name") << "../up.exe"
                                                     << "setup.exe"
                                                     << "setup.log";
    }
    void runStartsACopyWithTheSilentSwitches()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, written);
        QFETCH(QString, log);
        const QString record = local->filePath("record.txt");
        // The started program can learn the record's path only by inheriting this process's
        // environment. The second variable comes back as the "env:" line and proves the
        // inheritance.
        qputenv("TARVO_INSTALLER_RECORD", record.toLocal8Bit());
        qputenv("TARVO_INSTALLER_MARK", "inherited");

        const WindowsUpdateInstaller::Started started = await(installer.run(recordingInstaller, fileName));

        // A copy in a fresh "tarvo-update" folder of the temporary folder, left there.
        const QFileInfo program(started.program);
        QCOMPARE(program.fileName(), written);
        QVERIFY2(program.dir().dirName().startsWith("tarvo-update"), qPrintable(started.program));
        // cleanPath folds the text without touching the disk: "/t/tarvo-update1/.." becomes "/t".
        // The copy's folder must therefore sit directly in the temporary folder.
        QCOMPARE(QDir::cleanPath(program.dir().absolutePath() + "/.."), QDir::cleanPath(QDir::tempPath()));
        QCOMPARE(readAll(started.program), recordingInstaller);
        QVERIFY(QDir(WindowsUpdateInstaller::logFolder()).exists());

        const QString logFile = WindowsUpdateInstaller::logFolder() + QDir::separator() + log;
        const QStringList lines = waitForRecord(record);
        // The record has a fixed order: five arguments at 0 to 4, then the working folder, the
        // variable and the parent's process id at 5 to 7.
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{"arg:/SILENT", "arg:/SUPPRESSMSGBOXES", "arg:/NORESTART", "arg:/CLOSEAPPLICATIONS",
                              "arg:/LOG=" + logFile}));
        // value() gives an empty string past the end of the list, so a short record fails the
        // comparison instead of hitting an assertion.
        QCOMPARE(lines.value(5), "cwd:" + QDir::currentPath());
        QCOMPARE(lines.value(6), QStringLiteral("env:inherited"));
        // Detached: its parent is not this process, so this process ending cannot end it.
        QVERIFY(lines.value(7).startsWith("ppid:"));
        // The prefix check before this is needed, because a missing line would read as empty and
        // pass the inequality too.
        QVERIFY(lines.value(7) != "ppid:" + QString::number(getpid()));
    }

    // The bytes can be written out as a file but not executed, so the failure comes from starting
    // the program. It must surface as UpdateInstallerError; any other exception type is not caught
    // here.
    void runThatCannotStartFails()
    {
        bool failed = false;
        try {
            await(installer.run("MZ not a program here", "Setup.exe"));
        } catch (const UpdateInstallerError &) {
            failed = true;
        }
        QVERIFY(failed);
    }
};

// Needs no display, since it creates a QCoreApplication. The .moc include has to follow because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_update_installer.moc"
