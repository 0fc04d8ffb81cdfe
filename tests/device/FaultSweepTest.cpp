// Every object-server call of a director's command, of Apply and of Cancel,
// made to fail in turn on a four-switch and a VAV device, with the answers
// Abort, Ignore and Retry-then-Ignore. After each run: the plug-in is alive,
// no edited box is shown unchanged whose value did not reach the device's
// store, and Cancel wrote nothing.
//
// Each case runs in a child process (fork) on its own copy of a prepared
// platform root, so that a crash, a sanitizer report or a hang ends that case
// only and is reported with its call and answer. The calls are taken from a
// clean run of each road (the census): call n of member m is one site. Every
// site is run with Ignore; the sites whose failure asked the user are run
// again with Abort and with Retry, then Ignore (the others run alike whatever
// the answers). Under the sanitizers every kSanitizerStride-th site is run;
// KAL_FAULT_SWEEP_STRIDE=<n> sets the stride by hand (1: every site).
//
// A case proves something only when its fault was met: the object server
// reports how many calls its armed faults failed, and a case whose fault
// never fired fails. So does a case that no worker ran to its end, and the
// test fails when fewer cases ran to their end than were planned.

#include "device/Apply.h"
#include "device/CpLookup.h"
#include "device/DeviceEditor.h"
#include "editors/MainForm.h"
#include "host/CRegistry.h"
#include "host/LNSPlugInAPI.h"
#include "host/PlugInContext.h"
#include "host/fMain.h"
#include "platform/PlatformRoot.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Lns.h"
#include "platform/resources/ResourceCatalog.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAL_SWEEP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KAL_SANITIZE_BUILD)
#ifndef KAL_SWEEP_SANITIZED
#define KAL_SWEEP_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using ui::MsgAnswer;
using ui::MsgButtons;

const QString kNetwork = QStringLiteral("Sweep");
const QString kSubsystem = QStringLiteral("Floor 1");

struct Layout
{
    const char *name;
    QString programId;
    QString device;
};
const Layout kLayouts[] = {
    {"four-switch", QStringLiteral("9F7C315500860401"), QStringLiteral("RMU 4DI")},
    {"vav", QStringLiteral("9F7C315500ED0401"), QStringLiteral("RMU VAV")},
};

enum class Road { DeviceCommand, Apply, Cancel };
const char *roadName(Road road)
{
    switch (road) {
    case Road::DeviceCommand: return "device command";
    case Road::Apply: return "Apply";
    case Road::Cancel: return "Cancel";
    }
    return "?";
}

// How the boxes of a failing call are answered.
enum class Answers { Abort, Ignore, RetryThenIgnore };
const char *answersName(Answers answers)
{
    switch (answers) {
    case Answers::Abort: return "Abort";
    case Answers::Ignore: return "Ignore";
    case Answers::RetryThenIgnore: return "Retry, then Ignore";
    }
    return "?";
}

// A failing call fails once more for each automatic repeat Apply makes on an
// online device, so that the user is asked; it is withdrawn when a box is
// answered (and armed again for a Retry).
constexpr int kFailingCalls = 6;
constexpr long kFaultNumber = 30599;
// More boxes than this in one case is taken as a loop.
constexpr int kBoxLimit = 400;

#ifdef KAL_SWEEP_SANITIZED
constexpr int kSanitizerStride = 7; // every seventh call; the calls that ask get all three answers
constexpr int kCaseSeconds = 180;
#else
constexpr int kCaseSeconds = 60;
#endif

// An edit the user makes, and where the device's store keeps it.
struct Edit
{
    enum class Box { Nvi, Nci, Element } box;
    int index;      // box index
    QString text;   // what the user types
    QString path;   // property path (Nci, Element), empty for an input
    int item = 0;   // network-variable item (Nvi)
    int element = 0; // element of the property (Element)
};
// Rows every layout has: nviSetpoint, UCPTheatXp, the first alarm text of UCPTstring3.
const Edit kEdits[] = {
    {Edit::Box::Nvi, 7, QStringLiteral("22"), QString(), 13, 0},
    {Edit::Box::Nci, 38, QStringLiteral("3"), QStringLiteral("F:6/C:3:19"), 0, 0},
    {Edit::Box::Element, 0, QStringLiteral("Storung"), QStringLiteral("N:3/C:3:3"), 0, 0},
};
// The property row whose whole-value box an element edit marks.
constexpr int kElementRow = 1;

