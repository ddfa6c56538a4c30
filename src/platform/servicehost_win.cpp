// SPDX-License-Identifier: GPL-3.0-or-later
#include "servicehost.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <io.h>
#include <thread>

#include "controlrequests.h"
#include "servicecontext.h"

namespace ServiceHost {

namespace {

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

QString systemText(DWORD error)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a buffer of its own in `buffer`, hence the cast of
    // the pointer's address; LocalFree() releases it. IGNORE_INSERTS leaves placeholders in the
    // message alone, as no arguments are given for them.
    const DWORD size = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // System messages end in a line break, which trimmed() takes off. An error without a text
    // shows as its number, such as "code 1234".
    QString text = size ? QString::fromWCharArray(buffer, int(size)).trimmed() : QStringLiteral("code %1").arg(error);
    ::LocalFree(buffer);
    return text;
}

// Call it directly after the call that failed, before another one replaces the error. In "return
// failed();" the text is made before the Handle destructors run.
Outcome failed()
{
    return {false, systemText(::GetLastError())};
}

// Closes a service manager handle at the end of the scope.
struct Handle {
    SC_HANDLE value = nullptr;
    ~Handle()
    {
        if (value)
            ::CloseServiceHandle(value);
    }
};

QString quoted(const QString &argument)
{
    // Enough for the paths and addresses given here: none ends in "\" or holds a quote.
    return argument.contains(QLatin1Char(' ')) || argument.isEmpty() ? QLatin1Char('"') + argument + QLatin1Char('"')
                                                                     : argument;
}

bool waitForState(SC_HANDLE service, DWORD wanted, int milliseconds)
{
    // Asks first and sleeps after, so a state already reached costs no wait. With 30000 it asks at
    // most 121 times, 250 ms apart.
    for (int waited = 0; waited <= milliseconds; waited += 250) {
        SERVICE_STATUS status{};
        if (!::QueryServiceStatus(service, &status))
            return false;
        if (status.dwCurrentState == wanted)
            return true;
        ::Sleep(250);
    }
    return false;
}

// The one service this process runs.
struct Running {
    std::wstring name;
    SERVICE_STATUS_HANDLE statusHandle = nullptr;
    SERVICE_STATUS status{};
    HANDLE mainMayRun = nullptr; // set once ServiceMain has its status handle
    HANDLE bodyEnded = nullptr;  // set once the program's work is done
    // Written by run() before it sets bodyEnded, read by serviceMain() after that event.
    std::atomic<int> exitCode{0};
} running;

void setState(DWORD state, DWORD exitCode = NO_ERROR)
{
    running.status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    running.status.dwCurrentState = state;
    // The manager passes on stop, shutdown and paramchange only in the running state, so none
    // arrives during the start or once a stop is pending.
    running.status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_PARAMCHANGE : 0;
    // The body's exit code is no Windows error code: 3 is reported as ERROR_SERVICE_SPECIFIC_ERROR
    // with 3 in the specific field, 0 as NO_ERROR in both.
    running.status.dwWin32ExitCode = exitCode == NO_ERROR ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    running.status.dwServiceSpecificExitCode = exitCode;
    running.status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 30000;
    ::SetServiceStatus(running.statusHandle, &running.status);
}

// Called on the dispatcher's thread, which must be free again soon: it only passes the request on.
// The end itself is reported by serviceMain() once the body has returned.
DWORD WINAPI onControl(DWORD control, DWORD, void *, void *)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        // Before the request is delivered: the body may end quickly, and a pending state set after
        // serviceMain() reported SERVICE_STOPPED would overwrite it.
        setState(SERVICE_STOP_PENDING);
        ControlRequests::deliver(ControlRequests::Request::Terminate);
        return NO_ERROR;
    case SERVICE_CONTROL_PARAMCHANGE:
        ControlRequests::deliver(ControlRequests::Request::Reload);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI serviceMain(DWORD, wchar_t **)
{
    running.statusHandle = ::RegisterServiceCtrlHandlerExW(running.name.c_str(), onControl, nullptr);
    // The event is set here too, or run() would wait forever; it finds the null status handle and
    // gives up.
    if (!running.statusHandle) {
        ::SetEvent(running.mainMayRun);
        return;
    }
    setState(SERVICE_START_PENDING);
    ::SetEvent(running.mainMayRun);
    // The program's own thread does the work; this one reports its end.
    ::WaitForSingleObject(running.bodyEnded, INFINITE);
    setState(SERVICE_STOPPED, DWORD(running.exitCode.load()));
}

} // namespace

bool available()
{
    return true;
}

QString serviceName(const QString &instance)
{
    return instance.isEmpty() ? QStringLiteral("tpg300-logd") : QStringLiteral("tpg300-logd-") + instance;
}

QString folder(const QString &instance)
{
    QString root = qEnvironmentVariable("ProgramData");
    if (root.isEmpty())
        root = QStringLiteral("C:\\ProgramData");
    QString path = QDir(QDir::fromNativeSeparators(root)).filePath(QStringLiteral("tpg300"));
    if (!instance.isEmpty())
        path += QLatin1Char('/') + instance;
    return QDir::toNativeSeparators(path);
}

