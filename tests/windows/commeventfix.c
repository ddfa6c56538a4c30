/* SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Test tooling only, never installed: loaded into a program under Wine by
 * tpg300-winelaunch.exe, it gives Qt SerialPort the WaitCommEvent that Windows
 * has.
 *
 * Qt SerialPort waits for line events with an overlapped WaitCommEvent whose
 * OVERLAPPED has no event, and takes its completion from the I/O completion
 * port the port handle is bound to. Wine 8.0 runs such a call synchronously
 * (it blocks until a byte arrives, so QSerialPort::open() never returns) and
 * posts no completion packet when the wait ends. Here the import table of
 * Qt6SerialPort.dll is patched so that such a call waits in a thread of its
 * own, with an event (the form Wine does run asynchronously), and then posts
 * the completion to the port the handle was bound to, as Windows does.
 * Nothing else changes: every other call goes straight to Wine.
 */
#include <windows.h>

#define MAX_WAITS 16

/* One handle bound to a completion port, and the wait running on it. */
struct bound_handle {
    HANDLE handle;
    HANDLE port;
    ULONG_PTR key;
    HANDLE thread;       /* the running wait, or NULL */
    OVERLAPPED *caller;  /* Qt's OVERLAPPED of that wait */
    DWORD *mask;         /* where Qt expects the events */
    volatile LONG cancelled;
};

static struct bound_handle handles[MAX_WAITS];
static CRITICAL_SECTION lock;

static BOOL(WINAPI *real_WaitCommEvent)(HANDLE, LPDWORD, LPOVERLAPPED);
static HANDLE(WINAPI *real_CreateIoCompletionPort)(HANDLE, HANDLE, ULONG_PTR, DWORD);
static BOOL(WINAPI *real_CancelIo)(HANDLE);
static BOOL(WINAPI *real_CloseHandle)(HANDLE);

static struct bound_handle *find(HANDLE h)
{
    for (int i = 0; i < MAX_WAITS; ++i)
        if (handles[i].handle == h)
            return &handles[i];
    return NULL;
}

/* Posts a completion with its own status, as the I/O manager does for a
 * finished request (PostQueuedCompletionStatus can only post success). */
NTSTATUS NTAPI NtSetIoCompletion(HANDLE port, ULONG_PTR key, ULONG_PTR value, NTSTATUS status, SIZE_T info);

static DWORD WINAPI wait_thread(LPVOID arg)
{
    struct bound_handle *b = arg;
    OVERLAPPED own;
    DWORD events = 0, got = 0;
    ZeroMemory(&own, sizeof own);
    own.hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (!b->cancelled && (real_WaitCommEvent(b->handle, &events, &own) || GetLastError() == ERROR_IO_PENDING))
        GetOverlappedResult(b->handle, &own, &got, TRUE);
    else if (!b->cancelled)
        own.Internal = (ULONG_PTR)0xC0000001L; /* STATUS_UNSUCCESSFUL */
    real_CloseHandle(own.hEvent);
    if (b->cancelled)
        return 0; /* Qt has let go of its OVERLAPPED: nothing is posted */
    /* Wine's own status goes through: a wait that failed (a line without
     * modem lines, say) reaches Qt as the error Windows would report. */
    const NTSTATUS status = (NTSTATUS)own.Internal;
    *b->mask = status == 0 ? events : 0;
    b->caller->Internal = own.Internal;
    b->caller->InternalHigh = status == 0 ? sizeof(DWORD) : 0;
    NtSetIoCompletion(b->port, b->key, (ULONG_PTR)b->caller, status, b->caller->InternalHigh);
    return 0;
}

/* Ends the wait running on b, without a completion: Wine ends a comm wait
 * when the wait mask is set again. The wait may not have begun yet when the
 * mask is set, so the mask is set again until the thread has ended. */
static void end_wait(struct bound_handle *b)
{
    if (!b->thread)
        return;
    b->cancelled = 1;
    do {
        DWORD mask = 0;
        if (GetCommMask(b->handle, &mask))
            SetCommMask(b->handle, mask);
    } while (WaitForSingleObject(b->thread, 50) == WAIT_TIMEOUT);
    real_CloseHandle(b->thread);
    b->thread = NULL;
}