// Two texts that show the same value: as numbers when both are numbers
// (whatever the decimal sign), else as texts without surrounding blanks.
bool sameValue(QString shown, QString stored)
{
    shown = shown.trimmed();
    stored = stored.trimmed();
    bool shownIsNumber = false;
    bool storedIsNumber = false;
    const double a = QString(shown).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&shownIsNumber);
    const double b = QString(stored).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&storedIsNumber);
    if (shownIsNumber && storedIsNumber)
        return std::abs(a - b) < 1e-6;
    return shown == stored;
}

// ---- the child's side ----------------------------------------------------

// Message boxes answered as the case says; a box with Abort, Retry and
// Ignore, or an error box, withdraws the fault (a Retry arms it again).
class SweepBoxes final : public ui::MessageBoxes
{
public:
    MsgAnswer show(const ui::MessageRequest &request) override
    {
        ++shown;
        if (shown > kBoxLimit) {
            storm = true;
            disarm();
            return request.buttons == MsgButtons::AbortRetryIgnore ? MsgAnswer::Abort : ui::defaultAnswer(request);
        }
        switch (request.buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Yes; // the question of Apply, and "do you want to proceed?"
        case MsgButtons::AbortRetryIgnore:
            ++asked;
            if (answers == Answers::Abort) {
                disarm();
                return MsgAnswer::Abort;
            }
            if (answers == Answers::RetryThenIgnore && asked == 1) {
                if (instrumentation && armed) {
                    instrumentation->clearFaults();
                    instrumentation->failCall(member, 1, kFaultNumber, QStringLiteral("Injected fault"), kFailingCalls);
                }
                return MsgAnswer::Retry;
            }
            disarm();
            return MsgAnswer::Ignore;
        default:
            disarm();
            return ui::defaultAnswer(request);
        }
    }

    void arm(lns::Instrumentation &on, const QString &failing, int call)
    {
        instrumentation = &on;
        member = failing;
        armed = true;
        on.failCall(member, call, kFaultNumber, QStringLiteral("Injected fault"), kFailingCalls);
    }
    void disarm()
    {
        if (instrumentation && armed)
            instrumentation->clearFaults();
        armed = false;
    }

    Answers answers = Answers::Ignore;
    lns::Instrumentation *instrumentation = nullptr;
    QString member;
    bool armed = false;
    int shown = 0;
    int asked = 0;
    bool storm = false;
};

// One case in the child: the road on a device, the call to fail (none for
// the census) and the answers. Writes its findings, one per line, to `out`:
// "call <member> <count>" (census), "fired <calls the fault failed>",
// "asked <boxes>", "fail <text>"; returns the exit code.
struct CaseSpec
{
    Road road = Road::DeviceCommand;
    int layout = 0;
    QString member; // empty: no fault (the census)
    int call = 0;
    Answers answers = Answers::Ignore;
};

// The plug-in as a director makes it, before it opens a network: made once
// per worker, each case gets a copy of it (fork).
struct PlugIn
{
    PlugIn()
    {
        services.messageBoxes = &boxes;
        services.fileDialogs = &dialogs;
        services.shell = &shell;
        services.endProcess = [](int) {};
        context = std::make_unique<PlugInContext>(services);
        object = std::make_unique<LNSPlugInAPI>(*context);
    }

    SweepBoxes boxes;
    ui::ScriptedFileDialogs dialogs;
    ui::RecordingShell shell;
    PlugInContext::Services services;
    std::unique_ptr<PlugInContext> context;
    std::unique_ptr<LNSPlugInAPI> object;
};

