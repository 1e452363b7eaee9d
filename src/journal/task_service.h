// The Task Scheduler 2.0 service (Windows Vista and later), reached through
// its COM interfaces: nothing is linked, so the program still starts on
// Windows XP, where creating the service object simply fails.  Each
// operation connects anew, so it acts as whoever the thread is at that
// moment (the logged-on user while impersonating).
#pragma once

#include <windows.h>
#include <taskschd.h>

#include <string>

namespace journal {

// A COM interface pointer that releases what it holds.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T** put() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_ != nullptr) p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// A BSTR owned for the length of one call.
class Bstr {
public:
    explicit Bstr(const std::wstring& text) : b_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { ::SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return b_; }

private:
    BSTR b_;
};

// COM on this thread for as long as the scope lives.
class ComThreadScope {
public:
    ComThreadScope() : hr_(::CoInitialize(nullptr)) {}
    ~ComThreadScope() {
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    ComThreadScope(const ComThreadScope&) = delete;
    ComThreadScope& operator=(const ComThreadScope&) = delete;

private:
    HRESULT hr_;
};

// A text as the service's VARIANT arguments take it: empty text is an
// empty VARIANT.  The caller clears it.  Inline, so that a program that only
// deletes tasks (the uninstaller) does not import what this needs.
inline VARIANT TextVariant(const std::wstring& text) {
    VARIANT v;
    ::VariantInit(&v);
    if (text.empty()) return v;
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(text.c_str());
    return v;
}

// The service object, connected to this computer as the thread's user.
HRESULT ConnectTaskService(ComPtr<ITaskService>& service);

// Whether the service object can be made (Task Scheduler 2.0 is there).
bool IsTaskSchedulerAvailable();

// A folder path as the service takes it: empty means the root "\".
std::wstring TaskFolderPath(const std::wstring& folder);

// Removes the folder, then each parent up to but not including the root,
// deepest first; one that still holds tasks or folders stops the removal.
void RemoveTaskFolderChain(ITaskFolder* root, const std::wstring& folder, bool thisFolderOnly = false);

// Deletes one task, or with the name "*.*" every task of the folder (and
// "*.*<RECURSIVE>" also those of the folder's subfolders and theirs), then
// the folders left empty.  Tasks in Windows' own folders (any path with
// "Microsoft") are never deleted.  noStop: a running instance is not
// stopped first.  True when deleted.
bool DeleteScheduledTask(const std::wstring& name, const std::wstring& folder, bool noStop);

}  // namespace journal