Outcome install(const QString &instance, const QString &displayName, const QString &description,
                const QStringList &arguments)
{
    const QString dir = folder(instance);
    // The folders come before the service, so a failure here registers nothing. The text returned
    // is then the path that could not be made.
    for (const char *sub : {"config", "data"}) {
        if (!QDir().mkpath(QDir(QDir::fromNativeSeparators(dir)).filePath(QLatin1String(sub))))
            return {false, QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(dir)).filePath(QLatin1String(sub)))};
    }
    // The manager keeps one command line, not a list, so parts with a space need quotes:
    // "C:\Program Files\x.exe" --service --dir C:\ProgramData\tpg300.
    QStringList command{quoted(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())),
                        QStringLiteral("--service"), QStringLiteral("--dir"), quoted(dir)};
    if (!instance.isEmpty())
        command << QStringLiteral("--instance") << instance;
    for (const QString &argument : arguments)
        command << quoted(argument);

    Handle manager{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE)};
    if (!manager.value)
        return failed();
    Handle service{::CreateServiceW(manager.value, wide(serviceName(instance)).c_str(), wide(displayName).c_str(),
                                    SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                    SERVICE_ERROR_NORMAL, wide(command.join(QLatin1Char(' '))).c_str(), nullptr,
                                    nullptr, nullptr, nullptr, nullptr)};
    if (!service.value)
        return failed();
    // The structure wants a writable string, so the text gets a variable that outlives the call.
    std::wstring text = wide(description);
    SERVICE_DESCRIPTIONW about{text.data()};
    ::ChangeServiceConfig2W(service.value, SERVICE_CONFIG_DESCRIPTION, &about);
    // Started again 5 s after it failed, as often as it fails.
    SC_ACTION restart{SC_ACTION_RESTART, 5000};
    SERVICE_FAILURE_ACTIONSW actions{};
    // In seconds: the failure count starts anew after a day without one. The last action repeats
    // for further failures, so a single entry covers them all.
    actions.dwResetPeriod = 24 * 3600;
    actions.cActions = 1;
    actions.lpsaActions = &restart;
    ::ChangeServiceConfig2W(service.value, SERVICE_CONFIG_FAILURE_ACTIONS, &actions);
    return {true, {}};
}

Outcome remove(const QString &instance)
{
    Handle manager{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
    if (!manager.value)
        return failed();
    Handle service{::OpenServiceW(manager.value, wide(serviceName(instance)).c_str(),
                                  SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE)};
    if (!service.value)
        return failed();
    SERVICE_STATUS status{};
    // A service that is not running refuses the stop, and there is nothing to wait for.
    if (::ControlService(service.value, SERVICE_CONTROL_STOP, &status))
        waitForState(service.value, SERVICE_STOPPED, 30000);
    // This marks the service for deletion; it goes once it has stopped and its open handles are
    // closed, so it may also follow a wait that ran out.
    if (!::DeleteService(service.value))
        return failed();
    return {true, {}};
}

Outcome reload(const QString &instance)
{
    Handle manager{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
    if (!manager.value)
        return failed();
    // SERVICE_PAUSE_CONTINUE is the right that paramchange needs. A service that is not running
    // makes ControlService() fail, which the caller gets as the outcome.
    Handle service{::OpenServiceW(manager.value, wide(serviceName(instance)).c_str(), SERVICE_PAUSE_CONTINUE)};
    if (!service.value)
        return failed();
    SERVICE_STATUS status{};
    if (!::ControlService(service.value, SERVICE_CONTROL_PARAMCHANGE, &status))
        return failed();
    return {true, {}};
}

int run(const QString &instance, const QString &logFile, const std::function<int(FILE *)> &body, QString *text)
{
    // A process without a console has no valid standard streams, and the C
    // library will not reopen them: the log is a stream of its own, handed
    // to the body, and takes descriptors 1 and 2 for what writes to those.
    FILE *log = ::_wfopen(reinterpret_cast<const wchar_t *>(logFile.utf16()), L"a");
    if (!log) {
        if (text)
            *text = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(" : ") + logFile;
        return -1;
    }
    running.name = wide(serviceName(instance));
    // Both events are manual-reset and start unset: once set they stay so, and it does not matter
    // whether the wait or the signal comes first.
    running.mainMayRun = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    running.bodyEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> dispatchError{0};
    // The dispatcher keeps its thread until the service has stopped; the
    // program's event loop stays on this one.
    std::thread dispatcher([&dispatchError] {
        SERVICE_TABLE_ENTRYW table[] = {{running.name.data(), serviceMain}, {nullptr, nullptr}};
        if (!::StartServiceCtrlDispatcherW(table)) {
            // Stored before the event is set, so run() sees it when it wakes.
            dispatchError = ::GetLastError();
            ::SetEvent(running.mainMayRun);
        }
    });
    ::WaitForSingleObject(running.mainMayRun, INFINITE);
    // Two failures end the wait: the dispatcher could not connect to the manager, or serviceMain()
    // got no status handle.
    if (dispatchError.load() != 0 || !running.statusHandle) {
        if (text)
            *text = systemText(dispatchError.load() ? dispatchError.load() : ::GetLastError());
        ::SetEvent(running.bodyEnded);
        // The thread refers to dispatchError on this stack, and destroying a std::thread that was
        // not joined would end the program.
        dispatcher.join();
        std::fclose(log);
        return -1;
    }
    ::_dup2(::_fileno(log), 1);
    ::_dup2(::_fileno(log), 2);
    ServiceContext::markActive();
    // Reported before the body, which returns only when the service ends; until then the manager
    // would see it as still starting.
    setState(SERVICE_RUNNING);
    const int code = body(log);
    std::fclose(log);
    running.exitCode = code;
    ::SetEvent(running.bodyEnded);
    // Wait for the dispatcher, which returns after SERVICE_STOPPED is reported: a process that
    // exits before that counts as failed to the manager.
    dispatcher.join();
    return code;
}

} // namespace ServiceHost