class CaseRun
{
public:
    CaseRun(const CaseSpec &spec, PlugIn &plugIn, QTextStream &out)
        : m_spec(spec), m_out(out), m_layout(kLayouts[spec.layout]), m_boxes(plugIn.boxes), m_plugIn(plugIn)
    {
        m_boxes.answers = spec.answers;
    }

    int run()
    {
        PlugInContext &context = *m_plugIn.context;
        LNSPlugInAPI &object = *m_plugIn.object;
        object.setNetworkName(kNetwork);
        lns::Instrumentation &instrumentation = context.objectServer().instrumentation();
        const QString path = kSubsystem + QLatin1Char('/') + m_layout.device;

        editors::MainForm *form = nullptr;
        if (m_spec.road != Road::DeviceCommand) {
            object.SendCommand(13, 7, path);
            object.setVisible(true);
            form = &context.main().editor().form();
            if (!edit(*form))
                return 1;
        }
        const std::map<QString, QString> before = m_spec.road == Road::Cancel ? stored() : std::map<QString, QString>();

        instrumentation.resetCounts();
        if (!m_spec.member.isEmpty())
            m_boxes.arm(instrumentation, m_spec.member, m_spec.call);
        try {
            switch (m_spec.road) {
            case Road::DeviceCommand: object.SendCommand(13, 7, path); break;
            case Road::Apply: form->cmdApply.click(); break;
            case Road::Cancel: form->cmdCancel.click(); break;
            }
        } catch (const platform::Error &) {
            // Raised to the director: the plug-in lives on.
        }
        settle();
        m_boxes.disarm();

        m_out << "fired " << instrumentation.firedCount() << '\n';
        const QMap<QString, qint64> calls = instrumentation.callCounts();
        if (m_spec.member.isEmpty())
            for (auto it = calls.begin(); it != calls.end(); ++it)
                m_out << "call " << it.key() << ' ' << it.value() << '\n';
        m_out << "asked " << m_boxes.asked << '\n';
        if (m_boxes.storm)
            fail(QStringLiteral("more than %1 message boxes").arg(kBoxLimit));

        if (m_spec.road == Road::Cancel) {
            for (const char *write : {"ConfigProperty.Value.set", "ConfigProperty.ElementValue.set",
                                      "NetworkVariable.Value.set", "NetworkVariable.TypeName.set",
                                      "NetworkVariable.SnvtIndex.set"})
                if (calls.value(QLatin1String(write)) != 0)
                    fail(QStringLiteral("Cancel called %1 %2 times").arg(QLatin1String(write)).arg(calls.value(QLatin1String(write))));
            if (stored() != before)
                fail(QStringLiteral("Cancel changed the device's store"));
        }
        if (m_spec.road == Road::DeviceCommand) {
            // What the user then does in the window the command left; a
            // command refused before it made the device current left a
            // window that holds no device.
            if (!context.main().editor().deviceContext().CurrentDevice)
                return finish();
            object.setVisible(true);
            form = &context.main().editor().form();
            if (!edit(*form))
                return finish();
            m_boxes.answers = Answers::Ignore;
            form->cmdApply.click();
            settle();
        }
        checkShownAgainstStore(*form);
        return finish();
    }

private:
    int finish()
    {
        m_out.flush();
        return m_failed ? 1 : 0;
    }

    void fail(const QString &text)
    {
        m_failed = true;
        m_out << "fail " << text << '\n';
    }

    // Lets what the road left for the event loop run (monitor ticks, deferred deletes).
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    static ctl::TextBox &boxOf(editors::MainForm &form, const Edit &e)
    {
        switch (e.box) {
        case Edit::Box::Nvi: return form.txtNvi(e.index);
        case Edit::Box::Nci: return form.txtNci(e.index);
        case Edit::Box::Element: return form.txtNcielement(e.index);
        }
        return form.txtNci(e.index);
    }
    static bool marked(const ctl::Control &control) { return control.foreColor() == ctl::colors::Red; }

    // Types the edits. False when the window left no box to edit.
    bool edit(editors::MainForm &form)
    {
        for (const Edit &e : kEdits) {
            ctl::TextBox &box = boxOf(form, e);
            box.setText(e.text);
            if (!marked(box) && m_spec.road != Road::DeviceCommand) {
                fail(QStringLiteral("the edit of %1(%2) is not marked").arg(box.name()).arg(box.index()));
                return false;
            }
        }
        return true;
    }

