// The start by hand: the command line's switches, the registration and
// deregistration in Windows, and the registration dialog.

#include "HostFixture.h"

#include "host/AutomationClassRegistration.h"
#include "host/CRegistry.h"
#include "host/ServiceFile.h"
#include "host/fMain.h"
#include "host/fStartbild.h"
#include "host/StartRoutine.h"
#include "host/WindowsRegistration.h"
#include "host/fRegisterPlugIn.h"
#include "platform/PrintableText.h"
#include "platform/lns/Lns.h"
#include "platform/resources/ResourceCatalog.h"
#include "platform/ui/controls/Buttons.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Label.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <map>
#include <optional>

using namespace hosttest;

namespace {

// The program id is written as the key's default value, and it also marks a registration as
// present. Tests that need an already registered plug-in write just this value beforehand instead
// of running a whole registration.
const QString kProgId = QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI");

// Reads one value of the plug-in's key from the machine part of the registry; an empty name reads
// the key's default value. The result alone does not tell an empty value from an absent one, which
// is why expectRegistered goes to the store itself for the language.
QString registered(const QString &value)
{
    return CRegistry().MachineSetting(kPlugInKey, value);
}

// Presence is judged by two values, the default one and "Name". A key that holds only something
// else, such as the lone "Version" in AKeyWithoutDefaultValueIsANewRegistration, counts as not
// there. Use registered() with the value's name where such a remainder matters.
bool keyExists()
{
    return !registered(QString()).isEmpty() || !registered(QStringLiteral("Name")).isEmpty();
}

// The eleven values of a registration in `language`.
std::map<QString, QString> expectedValues(const QString &language)
{
    // The map is keyed by value name, the empty name standing for the default value. Only
    // "Language" varies between tests. Numbers and flags are compared as text, so "-1" here is a
    // string of two characters.
    return {{QString(), kProgId},
            {QStringLiteral("Name"), QStringLiteral("Kalvorine_RMU48DSP")},
            {QStringLiteral("Description"), QStringLiteral("Plug-in for RMU48DSP")},
            {QStringLiteral("Scope"), QStringLiteral("2")},
            {QStringLiteral("ManufacturerName"), QStringLiteral("Kalvorine Feldtechnik GmbH")},
            {QStringLiteral("Version"), QStringLiteral("1.4")},
            {QStringLiteral("LcaVersion"), QStringLiteral("3.0")},
            {QStringLiteral("Prelaunch"), QStringLiteral("-1")},
            {QStringLiteral("MultiObject"), QStringLiteral("-1")},
            {QStringLiteral("SingleInstance"), QStringLiteral("-1")},
            {QStringLiteral("Language"), language}};
}

void expectRegistered(const QString &language)
{
    // EXPECT keeps the loop going after a mismatch, so one run shows each value that differs. The
    // streamed name identifies it; for the default value that name prints as nothing.
    for (const auto &[name, value] : expectedValues(language))
        EXPECT_EQ(registered(name), value) << name.toStdString();
    // An empty language is written as an empty string value, not left out.
    reg::Store store;
    reg::Key key;
    reg::Value value;
    // ASSERT in a helper returns from the helper only. If the key cannot be opened, the failure is
    // recorded and the language query below is skipped, but the calling test goes on with its next
    // statement.
    ASSERT_EQ(store.openKey(store.root(reg::Hive::LocalMachine), kPlugInKey, key), reg::Status::Success);
    EXPECT_EQ(store.queryValue(key, QStringLiteral("Language"), value), reg::Status::Success);
}

QString serviceFile()
{
    // The path is put together anew at each call from the host's own folder and file name. Tests
    // that start the program as a separate process look here for what that process wrote, so both
    // must be working with the same platform root.
    return QDir(AutomationServicesFolder()).filePath(AutomationServiceFileName());
}

// Base for the tests that run the start inside the test process. Ends of the process are collected
// in `ends`, message boxes in `boxes` and program starts in `shell`, so a test can run a start to
// its end and then look at what it did.
class ByHand : public HostTest
{
protected:
    StartRoutine &start()
    {
        // The routine is created at the first call and bound to the context of that moment. After
        // makeContext() a test must drop the old routine through TearDown() before it calls
        // start() again, or it would go on with the routine of the previous start.
        if (!m_start)
            m_start = std::make_unique<StartRoutine>(context());
        return *m_start;
    }
    // Drops the routine, and the dialog it may hold, before the fixture itself is destroyed. The
    // Dialog tests also call it by hand between two starts within one test.
    void TearDown() override { m_start.reset(); }

    QStringList shellArguments() const
    {
        QStringList all;
        for (const auto &request : shell.requests())
            all << request.arguments;
        return all;
    }