static BOOL WINAPI fixed_WaitCommEvent(HANDLE h, LPDWORD mask, LPOVERLAPPED ov)
{
    if (!ov || ov->hEvent)
        return real_WaitCommEvent(h, mask, ov);
    EnterCriticalSection(&lock);
    struct bound_handle *b = find(h);
    if (!b) {
        LeaveCriticalSection(&lock);
        return real_WaitCommEvent(h, mask, ov);
    }
    if (b->thread) { /* the previous wait has posted and ended */
        WaitForSingleObject(b->thread, INFINITE);
        real_CloseHandle(b->thread);
    }
    b->caller = ov;
    b->mask = mask;
    b->cancelled = 0;
    ov->Internal = (ULONG_PTR)0x00000103L; /* STATUS_PENDING */
    b->thread = CreateThread(NULL, 0, wait_thread, b, 0, NULL);
    LeaveCriticalSection(&lock);
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

static HANDLE WINAPI fixed_CreateIoCompletionPort(HANDLE file, HANDLE port, ULONG_PTR key, DWORD threads)
{
    HANDLE result = real_CreateIoCompletionPort(file, port, key, threads);
    if (result && file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_CHAR) {
        EnterCriticalSection(&lock);
        struct bound_handle *b = find(file);
        if (!b)
            b = find(NULL);
        if (b) {
            b->handle = file;
            b->port = result;
            b->key = key;
        }
        LeaveCriticalSection(&lock);
    }
    return result;
}

static BOOL WINAPI fixed_CancelIo(HANDLE h)
{
    EnterCriticalSection(&lock);
    struct bound_handle *b = find(h);
    if (b)
        end_wait(b);
    LeaveCriticalSection(&lock);
    return real_CancelIo(h);
}

static BOOL WINAPI fixed_CloseHandle(HANDLE h)
{
    EnterCriticalSection(&lock);
    struct bound_handle *b = h ? find(h) : NULL;
    if (b) {
        end_wait(b);
        ZeroMemory(b, sizeof *b);
    }
    LeaveCriticalSection(&lock);
    return real_CloseHandle(h);
}

/* Points the import named `name` of `module` at `fixed`; returns what it held. */
static void *patch_import(HMODULE module, const char *name, void *fixed)
{
    BYTE *base = (BYTE *)module;
    IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return NULL;
    for (IMAGE_IMPORT_DESCRIPTOR *d = (IMAGE_IMPORT_DESCRIPTOR *)(base + dir.VirtualAddress); d->Name; ++d) {
        if (!d->OriginalFirstThunk)
            continue;
        IMAGE_THUNK_DATA *names = (IMAGE_THUNK_DATA *)(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slots = (IMAGE_THUNK_DATA *)(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME *by = (IMAGE_IMPORT_BY_NAME *)(base + names->u1.AddressOfData);
            if (lstrcmpA((const char *)by->Name, name) != 0)
                continue;
            DWORD old;
            void *was = (void *)slots->u1.Function;
            VirtualProtect(&slots->u1.Function, sizeof(void *), PAGE_READWRITE, &old);
            slots->u1.Function = (ULONG_PTR)fixed;
            VirtualProtect(&slots->u1.Function, sizeof(void *), old, &old);
            return was;
        }
    }
    return NULL;
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)self;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    HMODULE serial = GetModuleHandleW(L"Qt6SerialPort.dll");
    if (!serial)
        return TRUE;
    InitializeCriticalSection(&lock);
    HMODULE k32 = GetModuleHandleW(L"kernel32.dll");
    real_WaitCommEvent = (void *)GetProcAddress(k32, "WaitCommEvent");
    real_CreateIoCompletionPort = (void *)GetProcAddress(k32, "CreateIoCompletionPort");
    real_CancelIo = (void *)GetProcAddress(k32, "CancelIo");
    real_CloseHandle = (void *)GetProcAddress(k32, "CloseHandle");
    patch_import(serial, "WaitCommEvent", (void *)fixed_WaitCommEvent);
    patch_import(serial, "CreateIoCompletionPort", (void *)fixed_CreateIoCompletionPort);
    patch_import(serial, "CancelIo", (void *)fixed_CancelIo);
    patch_import(serial, "CloseHandle", (void *)fixed_CloseHandle);
    return TRUE;
}