    // What the device's store holds for each edited box, read by an object
    // server of its own (as the network tool would).
    std::map<QString, QString> stored()
    {
        std::map<QString, QString> values;
        lns::ObjectServer server(
            CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path")));
        server.Open();
        auto network = server.Networks()->Item(kNetwork);
        network->Open();
        auto system = network->Systems()->Item(1);
        system->Open();
        auto device = system->Subsystems()->Item(kSubsystem)->AppDevices()->Item(m_layout.device);
        ui::ScriptedMessageBoxes quiet;
        device::CpLookupTarget target;
        target.CurrentDevice = device;
        for (const Edit &e : kEdits) {
            if (e.box == Edit::Box::Nvi) {
                values[QStringLiteral("nv %1").arg(e.item)] = device->Interface()->NetworkVariables()->Item(e.item)->Value();
                continue;
            }
            const auto property = device::GetCpByTypeIndex(e.path, target, quiet);
            if (!property)
                continue;
            values[e.path] = property->Value();
            if (e.box == Edit::Box::Element)
                values[QStringLiteral("%1 element %2").arg(e.path).arg(e.element)] = property->ElementValue(e.element);
        }
        system->Close();
        network->Close();
        server.Close();
        return values;
    }

    // An edited box shown unchanged must show what the store holds (a hidden
    // box shows nothing).
    void checkShownAgainstStore(editors::MainForm &form)
    {
        const std::map<QString, QString> values = stored();
        auto check = [&](const ctl::TextBox &box, const QString &key) {
            if (marked(box) || !box.visible())
                return;
            const auto it = values.find(key);
            const QString store = it == values.end() ? QStringLiteral("<none>") : it->second;
            if (it == values.end() || !sameValue(box.text(), store))
                fail(QStringLiteral("%1(%2) shows \"%3\" unchanged, the store holds \"%4\"")
                         .arg(box.name())
                         .arg(box.index())
                         .arg(box.text(), store));
        };
        for (const Edit &e : kEdits) {
            switch (e.box) {
            case Edit::Box::Nvi: check(boxOf(form, e), QStringLiteral("nv %1").arg(e.item)); break;
            case Edit::Box::Nci: check(boxOf(form, e), e.path); break;
            case Edit::Box::Element:
                check(boxOf(form, e), QStringLiteral("%1 element %2").arg(e.path).arg(e.element));
                check(form.txtNci(kElementRow), e.path);
                break;
            }
        }
    }

    CaseSpec m_spec;
    QTextStream &m_out;
    const Layout &m_layout;
    SweepBoxes &m_boxes;
    PlugIn &m_plugIn;
    bool m_failed = false;
};

// ---- the parent's side ---------------------------------------------------

// Builds the network below the platform root: both devices commissioned and online.
void buildPlant()
{
    const QString lonWorks =
        CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
    const QStringList files = lns::installInterfaceFiles(lonWorks);
    if (resources::installAndListResourceSet(lonWorks) != resources::kOk)
        throw std::runtime_error("the resource catalog refused the resource set");
    lns::ObjectServer server(lonWorks);
    server.Open();
    auto network = server.Networks()->Add(kNetwork);
    network->Open();
    auto system = network->Systems()->Item(1);
    system->Open();
    auto devices = system->Subsystems()->Add(kSubsystem)->AppDevices();
    for (const Layout &layout : kLayouts) {
        QString file;
        for (const QString &candidate : files)
            if (lns::readInterfaceFile(candidate).programId == layout.programId)
                file = candidate;
        auto deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(layout.programId);
        deviceTemplate->Import(file);
        auto made = devices->Add(layout.device, deviceTemplate);
        made->setCommissioned(true);
        made->setState(lns::kStateConfiguredOnline);
    }
    system->Close();
    network->Close();
    server.Close();
}

struct Outcome
{
    bool crashed = false;
    QString what;      // how the case ended, when not normally
    QStringList lines; // what it wrote
};

// Writes all of `text` to a pipe; reads one line from one.
bool writeAll(int fd, const QByteArray &text)
{
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, std::size_t(text.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
bool readLine(int fd, QByteArray &line)
{
    line.clear();
    char c = 0;
    while (true) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line.append(c);
    }
}

QByteArray encode(const CaseSpec &c)
{
    return QStringLiteral("%1 %2 %3 %4 %5\n")
        .arg(int(c.road))
        .arg(c.layout)
        .arg(c.call)
        .arg(int(c.answers))
        .arg(c.member.isEmpty() ? QStringLiteral("-") : c.member)
        .toUtf8();
}
CaseSpec decode(const QByteArray &line)
{
    const QStringList f = QString::fromUtf8(line).split(QLatin1Char(' '));
    CaseSpec c;
    c.road = Road(f.value(0).toInt());
    c.layout = f.value(1).toInt();
    c.call = f.value(2).toInt();
    c.answers = Answers(f.value(3).toInt());
    c.member = f.value(4) == QLatin1String("-") ? QString() : f.value(4);
    return c;
}

// A worker: a process of its own (forked from the test before it touches
// any database) with its own platform root and the plug-in made in it once.
// For each case it puts the root back as prepared and forks the case, which
// writes its findings to the results file and its output to the errors file;
// it then tells the test how the case ended ("<wait status> <timed out>").
class Slot
{
public:
    Slot(const QString &base, int number)
        : root(QStringLiteral("%1/root%2").arg(base).arg(number)),
          snapshot(QStringLiteral("%1/snapshot%2").arg(base).arg(number)),
          results(QStringLiteral("%1/results%2.txt").arg(base).arg(number)),
          errors(QStringLiteral("%1/stderr%2.txt").arg(base).arg(number))
    {
    }

    // Builds the plant in a process of its own, keeps a copy of it and
    // starts the worker. False when either failed.
    bool start()
    {
        fs::create_directories(root.toStdString());
        const pid_t builder = forkWith([] {
            try {
                buildPlant();
            } catch (...) {
                return 2;
            }
            return 0;
        });
        int status = 0;
        waitpid(builder, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
        fs::copy(root.toStdString(), snapshot.toStdString(), fs::copy_options::recursive);

        int toWorker[2];
        int fromWorker[2];
        if (pipe(toWorker) != 0 || pipe(fromWorker) != 0)
            return false;
        worker = forkWith([&] {
            ::close(toWorker[1]);
            ::close(fromWorker[0]);
            return serve(toWorker[0], fromWorker[1]);
        });
        ::close(toWorker[0]);
        ::close(fromWorker[1]);
        commands = toWorker[1];
        reports = fromWorker[0];
        QByteArray ready;
        return readLine(reports, ready) && ready == "ready";
    }

    // Other workers hold copies of this worker's pipe: it is told to go.
    void stop()
    {
        if (commands >= 0) {
            writeAll(commands, "quit\n");
            ::close(commands);
        }
        if (reports >= 0)
            ::close(reports);
        commands = reports = -1;
        if (worker > 0) {
            int status = 0;
            waitpid(worker, &status, 0);
        }
        worker = 0;
    }

    // False when the worker is gone: it is then lost.
    bool send(const CaseSpec &spec, std::size_t index)
    {
        caseIndex = index;
        if (!lost && !writeAll(commands, encode(spec)))
            lost = true;
        return !lost;
    }

    // The outcome of the case the worker reported on. A worker that ended
    // without a report is lost, and the case it held fails.
    Outcome outcome()
    {
        Outcome o;
        QByteArray report;
        int status = 0;
        int timedOut = 0;
        if (!readLine(reports, report)) {
            lost = true;
            o.crashed = true;
            o.what = QStringLiteral("its worker ended before it reported");
            return o;
        }
        const QList<QByteArray> fields = report.split(' ');
        status = fields.value(0).toInt();
        timedOut = fields.value(1).toInt();
        QFile file(results);
        if (file.open(QIODevice::ReadOnly))
            o.lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (timedOut)
            o.what = QStringLiteral("hung (killed after %1 s)").arg(kCaseSeconds);
        else if (WIFSIGNALED(status))
            o.what = QStringLiteral("died of signal %1").arg(WTERMSIG(status));
        else if (WIFEXITED(status) && WEXITSTATUS(status) > 1)
            o.what = QStringLiteral("ended with exit code %1").arg(WEXITSTATUS(status));
        if (!o.what.isEmpty()) {
            o.crashed = true;
            QFile err(errors);
            if (err.open(QIODevice::ReadOnly)) {
                const QStringList tail = QString::fromUtf8(err.readAll()).split(QLatin1Char('\n'));
                o.what += QStringLiteral("; its last words:\n") +
                          tail.mid(std::max<qsizetype>(0, tail.size() - 25)).join(u'\n');
            }
        }
        return o;
    }

    QString root;
    QString snapshot;
    QString results;
    QString errors;
    pid_t worker = 0;
    int commands = -1;
    int reports = -1;
    std::size_t caseIndex = 0;
    bool lost = false;

private:
    // A child with this slot's root and output; it leaves without running
    // the test's exit handlers.
    pid_t forkWith(const std::function<int()> &body)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child != 0)
            return child;
        qputenv(platform::kRootVariable, root.toLocal8Bit());
        redirectOutput();
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }

    void redirectOutput() const
    {
        const int err = ::open(errors.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            dup2(err, STDERR_FILENO);
            dup2(err, STDOUT_FILENO);
            ::close(err);
        }
    }

    // Files below the root the process holds open (none may cross a fork).
    QStringList openBelowRoot() const
    {
        QStringList open;
        const std::string prefix = fs::weakly_canonical(root.toStdString()).string();
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator("/proc/self/fd", ec)) {
            const fs::path target = fs::read_symlink(entry.path(), ec);
            if (!ec && target.string().rfind(prefix, 0) == 0)
                open.append(QString::fromStdString(target.string()));
        }
        return open;
    }