    // Adds a component application of the plug-in to the first system of a network.
    void addOurApp(const QString &network)
    {
        inFirstSystem(lonWorksFolder, network, [](lns::System &system) {
            system.ComponentApps()->Add(QStringLiteral("Register"), kProgId, 7)->setCommandId(50);
        });
    }
    // Takes the length of the system's whole list and does not filter by program id. The tests
    // therefore read it as 1 after one addOurApp and 0 after a deregistration that reached the
    // network.
    int ourAppsIn(const QString &network)
    {
        int count = 0;
        // The lambda writes through the reference to `count`, since the system is handed to the
        // callback and is not returned to the caller.
        inFirstSystem(lonWorksFolder, network, [&](lns::System &system) { count = system.ComponentApps()->Count(); });
        return count;
    }

private:
    std::unique_ptr<StartRoutine> m_start;
};

TEST(CommandLine, SwitchesAreComparedWholeTrimmedAndInLowerCase)
{
    using Action = StartSwitch::Action;
    struct Case
    {
        const char *commandLine;
        std::optional<Action> action;
        const char *language; // nullptr: none named
        // Compared only for rows that deregister. The 0 in the other rows is a filler and states
        // nothing about the parsed result.
        int mode;
    };
    // Blanks at both ends are dropped, but the rest must match whole: two blanks between the
    // switches, an unlisted language or a leading tab give no switch. "/deregplugin" alone means
    // mode 1, the same as with "/deregmode:1", while 2 or a missing number after the colon rejects
    // the entire line instead of falling back to 1.
    const Case cases[] = {
        {"/regplugin", Action::Register, nullptr, 0},
        {"  /RegPlugIn  ", Action::Register, nullptr, 0},
        {"/regplugin /german", Action::Register, "german", 0},
        {"/REGPLUGIN /ENGLISH", Action::Register, "english", 0},
        {"/deregplugin", Action::Deregister, nullptr, 1},
        {"/deregplugin /deregmode:-1", Action::Deregister, nullptr, -1},
        {" /DeregPlugin /DeregMode:0", Action::Deregister, nullptr, 0},
        {"/deregplugin /deregmode:1", Action::Deregister, nullptr, 1},
        // Anything else opens the dialog.
        {"", std::nullopt, nullptr, 0},
        {"   ", std::nullopt, nullptr, 0},
        {"/regplugin  /german", std::nullopt, nullptr, 0},
        {"/regplugin /french", std::nullopt, nullptr, 0},
        {"/deregplugin /deregmode:2", std::nullopt, nullptr, 0},
        {"/deregplugin /deregmode:", std::nullopt, nullptr, 0},
        {"/regserver", std::nullopt, nullptr, 0},
        {"\t/regplugin", std::nullopt, nullptr, 0},
        {"regplugin", std::nullopt, nullptr, 0},
    };
    for (const Case &c : cases) {
        const std::optional<StartSwitch> found = ParseCommandLine(QString::fromLatin1(c.commandLine));
        // ASSERT, because the lines below dereference both optionals. Once the two agree on having
        // a value, the test for `found` is enough to protect `c.action` as well.
        ASSERT_EQ(found.has_value(), c.action.has_value()) << c.commandLine;
        if (!found)
            continue;
        EXPECT_EQ(found->action, *c.action) << c.commandLine;
        EXPECT_EQ(found->language.has_value(), c.language != nullptr) << c.commandLine;
        if (c.language) {
            EXPECT_EQ(*found->language, QString::fromLatin1(c.language));
        }
        if (found->action == Action::Deregister) {
            EXPECT_EQ(found->mode, c.mode) << c.commandLine;
        }
    }
}

// The arguments of a start make one command line: an argument with
// whitespace inside (a blank, a tab, a line break, a no-break space...), or an
// empty one, stands in quotes, so it is no switch: neither a registration
// switch nor the automation server's "/regserver" or "/unregserver".
TEST(CommandLine, AnArgumentWithWhitespaceInsideIsQuotedAndNoSwitch)
{
    // Names which of two recognisers must answer for a row: ParseCommandLine for Registration,
    // ServerRegistrationOf for RegServer and UnregServer. With None both must stay silent, and in
    // no row may both answer.
    enum Switch { None, Registration, RegServer, UnregServer };
    struct Case
    {
        QStringList arguments;
        QString commandLine;
        Switch names;
    };
    // Builds the expected text without using CommandLineOf. The argument goes between the quotes
    // unchanged, so a tab or line break inside it stays a real character in the command line and
    // is not escaped there.
    const auto quoted = [](const QString &argument) { return QLatin1Char('"') + argument + QLatin1Char('"'); };
    const Case cases[] = {
        {{}, QString(), None},
        {{"/regplugin"}, QStringLiteral("/regplugin"), Registration},
        {{"/REGPLUGIN", "/English"}, QStringLiteral("/REGPLUGIN /English"), Registration},
        {{"/deregplugin", "/deregmode:-1"}, QStringLiteral("/deregplugin /deregmode:-1"), Registration},
        {{"/regserver"}, QStringLiteral("/regserver"), RegServer},
        {{"/UnRegServer"}, QStringLiteral("/UnRegServer"), UnregServer},
        {{"/regplugin "}, QStringLiteral("\"/regplugin \""), None},
        {{" /regplugin"}, QStringLiteral("\" /regplugin\""), None},
        {{"/regplugin /german"}, QStringLiteral("\"/regplugin /german\""), None},
        {{"/regplugin", "/german\t"}, QStringLiteral("/regplugin \"/german\t\""), None},
        {{"/regplugin", ""}, QStringLiteral("/regplugin \"\""), None},
        {{"/regserver", ""}, QStringLiteral("/regserver \"\""), None},
        {{"/regserver "}, QStringLiteral("\"/regserver \""), None},
    };
    // Each switch with a kind of whitespace before or after one of its
    // arguments.
    const QString spaces[] = {QStringLiteral("\t"),     QStringLiteral("\n"),     QStringLiteral("\r"),
                              QStringLiteral("\v"),     QStringLiteral("\f"),     QStringLiteral("\u0085"),
                              QStringLiteral("\u00a0"), QStringLiteral("\u2003"), QStringLiteral("\u3000")};
    // These seven lists hold ten arguments. With nine kinds of whitespace, each placed before and
    // after, the loops below add 10 * 9 * 2 = 180 rows to the 13 written out above.
    const QStringList switches[] = {{"/regplugin"},   {"/regplugin", "/german"},       {"/regplugin", "/english"},
                                    {"/deregplugin"}, {"/deregplugin", "/deregmode:0"}, {"/regserver"},
                                    {"/unregserver"}};
    std::vector<Case> spaced(std::begin(cases), std::end(cases));
    for (const QString &space : spaces) {
        for (const QStringList &arguments : switches) {
            // One argument is altered at a time and the other stays valid, which shows that a
            // single quoted argument spoils the whole line. For {"/regplugin", "/german"} with a
            // tab before the second, the expected line is /regplugin, a blank, then the tab and
            // /german in quotes, and no switch is found.
            for (qsizetype i = 0; i < arguments.size(); ++i) {
                for (const QString &argument : {space + arguments.at(i), arguments.at(i) + space}) {
                    QStringList given = arguments;
                    given[i] = argument;
                    QStringList expected = arguments;
                    expected[i] = quoted(argument);
                    spaced.push_back({given, expected.join(QLatin1Char(' ')), None});
                }
            }
        }
    }
    for (const Case &c : spaced) {
        // The rows contain line breaks and other control characters, so the label for failure
        // messages goes through printable() first. The bar between arguments shows where one ends,
        // which a blank could not do here.
        const std::string what = platform::printable(c.arguments.join(QLatin1Char('|'))).toStdString();
        const QString commandLine = CommandLineOf(c.arguments);
        EXPECT_EQ(commandLine, c.commandLine) << what;
        // The registration switches are looked for in the joined line, the server switches in the
        // list of arguments. Both paths are checked for the same row, because quoting in the line
        // and whitespace in the list must lead to the same answer.
        EXPECT_EQ(ParseCommandLine(commandLine).has_value(), c.names == Registration) << what;
        const std::optional<bool> server = ServerRegistrationOf(c.arguments);
        EXPECT_EQ(server.has_value(), c.names == RegServer || c.names == UnregServer) << what;
        // The optional says whether a server switch was given, its value which one: true for
        // "/regserver", false for "/unregserver". Testing the value alone would mix up
        // "unregister" with "no switch".
        if (server) {
            EXPECT_EQ(*server, c.names == RegServer) << what;
        }
    }
}

TEST_F(ByHand, ASwitchActsSilentlyAndEndsTheProcess)
{
    struct Case
    {
        QString commandLine;
        bool registers;
        QString language;
    };
    const Case cases[] = {
        {QStringLiteral("/regplugin"), true, QString()},
        {QStringLiteral(" /REGPLUGIN /English "), true, QStringLiteral("english")},
        {QStringLiteral("/regplugin /german"), true, QStringLiteral("german")},
        {QStringLiteral("/deregplugin /deregmode:-1"), false, QString()},
    };
    for (const Case &c : cases) {
        ends.clear();
        boxes.clear();
        // Each row gets a new context, so a language or command line kept by the previous start
        // cannot leak in. The registry is not cleared: the second and third rows register over an
        // existing registration and must be just as silent as the first.
        makeContext();
        // The row before has left a registration behind, but writing the default value here gives
        // the deregistration something to remove even if the rows are reordered.
        if (!c.registers)
            CRegistry().setMachineSetting(kPlugInKey, QString(), kProgId);

        StartRoutine routine(context());
        routine.Main(c.commandLine);
        EXPECT_EQ(ends, QVector<int>{0}) << c.commandLine.toStdString();
        EXPECT_EQ(routine.dialog(), nullptr);
        // The command line is kept exactly as given, with its outer blanks and capitals. Trimming
        // and lower case apply to the comparison and to the language taken from it: " /REGPLUGIN
        // /English " is stored as it stands, yet "english" is registered.
        EXPECT_EQ(context().host.CommandLine, c.commandLine);
        if (c.registers) {
            expectRegistered(c.language);
            EXPECT_TRUE(boxes.shown().isEmpty()) << "the registration switches show nothing";
            EXPECT_EQ(shell.requests().last().arguments, QStringList{QStringLiteral("/regserver")});
            EXPECT_EQ(shell.requests().last().target, QCoreApplication::applicationFilePath());
        } else {
            EXPECT_FALSE(keyExists());
            EXPECT_EQ(shell.requests().last().arguments, QStringList{QStringLiteral("/unregserver")});
            // The Windows deregistration always tells its result.
            ASSERT_EQ(boxes.shown().size(), 1);
            // The text is German because the row before registered with "/german" and that value
            // is still in the key when the deregistration starts. Changing the order of the rows
            // changes the expected message.
            EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Plug-in Kalvorine_RMU48DSP deregistriert"));
        }
    }
}

// "/regplugin" shows nothing, whatever happens; its exit status says whether
// the plug-in is registered: 1 when a step failed, 2 when a newer version is
// registered and stays. A step that fails after the automation class is
// skipped and the next one runs; each failed step is a line in the log.
TEST_F(ByHand, TheRegistrationSwitchSaysByItsExitStatusWhatBecameOfIt)
{
    // Each fault is put in place before the run and breaks one thing. The values that block a
    // folder are also looked up in `blocked` below, so a new fault of that kind needs an entry
    // there too.
    enum class Fault { None, AutomationClass, Values, NewerRegistered, ImportIsAFile, TypesUserIsAFile, Catalog };
    struct Case
    {
        Fault fault;
        int exitStatus;
        QStringList failedSteps; // as the log names them
    };
    // One fault can cost several steps. Without a registry the values cannot be written and the
    // LonWorks folder cannot be found, so three steps are logged. A failed automation class logs
    // one line because nothing after it runs, and a refusal for a newer version logs none, since
    // no step was tried.
    const Case cases[] = {
        {Fault::None, 0, {}},
        {Fault::AutomationClass, 1, {QStringLiteral("automation class")}},
        {Fault::Values, 1,
         {QStringLiteral("registry values"), QStringLiteral("interface files and resource set"),
          QStringLiteral("resource catalog")}},
        {Fault::NewerRegistered, 2, {}},
        {Fault::ImportIsAFile, 1, {QStringLiteral("interface files")}},
        {Fault::TypesUserIsAFile, 1, {QStringLiteral("resource set")}},
        {Fault::Catalog, 1, {QStringLiteral("resource catalog")}},
    };
    const QString registry = QDir(root.path()).filePath(QStringLiteral("registry"));
    const QString registryAside = registry + QStringLiteral(".aside");
    // A folder of the installation where an ordinary file stands.
    const std::map<Fault, QString> blocked = {
        {Fault::ImportIsAFile, QDir(lonWorksFolder).filePath(QStringLiteral("Import"))},
        {Fault::TypesUserIsAFile, QDir(lonWorksFolder).filePath(QStringLiteral("Types/User"))},
    };
    // The lambda holds the list through a shared pointer taken by value. The fixture keeps the log
    // function beyond the test body, so a reference to a local list would dangle if something were
    // logged during teardown.
    auto logged = std::make_shared<QStringList>();
    log = [logged](const QString &text) { logged->append(text); };
    for (const Case &c : cases) {
        const int fault = int(c.fault);
        // Cleans up while the registry store is still in its place. It has to come before the
        // faults are set, because the Values fault moves the store away further down.
        CRegistry().DeleteMachineKey(kPlugInKey);
        ends.clear();
        boxes.clear();
        logged->clear();
        makeContext();
        if (c.fault == Fault::AutomationClass)
            shell.failNext(QStringLiteral("Cannot create the folder"));
        // The default value must be written along with the version. Without it the key counts as a
        // new registration whatever version it holds, and the refusal would not happen.
        if (c.fault == Fault::NewerRegistered) {
            CRegistry().setMachineSetting(kPlugInKey, QString(), kProgId);
            CRegistry().setMachineSetting(kPlugInKey, QStringLiteral("Version"), QStringLiteral("2.0"));
        }
        if (c.fault == Fault::Values) {
            // No registry store can be opened where an ordinary file stands.
            ASSERT_TRUE(QDir().rename(registry, registryAside));
            // Opening for writing creates the empty file, and the object's destructor closes it at
            // the end of the block. What stays is an ordinary file under the name where the
            // store's folder is expected.
            QFile blocker(registry);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        const auto block = blocked.find(c.fault);
        if (block != blocked.end()) {
            // The folder has to go before a file can take its name. removeRecursively also returns
            // true when the folder does not exist, so the assertion holds whether or not an
            // earlier case created it.
            ASSERT_TRUE(QDir(block->second).removeRecursively());
            QFile blocker(block->second);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        // The fault is armed on the object server of the context made above, so it must come after
        // makeContext(). The check of firedCount() below proves that the registration really
        // reached this call and did not fail for another reason.
        if (c.fault == Fault::Catalog)
            context().objectServer().instrumentation().failCall(QStringLiteral("ResourceCatalog.Open"), 1, 1);
        // Requests pile up over the cases, as the shell is not cleared between them. The
        // difference to this count gives the starts made by the current case alone.
        const qsizetype runsBefore = shell.requests().size();

        StartRoutine routine(context());
        routine.Main(QStringLiteral("/regplugin /english"));
        EXPECT_EQ(ends, QVector<int>{c.exitStatus}) << fault;
        // (Without a registry the resource catalog's step asks by its own
        // rules: it cannot find the LonWorks folder.)
        if (c.fault != Fault::Values) {
            EXPECT_TRUE(boxes.shown().isEmpty()) << fault;
        }
        EXPECT_EQ(routine.dialog(), nullptr) << fault;
        // The refusal comes before the automation class; every other case tried it.
        EXPECT_EQ(shell.requests().size() - runsBefore, c.fault == Fault::NewerRegistered ? 0 : 1) << fault;
        // One line for each failed step, naming it.
        QStringList failedSteps;
        const QString prefix = QStringLiteral("registration step failed: ");
        // A log line reads prefix, step, ": ", reason. Cutting the prefix and taking the part
        // before the first ": " leaves the step, so "registration step failed: resource set: ..."
        // gives "resource set". A reason may contain further colons without harm.
        for (const QString &line : *logged)
            if (line.startsWith(prefix))
                failedSteps << line.mid(prefix.size()).section(QStringLiteral(": "), 0, 0);
        // Joined into one text, the lists are compared in order as well as in content, and a
        // failure prints both in readable form. The full log follows, because it holds the reasons
        // that were cut off above.
        EXPECT_EQ(failedSteps.join(QStringLiteral(" | ")).toStdString(),
                  c.failedSteps.join(QStringLiteral(" | ")).toStdString())
            << fault << ":\n" << logged->join(QLatin1Char('\n')).toStdString();

        if (c.fault == Fault::Values) {
            // The store must be put back before registered() or keyExists() can say anything about
            // it, and before the next case deletes the key. The file goes first, since the folder
            // cannot take its name back while the file is there.
            ASSERT_TRUE(QFile::remove(registry));
            ASSERT_TRUE(QDir().rename(registryAside, registry));
            EXPECT_FALSE(keyExists()) << "the store was not reached";
        }
        if (block != blocked.end()) {
            ASSERT_TRUE(QFile::remove(block->second));
            // The steps after the failed one ran.
            expectRegistered(QStringLiteral("english"));
            // The resource set is a later step than the interface files, so its folder being there
            // shows that the run went on past the blocked "Import" folder.
            if (c.fault == Fault::ImportIsAFile) {
                EXPECT_TRUE(QFileInfo(resources::resourceSetFolder(lonWorksFolder)).isDir());
            }
        }
        if (c.fault == Fault::Catalog) {
            EXPECT_EQ(context().objectServer().instrumentation().firedCount(), 1);
            EXPECT_FALSE(lns::installedInterfaceFiles(lonWorksFolder).isEmpty());
            expectRegistered(QStringLiteral("english"));
        }
        if (c.fault == Fault::None)
            expectRegistered(QStringLiteral("english"));
        if (c.fault == Fault::AutomationClass) {
            // A failure of the automation class ends the registration before the values. No key
            // may be left, or the plug-in would appear registered without a class behind it.
            EXPECT_FALSE(keyExists());
        }
        if (c.fault == Fault::NewerRegistered) {
            EXPECT_EQ(registered(QStringLiteral("Version")), QStringLiteral("2.0"));
        }
    }
}

// The program itself, started with "/regplugin" where the platform root is
// an ordinary file (nothing can be written) or where its LonWorks folder has
// an ordinary file in place of the folder the interface files go to (the
// registration goes on without them): nothing is shown (a box would wait for
// ever here), and the exit status says it failed.
TEST(RegistrationProgram, ExitsWithWhatBecameOfTheRegistration)
{
    // Of the three roots tried below only this one can take a registration. It is also the root
    // this process reads afterwards through registered(), which works only because the child
    // process was given the same path.
    TempPlatformRoot usable;
    QTemporaryDir folder;
    const QString fileAsRoot = folder.filePath(QStringLiteral("root-is-a-file"));
    {
        QFile file(fileAsRoot);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString importBlocked = folder.filePath(QStringLiteral("import-is-a-file"));
    const QString importAsFile = importBlocked + QStringLiteral("/LonWorks/Import");
    {
        // Only the parent folder "LonWorks" is created, which leaves the name "Import" free for
        // the file. The rest of this root is usable, so the steps after the interface files can
        // succeed.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(importAsFile).path()));
        QFile file(importAsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        QString root;
        int exitStatus;
    };
    const Case cases[] = {{fileAsRoot, 1}, {importBlocked, 1}, {usable.path(), 0}};
    for (const Case &c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The program takes its platform root from this variable. Setting it in the child's
        // environment alone lets one test process try several roots without changing its own.
        environment.insert(QStringLiteral("KALVORINE_PLATFORM_ROOT"), c.root);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP"),
                      {QStringLiteral("/regplugin"), QStringLiteral("/english")});
        ASSERT_TRUE(program.waitForStarted());
        // A start that shows a box would not end by itself. After a minute the process is killed
        // and waited for, so that it is not left running, and `continue` lets the remaining roots
        // be tried.
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "it did not end: " << c.root.toStdString();
            continue;
        }
        // Checked apart from the exit code, because QProcess gives a meaningful exit code only
        // after a normal end. A crash must not pass for the expected status 1.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.root.toStdString();
        EXPECT_EQ(program.exitCode(), c.exitStatus) << c.root.toStdString();
    }
    // The usable root holds the registration now; the files stayed files.
    EXPECT_EQ(registered(QString()), kProgId);
    EXPECT_TRUE(QFileInfo(fileAsRoot).isFile());
    // Size 0 shows that nothing was written into the file that stands in for the root, not even a
    // log.
    EXPECT_EQ(QFileInfo(fileAsRoot).size(), 0);
    EXPECT_TRUE(QFileInfo(importAsFile).isFile());
    // Where the interface files could not go, the steps after them ran, and
    // the program's log names the step that failed.
    EXPECT_TRUE(QFileInfo(importBlocked + QStringLiteral("/LonWorks/Types/User/Kalvorine")).isDir());
    QFile log(importBlocked + QStringLiteral("/Kalvorine_RMU48DSP.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("registration step failed: interface files: "))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("ended, exit code 1\n"))) << logged.toStdString();
}

// The program started by hand by a caller that ignores SIGCHLD (a launcher,
// a service's set-up, a shell after "trap '' CHLD"; it passes on across
// exec), with or without process descriptors: the registration runs the
// program once more with "/regserver" and reads its exit status, so
// "/regplugin" registers and ends with 0, as from any other caller.
TEST(RegistrationProgram, WaitsForItsOwnChildrenWhateverTheCallerDidWithChildSignals)
{
    // The path comes from the build. The launcher takes its own options first and then the program
    // to start with that program's arguments; started with "--report" it prints the conditions it
    // meets.
    const QString launcher = QStringLiteral(CHILD_SIGNAL_LAUNCHER);
    struct Case
    {
        QStringList caller;
        QString met; // what a program the caller starts meets
    };
    const Case cases[] = {
        {{QStringLiteral("--ignore-sigchld")}, QStringLiteral("pidfd_open works\nSIGCHLD ignored\n")},
        {{QStringLiteral("--ignore-sigchld"), QStringLiteral("--refuse-pidfd")},
         QStringLiteral("pidfd_open refused\nSIGCHLD ignored\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caller.join(QLatin1Char(' ')).toStdString());
        // A new root for each caller. Otherwise the registration written in the first case would
        // satisfy the checks of the second even if nothing had been registered there.
        TempPlatformRoot root;
        // The caller's settings reach the program it starts.
        QProcess report;
        // The launcher starts itself once to report. This proves that the ignored signal and the
        // refused descriptor really reach a started program; without it the run below could
        // succeed simply because the conditions were not in force.
        report.start(launcher, c.caller + QStringList{launcher, QStringLiteral("--report")});
        ASSERT_TRUE(report.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(report.readAllStandardOutput()), c.met);

        QProcess program;
        // The environment is copied after the temporary root has been made, and no root is set by
        // hand. The program still has to find that root, since its log and its registration are
        // looked for there.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(launcher, c.caller + QStringList{qEnvironmentVariable("KAL_BINARY_DIR") +
                                                           QStringLiteral("/Kalvorine_RMU48DSP"),
                                                       QStringLiteral("/regplugin"), QStringLiteral("/english")});
        ASSERT_TRUE(program.waitForStarted());
        if (!program.waitForFinished(150000)) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "it did not end";
            continue;
        }
        QFile log(root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The log is read before the exit code is checked, so that a wrong status is reported
        // together with the steps that led to it.
        const QString logged = QString::fromUtf8(log.readAll());
        EXPECT_EQ(program.exitCode(), 0) << logged.toStdString();
        EXPECT_FALSE(logged.contains(QStringLiteral("registration step failed"))) << logged.toStdString();
        EXPECT_EQ(registered(QString()), kProgId);
        EXPECT_EQ(registered(QStringLiteral("Language")), QStringLiteral("english"));
        // The service file is written by the second run of the program, the one with "/regserver".
        // Its presence shows that this run did its work, which an exit status of 0 alone would not
        // prove.
        EXPECT_TRUE(QFileInfo::exists(serviceFile()));
    }
}

TEST(RegistrationProgram, TheServerRegistrationSaysWhyItFailedOnItsErrorOutputAndInItsLog)
{
    // An ordinary file where the folder of the bus's service files belongs.
    TempPlatformRoot root;
    {
        // The file takes the name "dbus-1", so the folder "dbus-1/services" below it cannot be
        // created. The expected message names that full folder, not the file in the way.
        QFile blocking(root.path() + QStringLiteral("/dbus-1"));
        ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    }
    QProcess program;
    program.start(qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP"),
                  {QStringLiteral("/regserver")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    // One text is expected in two places. The error output must consist of exactly this line
    // behind the program's name, while the log is only searched for it, because the log holds
    // other lines too.
    const QString why = QStringLiteral("/regserver: Cannot create the folder %1/dbus-1/services").arg(root.path());
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()),
              QStringLiteral("Kalvorine_RMU48DSP: %1\n").arg(why));
    QFile log(root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(why + QLatin1Char('\n'))) << logged.toStdString();
}

// Where nobody sees windows, a start by hand that would open the dialog
// names the switches in one line, on the error output and in the log, and
// ends with 2 without registering anything (also for a switch with
// whitespace inside one argument); a switch still works there.
TEST(RegistrationProgram, WithoutADisplayTheDialogGivesWayToTheListOfSwitches)
{
    // The fixed end of the line, put behind the closing bracket of the part that names the command
    // line. It begins with its own semicolon, so nothing may be inserted between the two when the
    // line is built below.
    const QString switches = QStringLiteral("; without one, start with a switch: /regplugin [/german|/english], "
                                            "/deregplugin [/deregmode:-1|0|1], /regserver or /unregserver");
    struct Case
    {
        QStringList arguments;
        QString given; // how the line names the command line
    };
    // The expected texts show how a command line is printed: line breaks, carriage returns and
    // tabs appear as escapes, while the no-break space and the em space stay as they are.
    // "/deregmode:5" has no whitespace and so no quotes; it fails only because 5 is no mode.
    const Case cases[] = {
        {{}, QStringLiteral("empty command line")},
        {{QStringLiteral("/regplugin ")}, QStringLiteral("command line: \"/regplugin \"")},
        {{QStringLiteral("/regplugin  /german")}, QStringLiteral("command line: \"/regplugin  /german\"")},
        {{QStringLiteral("/deregplugin"), QStringLiteral("/deregmode:5")},
         QStringLiteral("command line: /deregplugin /deregmode:5")},
        {{QStringLiteral("/regserver ")}, QStringLiteral("command line: \"/regserver \"")},
        // Any whitespace inside an argument, as a blank is.
        {{QStringLiteral("/regserver\n")}, QStringLiteral("command line: \"/regserver\\n\"")},
        {{QStringLiteral("\t/regserver")}, QStringLiteral("command line: \"\\t/regserver\"")},
        {{QStringLiteral("/regserver\r")}, QStringLiteral("command line: \"/regserver\\r\"")},
        {{QStringLiteral("/unregserver\u00a0")}, QStringLiteral("command line: \"/unregserver\u00a0\"")},
        {{QStringLiteral("/regplugin\n")}, QStringLiteral("command line: \"/regplugin\\n\"")},
        {{QStringLiteral("/regplugin"), QStringLiteral("/german\u2003")},
         QStringLiteral("command line: /regplugin \"/german\u2003\"")},
        // After the toolkit's own options too.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("/regserver\n")},
         QStringLiteral("command line: \"/regserver\\n\"")},
    };
    // Both platforms run without showing windows to anyone. In the last row the option "-platform
    // offscreen" overrides the variable, and the toolkit takes its own options out of the
    // arguments, so the reported command line starts with "/regserver".
    for (const QString &platform : {QStringLiteral("offscreen"), QStringLiteral("minimal")}) {
        for (const Case &c : cases) {
            // With a new root for each run the log holds this run only, and the checks for a key
            // and a service file cannot be met by remains of an earlier one.
            TempPlatformRoot root;
            const std::string what = (platform + QLatin1Char(' ') + c.given).toStdString();
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
            program.setProcessEnvironment(environment);
            program.start(qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP"), c.arguments);
            if (!program.waitForFinished(60000)) {
                program.kill();
                program.waitForFinished();
                ADD_FAILURE() << "it did not end: " << what;
                continue;
            }
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what;
            EXPECT_EQ(program.exitCode(), 2) << what;
            // For a start without arguments this gives "the registration dialog needs a display
            // (empty command line); without one, start with a switch: ...". The escapes in `given`
            // keep it a single line even when an argument contains a line break.
            const QString line =
                QStringLiteral("the registration dialog needs a display (%1)").arg(c.given) + switches;
            EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()),
                      QStringLiteral("Kalvorine_RMU48DSP: ") + line + QLatin1Char('\n'))
                << what;
            QFile log(root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log"));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << what;
            const QString logged = QString::fromUtf8(log.readAll());
            // The blank in front allows for what the log puts before a message, and the line break
            // behind it makes sure the message ends there. The next check wants the exit code as
            // the log's very last line.
            EXPECT_TRUE(logged.contains(QLatin1Char(' ') + line + QLatin1Char('\n'))) << logged.toStdString();
            EXPECT_TRUE(logged.endsWith(QStringLiteral(" ended, exit code 2\n"))) << logged.toStdString();
            EXPECT_FALSE(keyExists()) << what;
            EXPECT_FALSE(QFileInfo::exists(serviceFile())) << what;
        }
    }
}

TEST_F(ByHand, AnythingElseOpensTheDialog)
{
    for (const QString &commandLine : {QString(), QStringLiteral("/regplugin  /german"),
                                       QStringLiteral("/deregplugin /deregmode:5")}) {
        // The three routines share one context, and each is destroyed with its dialog still open.
        // That is not an end of the process: `ends` must still be empty when the next command line
        // is checked.
        StartRoutine routine(context());
        routine.Main(commandLine);
        EXPECT_TRUE(ends.isEmpty());
        ASSERT_NE(routine.dialog(), nullptr);
        EXPECT_TRUE(routine.dialog()->form().visible());
        EXPECT_EQ(routine.dialog()->form().caption(), QStringLiteral("Kalvorine_RMU48DSP"));
        EXPECT_FALSE(keyExists());
        EXPECT_TRUE(shell.requests().isEmpty());
    }
}

TEST_F(ByHand, DeregistrationModesReachTheNetworksOrNot)
{
    struct Case
    {
        QString commandLine;
        bool networksTouched;
    };
    const Case cases[] = {
        {QStringLiteral("/deregplugin /deregmode:-1"), false},
        {QStringLiteral("/deregplugin /deregmode:0"), true},
        {QStringLiteral("/deregplugin"), true},
    };
    for (const Case &c : cases) {
        // The first row leaves the applications alone, so the second finds them and adds none. The
        // second removes them, and the third has to add them again. Without this check the second
        // row would start with two in each network and the expected counts would no longer fit.
        if (ourAppsIn(kNetwork) == 0) {
            addOurApp(kNetwork);
            addOurApp(kOtherNetwork);
        }
        CRegistry().setMachineSetting(kPlugInKey, QString(), kProgId);
        ends.clear();
        boxes.clear();
        makeContext();
        StartRoutine routine(context());
        routine.Main(c.commandLine);
        EXPECT_EQ(ends, QVector<int>{0});
        EXPECT_EQ(ourAppsIn(kNetwork), c.networksTouched ? 0 : 1) << c.commandLine.toStdString();
        EXPECT_EQ(ourAppsIn(kOtherNetwork), c.networksTouched ? 0 : 1) << c.commandLine.toStdString();
        EXPECT_FALSE(keyExists());
        // The object server is closed again and nothing of it stays referenced.
        EXPECT_FALSE(context().objectServer().IsOpen());
        EXPECT_EQ(context().host.CurrentSystem, nullptr);
        EXPECT_EQ(context().host.ObjectServer, nullptr);
        EXPECT_EQ(context().loadedProgress(), nullptr);
        EXPECT_EQ(context().loadedSplash(), nullptr);
        // The networks were reached through the main window's object-server
        // control, which loaded it; it stays loaded, hidden.
        if (c.networksTouched) {
            ASSERT_NE(context().loadedMain(), nullptr) << c.commandLine.toStdString();
            EXPECT_FALSE(context().loadedMain()->Visible());
        } else {
            EXPECT_EQ(context().loadedMain(), nullptr) << c.commandLine.toStdString();
        }
    }
}

// These tests call the registration functions directly and not through StartRoutine::Main, so no
// switch is parsed and the process does not end. A test that depends on the command line or the
// language sets it in the context itself.
class WindowsRegistration : public ByHand
{
protected:
    // The messages come from text tables that the start would otherwise have loaded. They are
    // loaded in English here, which is why the expected boxes below are English whatever language
    // a test registers.
    void SetUp() override { LoadRegistrationTexts(context(), QStringLiteral("english")); }
};

TEST_F(WindowsRegistration, ANewRegistrationWritesElevenValuesAndTheAutomationClass)
{
    context().host.PlugInLanguage = QStringLiteral("english");
    RegisterPlugIn(context(), true);
    expectRegistered(QStringLiteral("english"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Plug-in registered as Kalvorine_RMU48DSP.LNSPlugInAPI"));
    EXPECT_EQ(boxes.shown().at(0).icon, ui::MsgIcon::Information);

    // Without a command line (the dialog) this process registers the
    // automation class: the bus finds the program by its name.
    EXPECT_TRUE(shell.requests().isEmpty());
    QFile file(serviceFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              AutomationServiceFile(QCoreApplication::applicationFilePath()));

    // The models' interface files and resource set are in place, and the
    // resource set is found in the catalog.
    EXPECT_FALSE(lns::installedInterfaceFiles(lonWorksFolder).isEmpty());
    resources::ResourceCatalog catalog;
    long handle = 0;
    // ASSERT, because the lookup and the closing need the handle this call fills. 0 means success
    // for both Open and Lookup, so the second check says that the entry was found.
    ASSERT_EQ(catalog.Open(resources::typesFolder(lonWorksFolder), resources::kModeRead, handle), 0);
    QString found;
    long value = 0, extra = 0;
    EXPECT_EQ(catalog.Lookup(handle, QStringLiteral("9F7C315500860401"), 3, 3, 0, found, value, extra), 0);
    catalog.Close(handle);
}

TEST_F(WindowsRegistration, ARegisteredVersionDecidesBetweenUpdateAndRefusal)
{
    struct Case
    {
        QString version;
        bool refused;
    };
    // A single minor digit counts as tens, so the own version 1.4 is 1.40. "1.40" is therefore
    // equal and updated, "1.3" is 1.30 and older, while "1.41" and "1.5" (1.50) are newer and
    // refused. "99999.1" is cut to the largest major number that fits and still counts as newer.
    const Case cases[] = {
        {QStringLiteral("1.4"), false},   {QStringLiteral("1.40"), false},  {QStringLiteral("1.3"), false},
        {QStringLiteral("0.9"), false},   {QStringLiteral("1.5"), true},    {QStringLiteral("2.0"), true},
        {QStringLiteral("1.41"), true},   {QStringLiteral("99999.1"), true},
    };
    for (const Case &c : cases) {
        boxes.clear();
        CRegistry().setMachineSetting(kPlugInKey, QString(), kProgId);
        CRegistry().setMachineSetting(kPlugInKey, QStringLiteral("Version"), c.version);
        // The stored language differs from the one set for this run, so it shows whether anything
        // was written: a refusal must leave "german" and an update must replace it with "english".
        CRegistry().setMachineSetting(kPlugInKey, QStringLiteral("Language"), QStringLiteral("german"));
        context().host.PlugInLanguage = QStringLiteral("english");
        RegisterPlugIn(context(), true);
        ASSERT_EQ(boxes.shown().size(), 1) << c.version.toStdString();
        if (c.refused) {
            EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("A newer version of this plug-in is already registered"));
            EXPECT_EQ(registered(QStringLiteral("Version")), c.version);
            EXPECT_EQ(registered(QStringLiteral("Language")), QStringLiteral("german"));
        } else {
            EXPECT_EQ(boxes.shown().at(0).text,
                      QStringLiteral("Updated version of plug-in registered as Kalvorine_RMU48DSP.LNSPlugInAPI"));
            expectRegistered(QStringLiteral("english"));
        }
    }
}

TEST_F(WindowsRegistration, AKeyWithoutDefaultValueIsANewRegistration)
{
    // 9.9 would be refused as newer if the version alone decided. Without the default value it is
    // ignored and overwritten. No language has been chosen in this test, so an empty one is
    // expected.
    CRegistry().setMachineSetting(kPlugInKey, QStringLiteral("Version"), QStringLiteral("9.9"));
    RegisterPlugIn(context(), true);
    expectRegistered(QString());
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Plug-in registered as Kalvorine_RMU48DSP.LNSPlugInAPI"));
}

TEST_F(WindowsRegistration, AutomationClassThatCannotBeRegisteredStopsBeforeTheRegistry)
{
    // With a command line the class is registered through a start of the program, which the shell
    // can be told to fail. With an empty one this process would do it itself, and the failure
    // armed below would never be met.
    context().host.CommandLine = QStringLiteral("/regplugin");
    shell.failNext(QStringLiteral("No such program"));
    RegisterPlugIn(context(), true);
    EXPECT_FALSE(keyExists());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text,
              QStringLiteral("Plug-in Kalvorine_RMU48DSP.LNSPlugInAPIregistration as COM server failed"));
    EXPECT_EQ(boxes.shown().at(0).icon, ui::MsgIcon::Critical);

    // Without messages nothing is shown either way.
    boxes.clear();
    // A failure covers one request only, so it is armed again for the second call. The outcome
    // must be the same without messages: no box and no key.
    shell.failNext(QStringLiteral("No such program"));
    RegisterPlugIn(context(), false);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_FALSE(keyExists());
}

TEST_F(WindowsRegistration, UnregisteringRemovesKeyAndAutomationClassAndTellsWhatItFound)
{
    RegisterPlugIn(context(), false);
    ASSERT_TRUE(QFile::exists(serviceFile()));
    // A key below the plug-in's key, two levels deep, makes the deregistration face a tree and not
    // a single key with values.
    CRegistry().setMachineSetting(kPlugInKey + QStringLiteral("\\Sub\\Deeper"), QStringLiteral("x"),
                                  QStringLiteral("y"));

    UnregisterPlugIn(context(), true);
    EXPECT_FALSE(keyExists());
    // The request is only recorded and no program runs, so the service file is still there at this
    // point. That is why the test calls UnregisterAutomationClass itself further down.
    EXPECT_EQ(shell.requests().last().arguments, QStringList{QStringLiteral("/unregserver")});
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("Plug-in Kalvorine_RMU48DSP deregistered"));

    // What the "/unregserver" run does: the service file goes, a foreign one stays.
    EXPECT_TRUE(UnregisterAutomationClass());
    EXPECT_FALSE(QFile::exists(serviceFile()));
    // Same file name, but its content names another service. The call reports success and leaves
    // the file alone: ownership is decided by what the file says, not by what it is called.
    QFile foreign(serviceFile());
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("[D-BUS Service]\nName=org.example.Other\nExec=/bin/true\n");
    foreign.close();
    EXPECT_TRUE(UnregisterAutomationClass());
    EXPECT_TRUE(QFile::exists(serviceFile()));

    UnregisterPlugIn(context(), true);
    EXPECT_EQ(boxes.shown().last().text,
              QStringLiteral("Plug-in Kalvorine_RMU48DSP does not exisit in the Windows registery"));

    // The automation class is dealt with before the key. When that step fails the key stays, so a
    // later attempt still finds the plug-in registered. The reason given by the shell closes the
    // message as its last line.
    shell.failNext(QStringLiteral("Access denied"));
    CRegistry().setMachineSetting(kPlugInKey, QString(), kProgId);
    UnregisterPlugIn(context(), true);
    EXPECT_TRUE(keyExists());
    EXPECT_EQ(boxes.shown().last().text,
              QStringLiteral("Plug-in Kalvorine_RMU48DSP.LNSPlugInAPI deregistration as COM server failed\n"
                             "Verify that there are not instances running\nAccess denied"));
}

// The start line of the service file quotes the path: blanks, quotes and
// backslashes reach the bus as they are. What a line cannot carry (control
// characters) and a relative path are refused, and no file is written.
TEST_F(WindowsRegistration, TheServiceFileQuotesTheProgramPathAndRefusesWhatALineCannotCarry)
{
    struct Case
    {
        QString program;
        QString command; // empty: refused
    };
    // The path stands in single quotes, where $, % and double quotes need no care. A quote inside
    // is written as close, escaped quote, reopen, and backslashes are doubled for the file's own
    // escaping: "it's" gives it'\\''s in the file. Unescaping turns that into it'\''s, and
    // splitting the command then yields "it's" again.
    const Case cases[] = {
        {QStringLiteral("/opt/kal-1.4_(x)/prog"), QStringLiteral("'/opt/kal-1.4_(x)/prog'")},
        {QStringLiteral("/opt/my kal/prog"), QStringLiteral("'/opt/my kal/prog'")},
        {QStringLiteral("/opt/it's/prog"), QStringLiteral("'/opt/it'\\\\''s/prog'")},
        {QStringLiteral("/opt/a\"b $HOME %u;/prog"), QStringLiteral("'/opt/a\"b $HOME %u;/prog'")},
        {QStringLiteral("/opt/a\\sb/prog"), QStringLiteral("'/opt/a\\\\sb/prog'")},
        {QStringLiteral("/opt/my\tkal/prog"), QString()},
        {QStringLiteral("/opt/my\nkal/prog"), QString()},
        {QStringLiteral("/opt/my\rkal/prog"), QString()},
        {QStringLiteral("/opt/my") + QChar(0x7f) + QStringLiteral("kal/prog"), QString()},
        {QStringLiteral("relative/prog"), QString()},
    };
    for (const Case &c : cases) {
        // Removes the file of the previous row. Otherwise a refused path would seem to have left a
        // file, and an accepted one could be checked against old content.
        QFile::remove(serviceFile());
        if (c.command.isEmpty()) {
            EXPECT_THROW(RegisterAutomationClass(c.program), platform::Error) << c.program.toStdString();
            EXPECT_FALSE(QFile::exists(serviceFile())) << c.program.toStdString();
            continue;
        }
        EXPECT_EQ(ServiceFileCommand(c.program), c.command) << c.program.toStdString();
        ASSERT_NO_THROW(RegisterAutomationClass(c.program)) << c.program.toStdString();
        QFile file(serviceFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The line break in front ties the match to the start of a line and the one behind to its
        // end, so nothing else may stand in the command besides the quoted path and
        // "--automation".
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("\nExec=") + c.command +
                                                               QStringLiteral(" --automation\n")))
            << c.program.toStdString();
    }
}

// Without progress shown, the splash window that loading the main window
// shows stays on screen.
TEST_F(WindowsRegistration, DeregisteringFromTheNetworksLoadsTheMainWindowAndShowsTheSplash)
{
    addOurApp(kNetwork);
    CRegistry().setMachineSetting(kPlugInKey, QString(), kProgId);
    DeregisterPlugIn(context(), DeregisterKeepTemplates, false);
    EXPECT_EQ(ourAppsIn(kNetwork), 0);
    ASSERT_NE(context().loadedMain(), nullptr);
    EXPECT_FALSE(context().loadedMain()->Visible());
    ASSERT_NE(context().loadedSplash(), nullptr);
    EXPECT_TRUE(context().loadedSplash()->form().visible());
    EXPECT_FALSE(context().objectServer().IsOpen());
}

TEST_F(WindowsRegistration, AnUnknownModeDeregistersFromWindowsOnly)
{
    addOurApp(kNetwork);
    CRegistry().setMachineSetting(kPlugInKey, QString(), kProgId);
    // Mode 5 cannot come from the command line, as the parser turns such a line away and the
    // dialog opens. The direct call shows what the function itself does with it: the key goes and
    // the network keeps its application.
    DeregisterPlugIn(context(), 5, false);
    EXPECT_EQ(ourAppsIn(kNetwork), 1);
    EXPECT_FALSE(keyExists());
    EXPECT_FALSE(context().host.ShowProgress);
}

// Each test begins with the dialog open, as after a start with an empty command line. The routine
// is kept by the base class, and the dialog is reached through it.
class Dialog : public ByHand
{
protected:
    void SetUp() override
    {
        start().Main(QString());
        // A failed ASSERT in SetUp keeps the test body from running, so dialog() is not
        // dereferenced on null. When a test calls SetUp() by hand for a second start, it only
        // returns from this function.
        ASSERT_NE(start().dialog(), nullptr);
    }
    fRegisterPlugIn &dialog() { return *start().dialog(); }
    // The dialog went, and with it the process.
    void expectEnded()
    {
        // Exactly one end with status 0 is expected, so `ends` must be cleared before a second
        // start within the same test.
        EXPECT_EQ(start().dialog(), nullptr);
        EXPECT_EQ(ends, QVector<int>{0});
    }
};

TEST_F(Dialog, ShowsItsEnglishTextsAndTheFirstLanguage)
{
    EXPECT_EQ(dialog().form().caption(), QStringLiteral("Kalvorine_RMU48DSP"));
    EXPECT_EQ(dialog().bRegister().caption(), QStringLiteral("&Register Plug-in"));
    EXPECT_EQ(dialog().bDeregister().caption(), QStringLiteral("&Deregister Plug-in"));
    EXPECT_EQ(dialog().bExit().caption(), QStringLiteral("&Exit"));
    EXPECT_EQ(dialog().Frame_Register().caption(), QStringLiteral("Plug-in"));
    EXPECT_EQ(dialog().Frame_Language().caption(), QStringLiteral("Language"));
    ASSERT_EQ(dialog().Language().listCount(), 2);
    EXPECT_EQ(dialog().Language().list(0), QStringLiteral("Deutsch"));
    EXPECT_EQ(dialog().Language().list(1), QStringLiteral("English"));
    EXPECT_EQ(dialog().Language().listIndex(), 0);
    // Showing the first entry chooses nothing yet.
    EXPECT_EQ(context().host.PlugInLanguage, QString());
}

TEST_F(Dialog, RegisterTakesTheLanguageShownAndEnds)
{
    struct Case
    {
        int entry; // -1: the list as it opened
        QString language;
        QString message;
    };
    // The order of the rows matters. The first finds no registration and gets the message for a
    // new one, in German, the language shown first. The second finds version 1.4 from the first
    // and gets the message for an update.
    const Case cases[] = {
        {-1, QStringLiteral("german"),
         QStringLiteral("Plug-in wurde registriert als Kalvorine_RMU48DSP.LNSPlugInAPI")},
        {1, QStringLiteral("english"),
         QStringLiteral("Updated version of plug-in registered as Kalvorine_RMU48DSP.LNSPlugInAPI")},
    };
    for (const Case &c : cases) {
        if (c.entry >= 0) {
            // Choosing an entry sets the language at once. The row with -1 skips this, so the
            // language is still unset when the button is pressed and has to be taken from the
            // entry shown.
            dialog().Language().setListIndex(c.entry);
            EXPECT_EQ(context().host.PlugInLanguage, c.language);
        }
        dialog().bRegister().click();
        expectRegistered(c.language);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().at(0).text, c.message);
        expectEnded();

        // The next start.
        boxes.clear();
        ends.clear();
        // The old routine must go before the new context is made, and SetUp() then creates a
        // routine for that context. The registry is left as it is, which lets the second row meet
        // the first one's registration.
        TearDown();
        makeContext();
        SetUp();
    }
}

TEST_F(Dialog, DeregisterAlwaysTakesTheNetworksAndWindowsAndEnds)
{
    addOurApp(kNetwork);
    CRegistry().setMachineSetting(kPlugInKey, QString(), kProgId);
    CRegistry().setMachineSetting(kPlugInKey, QStringLiteral("Language"), QStringLiteral("english"));
    // The list shows German while the key says English. The message expected below is English, so
    // the registered language wins over the one chosen in the dialog.
    dialog().Language().setListIndex(0);
    dialog().bDeregister().click();
    EXPECT_EQ(ourAppsIn(kNetwork), 0);
    EXPECT_FALSE(keyExists());
    // In the registered language, read before the key went.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Plug-in Kalvorine_RMU48DSP deregistered"));
    EXPECT_TRUE(context().host.ShowProgress);
    expectEnded();
}

TEST_F(Dialog, ExitAndTheCloseBoxEndWithoutRegistering)
{
    // The end is the main window's EndPlugIn: the window is loaded first and
    // its load runs in full (text tables included) before it goes again.
    ASSERT_TRUE(context().texts.MsgText[20].isEmpty());
    dialog().bExit().click();
    expectEnded();
    EXPECT_FALSE(keyExists());
    // A text that was empty before the click is filled now, although the main window is gone
    // again. This is the trace that its load ran; a shortcut that ended the process directly would
    // leave it empty.
    EXPECT_FALSE(context().texts.MsgText[20].isEmpty());
    EXPECT_EQ(context().loadedMain(), nullptr);
    EXPECT_EQ(context().loadedSplash(), nullptr);
    EXPECT_EQ(context().loadedProgress(), nullptr);

    ends.clear();
    TearDown();
    makeContext();
    SetUp();
    // Unloads the form with the reason a user's click on the close box gives. It must lead to the
    // same end as the Exit button, including the load of the main window.
    dialog().form().unload(ctl::UnloadMode::FormControlMenu);
    expectEnded();
    EXPECT_FALSE(keyExists());
    EXPECT_TRUE(shell.requests().isEmpty());
    EXPECT_FALSE(context().texts.MsgText[20].isEmpty());
    EXPECT_EQ(context().loadedMain(), nullptr);
}

TEST(Versions, ParseVersionCountsOneMinorDigitAsTens)
{
    struct Case
    {
        const char *text;
        int major;
        int minor;
    };
    // A lone minor digit is multiplied by ten, so "1.4" is 1 and 40 while "1.10" stays 1 and 10.
    // Text after the number and a third part are ignored, and a missing or unreadable part gives
    // 0. The sign stays with the major number, and 70000 is held at 32767, the largest 16-bit
    // value.
    const Case cases[] = {
        {"1.4", 1, 40},   {"1.10", 1, 10}, {"1.4 beta", 1, 40}, {"1.4.2", 1, 40},  {"2", 2, 0},
        {"1.40", 1, 40},  {"1.5", 1, 50},  {" 3.x", 3, 0},      {"", 0, 0},        {"-1.2", -1, 20},
        {"70000.1", 32767, 10},
    };
    for (const Case &c : cases) {
        // Both start at 99, a value no row expects, so a 0 in the result was really written by
        // ParseVersion and is not left from the initialisation.
        std::int16_t major = 99;
        std::int16_t minor = 99;
        ParseVersion(QString::fromLatin1(c.text), major, minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

TEST(Versions, InRangeOrOneReplacesWhatLiesOutside)
{
    // The bounds belong to the range: -1 is returned unchanged. 7 lies outside and becomes 1, both
    // as the result and in the variable itself, which is passed by reference, so a caller may go
    // on using either.
    std::int16_t value = -1;
    EXPECT_EQ(InRangeOrOne(-1, 1, value), -1);
    value = 7;
    EXPECT_EQ(InRangeOrOne(-1, 1, value), 1);
    EXPECT_EQ(value, 1);
}

} // namespace
