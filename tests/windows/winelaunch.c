/* SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Test tooling only, never installed: tpg300-winelaunch.exe PROGRAM [ARGS...]
 * runs PROGRAM under Wine with commeventfix.dll (beside this launcher) loaded
 * into it before its main() runs, then waits for it and exits with its exit
 * code.
 *
 * Wine loads no DLL into a process on request (it has no AppInit_DLLs), so
 * the launcher starts the program as its debugger and stops it at its entry
 * point (its DLLs are loaded and initialised, the loader's lock is free, none
 * of its own code has run): the main thread is held there, a thread of the
 * program loads the DLL, the main thread goes on and the launcher detaches.
 * The breakpoint is one byte in the program's memory, put back before it
 * goes on; its files are untouched.
 */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

static void fail(const char *what)
{
    fprintf(stderr, "tpg300-winelaunch: %s failed (error %lu)\n", what, GetLastError());
    fflush(stderr);
    ExitProcess(125);
}

/* The command line after our own program name, as Windows quotes it. */
static wchar_t *rest_of_command_line(void)
{
    wchar_t *p = GetCommandLineW();
    int quoted = 0;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p)
        if (*p == L'"')
            quoted = !quoted;
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

static void inheritable(DWORD which)
{
    HANDLE h = GetStdHandle(which);
    if (h && h != INVALID_HANDLE_VALUE)
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

int wmain(void)
{
    wchar_t *command = rest_of_command_line();
    if (!*command) {
        fprintf(stderr, "usage: tpg300-winelaunch PROGRAM [ARGS...]\n");
        return 2;
    }
    wchar_t dll[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, dll, MAX_PATH);
    while (n && dll[n - 1] != L'\\' && dll[n - 1] != L'/')
        --n;
    wcscpy(dll + n, L"commeventfix.dll");

    inheritable(STD_INPUT_HANDLE);
    inheritable(STD_OUTPUT_HANDLE);
    inheritable(STD_ERROR_HANDLE);
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(NULL, command, NULL, NULL, TRUE, DEBUG_ONLY_THIS_PROCESS, NULL, NULL, &si, &pi))
        fail("CreateProcess");
    DebugSetProcessKillOnExit(FALSE);

    /* LoadLibraryW is at the same address in the program: kernel32 is
     * mapped at one address in every process of a Wine session, as on
     * Windows within one boot. */
    LPTHREAD_START_ROUTINE load =
        (LPTHREAD_START_ROUTINE)(void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW");
    BYTE *entry = NULL;
    BYTE saved = 0;
    HANDLE loader = NULL;
    DWORD loader_id = 0;
    int attached = 1;
    while (attached) {
        DEBUG_EVENT ev;
        if (!WaitForDebugEvent(&ev, INFINITE))
            fail("WaitForDebugEvent");
        DWORD status = DBG_CONTINUE;
        switch (ev.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT: {
            if (ev.u.CreateProcessInfo.hFile)
                CloseHandle(ev.u.CreateProcessInfo.hFile);
            /* The entry point, from the image's headers; a breakpoint on it. */
            BYTE *base = ev.u.CreateProcessInfo.lpBaseOfImage;
            IMAGE_DOS_HEADER dos;
            IMAGE_NT_HEADERS64 nt;
            if (!ReadProcessMemory(pi.hProcess, base, &dos, sizeof dos, NULL) ||
                !ReadProcessMemory(pi.hProcess, base + dos.e_lfanew, &nt, sizeof nt, NULL))
                fail("reading the program's headers");
            entry = base + nt.OptionalHeader.AddressOfEntryPoint;
            const BYTE int3 = 0xCC;
            DWORD old;
            if (!ReadProcessMemory(pi.hProcess, entry, &saved, 1, NULL) ||
                !VirtualProtectEx(pi.hProcess, entry, 1, PAGE_EXECUTE_READWRITE, &old) ||
                !WriteProcessMemory(pi.hProcess, entry, &int3, 1, NULL))
                fail("setting the entry breakpoint");
            VirtualProtectEx(pi.hProcess, entry, 1, old, &old);
            FlushInstructionCache(pi.hProcess, entry, 1);
            break;
        }
        case LOAD_DLL_DEBUG_EVENT:
            if (ev.u.LoadDll.hFile)
                CloseHandle(ev.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT: {
            EXCEPTION_RECORD *er = &ev.u.Exception.ExceptionRecord;
            if (er->ExceptionCode == EXCEPTION_BREAKPOINT && (BYTE *)er->ExceptionAddress == entry && !loader) {
                /* At the entry point: the byte back, the main thread held
                 * there, the DLL loaded by a thread of the program's. */
                DWORD old;
                VirtualProtectEx(pi.hProcess, entry, 1, PAGE_EXECUTE_READWRITE, &old);
                WriteProcessMemory(pi.hProcess, entry, &saved, 1, NULL);
                VirtualProtectEx(pi.hProcess, entry, 1, old, &old);
                FlushInstructionCache(pi.hProcess, entry, 1);
                CONTEXT context;
                ZeroMemory(&context, sizeof context);
                context.ContextFlags = CONTEXT_CONTROL;
                if (!GetThreadContext(pi.hThread, &context))
                    fail("GetThreadContext");
                context.Rip = (DWORD64)(ULONG_PTR)entry;
                if (!SetThreadContext(pi.hThread, &context))
                    fail("SetThreadContext");
                SuspendThread(pi.hThread);
                SIZE_T size = (wcslen(dll) + 1) * sizeof(wchar_t);
                void *remote = VirtualAllocEx(pi.hProcess, NULL, size, MEM_COMMIT, PAGE_READWRITE);
                if (!remote || !WriteProcessMemory(pi.hProcess, remote, dll, size, NULL))
                    fail("writing the DLL's name into the program");
                loader = CreateRemoteThread(pi.hProcess, NULL, 0, load, remote, 0, &loader_id);
                if (!loader)
                    fail("CreateRemoteThread");
            } else if (er->ExceptionCode != EXCEPTION_BREAKPOINT && ev.u.Exception.dwFirstChance) {
                status = DBG_EXCEPTION_NOT_HANDLED; /* the program's own */
            }
            break;
        }
        case EXIT_THREAD_DEBUG_EVENT:
            if (loader && ev.dwThreadId == loader_id) {
                DWORD loaded = 0;
                GetExitCodeThread(loader, &loaded);
                if (!loaded)
                    fprintf(stderr, "tpg300-winelaunch: commeventfix.dll did not load\n");
                ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, DBG_CONTINUE);
                DebugActiveProcessStop(pi.dwProcessId);
                ResumeThread(pi.hThread);
                attached = 0;
                continue;
            }
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            attached = 0;
            break;
        default:
            break;
        }
        ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    return (int)code;
}