    int serve(int in, int out)
    {
        PlugIn plugIn;
        CRegistry::CloseSharedStore();
        resources::ResourceCatalog::CloseSharedConnections();
        const QStringList held = openBelowRoot();
        if (!held.isEmpty()) {
            writeAll(out, "holds " + held.join(u' ').toUtf8() + '\n');
            return 2;
        }
        writeAll(out, "ready\n");
        QByteArray line;
        while (readLine(in, line) && line != "quit") {
            const CaseSpec spec = decode(line);
            std::error_code ec;
            fs::remove_all(root.toStdString(), ec);
            fs::copy(snapshot.toStdString(), root.toStdString(), fs::copy_options::recursive, ec);
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0) {
                ::close(in);
                ::close(out);
                redirectOutput();
                int code = 1;
                {
                    QFile file(results);
                    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        _exit(3);
                    QTextStream text(&file);
                    try {
                        CaseRun run(spec, plugIn, text);
                        code = run.run();
                    } catch (const std::exception &error) {
                        text << "fail escaped: " << error.what() << '\n';
                    } catch (...) {
                        text << "fail escaped: an unknown exception\n";
                    }
                    text.flush();
                }
                std::fflush(nullptr);
                _exit(code);
            }
            QElapsedTimer started;
            started.start();
            int status = 0;
            int timedOut = 0;
            while (waitpid(child, &status, WNOHANG) == 0) {
                if (started.elapsed() > qint64(kCaseSeconds) * 1000) {
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                    timedOut = 1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!writeAll(out, QByteArray::number(status) + ' ' + QByteArray::number(timedOut) + '\n'))
                break;
        }
        return 0;
    }
};

