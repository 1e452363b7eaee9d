// A program that a setup runs and waits for, and that ends only when the
// test says so: it writes its first argument (a file) when it has started
// and ends once its second argument (a file) exists, or after two minutes.
// It removes the first file when it ends, so the test can wait for that.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    HANDLE started = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (started == INVALID_HANDLE_VALUE) return 3;
    ::CloseHandle(started);
    for (int i = 0; i < 1200; ++i) {
        if (::GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES) {
            ::DeleteFileW(argv[1]);
            return 0;
        }
        ::Sleep(100);
    }
    ::DeleteFileW(argv[1]);
    return 1;
}
