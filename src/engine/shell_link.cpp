/*
 * Writes shortcut files in two ways. SaveShellLink fills a shell link object through COM and saves
 * it through the object's IPersistFile interface. SaveInternetShortcut writes already prepared
 * text through a free file slot of the run state. A small local ComPtr releases each interface
 * pointer when its scope ends, so the early returns on a failing HRESULT leak nothing.
 */
#include "engine/shell_link.h"

#include <objbase.h>
#include <shlobj.h>

#include "fileio/code_pages.h"

namespace engine {

namespace {

// Releases an interface pointer at the end of its scope.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Hands out the address of the held pointer for a COM out-parameter; use it only while the
    // holder is empty, since a pointer already held would be overwritten without being released.
    void** put() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

}  // namespace

HRESULT SaveShellLink(const std::wstring& path, const ShellLinkFields& fields) {
    ComPtr<IShellLinkW> link;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = link->SetPath(fields.target.c_str()))) return hr;
    // The working folder is the text before the last backslash, so "C:\App\run.exe" gives
    // "C:\App"; a target with no backslash gets no working folder set.
    const std::size_t slash = fields.target.rfind(L'\\');
    if (slash != std::wstring::npos) link->SetWorkingDirectory(fields.target.substr(0, slash).c_str());
    if (!fields.arguments.empty()) link->SetArguments(fields.arguments.c_str());
    if (!fields.iconFile.empty()) link->SetIconLocation(fields.iconFile.c_str(), fields.iconIndex);
    link->SetDescription(fields.description.c_str());
    link->SetShowCmd(fields.showCommand);
    // Lets the shell fill in what it keeps about the target; a failure here
    // still leaves a usable link.
    link->Resolve(nullptr, SLR_NO_UI | SLR_UPDATE);
    ComPtr<IPersistFile> file;
    if (FAILED(hr = link->QueryInterface(IID_IPersistFile, file.put()))) return hr;
    // Success or failure of the whole save is this call's HRESULT; failures of the optional
    // setters above are not reported.
    return file->Save(path.c_str(), TRUE);
}

void SaveInternetShortcut(RunState& s, const std::wstring& path, const std::wstring& text) {
    const int slot = s.files.FreeSlot();
    // Slot 0 means no slot is free: nothing is written and the caller is not told.
    if (slot == 0) return;
    s.files.OpenForOutput(path, slot, fileio::kCodePageAuto, true);
    s.files.WriteText(slot, text, fileio::kCodePageAuto, false);
    s.files.Close(slot);
}

}  // namespace engine