// Runs the cases on the workers; `done` gets each case's outcome. A case
// held by a worker that is lost fails; when no worker is left, every case
// not yet run fails. Returns the number of cases a worker ran to its end.
std::size_t runAll(std::vector<Slot> &slots, const std::vector<CaseSpec> &cases,
                   const std::function<void(std::size_t, const Outcome &)> &done)
{
    std::vector<bool> ended(cases.size(), false);
    std::size_t ran = 0;
    std::size_t next = 0;
    std::vector<bool> busy(slots.size(), false);
    std::size_t running = 0;
    while (next < cases.size() || running > 0) {
        for (std::size_t s = 0; s < slots.size() && next < cases.size(); ++s)
            if (!busy[s] && slots[s].send(cases[next], next)) {
                busy[s] = true;
                ++next;
                ++running;
            }
        std::vector<pollfd> waiting;
        std::vector<std::size_t> of;
        for (std::size_t s = 0; s < slots.size(); ++s)
            if (busy[s]) {
                waiting.push_back(pollfd{slots[s].reports, POLLIN, 0});
                of.push_back(s);
            }
        if (waiting.empty()) {
            for (; next < cases.size(); ++next)
                done(next, Outcome{true, QStringLiteral("no worker was left to run it"), {}});
            break;
        }
        if (poll(waiting.data(), waiting.size(), -1) <= 0)
            continue;
        for (std::size_t w = 0; w < waiting.size(); ++w)
            if (waiting[w].revents != 0) {
                Slot &slot = slots[of[w]];
                const Outcome o = slot.outcome();
                if (!slot.lost && !ended[slot.caseIndex]) {
                    ended[slot.caseIndex] = true;
                    ++ran;
                }
                done(slot.caseIndex, o);
                busy[of[w]] = false;
                --running;
            }
    }
    return ran;
}

// What a case reported on a line "<key> <number>"; -1 when it did not.
qint64 reportedNumber(const Outcome &o, QLatin1String key)
{
    for (const QString &line : o.lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2 && parts[0] == key)
            return parts[1].toLongLong();
    }
    return -1;
}

int workerCount()
{
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores * 3 / 4, 1, 12);
}

int stride()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("KAL_FAULT_SWEEP_STRIDE", &ok);
    if (ok && given > 0)
        return given;
#ifdef KAL_SWEEP_SANITIZED
    return kSanitizerStride;
#else
    return 1;
#endif
}

QString describe(const CaseSpec &c)
{
    return QStringLiteral("%1 on the %2 device, call %3 of %4 failing, answered %5")
        .arg(QLatin1String(roadName(c.road)), QLatin1String(kLayouts[c.layout].name))
        .arg(c.call)
        .arg(c.member, QLatin1String(answersName(c.answers)));
}

TEST(FaultSweep, EveryFailingCallOfACommandApplyAndCancelLeavesThePlugInAliveAndHonest)
{
    QElapsedTimer clock;
    clock.start();
    signal(SIGPIPE, SIG_IGN); // a worker that died is reported, not the end of the test
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    std::vector<Slot> slots;
    for (int i = 0; i < workerCount(); ++i)
        slots.emplace_back(base.path(), i);
    struct StopSlots
    {
        std::vector<Slot> &slots;
        ~StopSlots()
        {
            for (Slot &slot : slots)
                slot.stop();
        }
    } stopSlots{slots};
    for (Slot &slot : slots)
        ASSERT_TRUE(slot.start()) << "the plant or the plug-in could not be made; see " << slot.errors.toStdString();

    // The census: every road's calls on each layout, from a clean run.
    std::vector<CaseSpec> census;
    for (Road road : {Road::DeviceCommand, Road::Apply, Road::Cancel})
        for (int layout = 0; layout < int(std::size(kLayouts)); ++layout)
            census.push_back(CaseSpec{road, layout, QString(), 0, Answers::Ignore});
    std::vector<std::map<QString, qint64>> calls(census.size());
    bool cleanRunsPass = true;
    const std::size_t counted = runAll(slots, census, [&](std::size_t i, const Outcome &o) {
        for (const QString &line : o.lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() == 3 && parts[0] == QLatin1String("call"))
                calls[i][parts[1]] = parts[2].toLongLong();
        }
        const QStringList failures = o.lines.filter(QRegularExpression(QStringLiteral("^fail ")));
        if (o.crashed || !failures.isEmpty() || calls[i].empty()) {
            cleanRunsPass = false;
            ADD_FAILURE() << "clean " << roadName(census[i].road) << " on the " << kLayouts[census[i].layout].name
                          << " device: " << o.what.toStdString() << failures.join(u'\n').toStdString();
        }
    });
    ASSERT_EQ(counted, census.size()) << "clean runs that ended";
    ASSERT_TRUE(cleanRunsPass);

    std::map<std::pair<Road, int>, qint64> sites;
    std::vector<CaseSpec> ignored;
    for (std::size_t i = 0; i < census.size(); ++i)
        for (const auto &[member, count] : calls[i]) {
            sites[{census[i].road, census[i].layout}] += count;
            for (int call = 1; call <= count; ++call)
                ignored.push_back(CaseSpec{census[i].road, census[i].layout, member, call, Answers::Ignore});
        }
    const int every = stride();
    auto sample = [every](const std::vector<CaseSpec> &all, std::size_t offset) {
        std::vector<CaseSpec> chosen;
        for (std::size_t i = offset % std::size_t(every); i < all.size(); i += std::size_t(every))
            chosen.push_back(all[i]);
        return chosen;
    };

    int reported = 0;
    std::size_t fired = 0;
    auto judge = [&](const CaseSpec &c, const Outcome &o) {
        QStringList failures = o.lines.filter(QRegularExpression(QStringLiteral("^fail ")));
        if (reportedNumber(o, QLatin1String("fired")) > 0)
            ++fired;
        else if (!o.crashed)
            failures.append(QStringLiteral("fail the armed fault never fired"));
        if (!o.crashed && failures.isEmpty())
            return;
        if (++reported > 60)
            return; // enough to go on with; the count follows
        ADD_FAILURE() << describe(c).toStdString() << ":\n"
                      << (o.crashed ? o.what.toStdString() + "\n" : std::string())
                      << failures.join(u'\n').toStdString();
    };

    // Ignore first. A call whose failure asks nothing (its step is skipped
    // or ends without a question) runs alike whatever the answers: only the
    // calls that asked are run again with Abort and with Retry, then Ignore.
    const std::vector<CaseSpec> first = sample(ignored, 0);
    std::vector<CaseSpec> again;
    std::size_t asking = 0;
    std::size_t ran = runAll(slots, first, [&](std::size_t i, const Outcome &o) {
        judge(first[i], o);
        const bool asked = reportedNumber(o, QLatin1String("asked")) > 0;
        asking += asked ? 1 : 0;
        if (asked || o.crashed)
            for (Answers a : {Answers::Abort, Answers::RetryThenIgnore}) {
                CaseSpec c = first[i];
                c.answers = a;
                again.push_back(c);
            }
    });
    std::sort(again.begin(), again.end(), [](const CaseSpec &a, const CaseSpec &b) {
        return std::tie(a.road, a.layout, a.member, a.call, a.answers) <
               std::tie(b.road, b.layout, b.member, b.call, b.answers);
    });
    const std::size_t firedFirst = fired;
    ran += runAll(slots, again, [&](std::size_t i, const Outcome &o) { judge(again[i], o); });
    const std::size_t planned = first.size() + again.size();

    for (const auto &[key, count] : sites)
        std::printf("[ sweep    ] %s on the %s device: %lld calls\n", roadName(key.first), kLayouts[key.second].name,
                    static_cast<long long>(count));
    std::printf("[ sweep    ] %zu of %zu calls armed to fail (every %d): %zu failed, %zu of them asked; the fault "
                "fired in %zu of %zu cases, %zu of %zu planned cases ran to their end on %zu workers in %.1f s\n",
                first.size(), ignored.size(), every, firedFirst, asking, fired, ran, ran, planned, slots.size(),
                double(clock.elapsed()) / 1000.0);
    std::fflush(stdout);
    EXPECT_EQ(ran, planned) << "cases that ran to their end, of the cases planned";
    EXPECT_EQ(fired, planned) << "cases whose armed fault fired, of the cases planned";
    EXPECT_EQ(reported, 0) << "cases that failed";
}

} // namespace
