#include "embed.h"

#include <windows.h>

#include "base/handles.h"

namespace package_tool {

namespace {

constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
    reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
    return TRUE;
}

// The languages in which the program already carries RCDATA id.
std::vector<WORD> ExistingLanguages(const std::wstring& program, int id) {
    std::vector<WORD> languages;
    base::Module module(::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (module) {
        ::EnumResourceLanguagesW(module.get(), MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(id),
                                 CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    }
    return languages;
}

std::wstring SystemErrorText(const wchar_t* what) {
    return std::wstring(what) + L" failed (system error " + std::to_wstring(::GetLastError()) + L")";
}

}  // namespace

bool EmbedRcData(const std::wstring& program, const std::vector<RcDataItem>& items,
                 std::wstring& error) {
    // Read before the update starts: the program file must not be mapped
    // while EndUpdateResource rewrites it.
    std::vector<std::vector<WORD>> existing;
    for (const RcDataItem& item : items) existing.push_back(ExistingLanguages(program, item.id));

    HANDLE update = ::BeginUpdateResourceW(program.c_str(), FALSE);
    if (update == nullptr) {
        error = SystemErrorText(L"BeginUpdateResource");
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RcDataItem& item = items[i];
        // Each language the program has is given the new data: replacing
        // works everywhere, while removing a resource that is already in
        // the file is ignored by some implementations (Wine keeps it).
        std::vector<WORD> languages = existing[i];
        if (languages.empty()) languages.push_back(kNeutral);
        for (WORD language : languages) {
            if (!::UpdateResourceW(update, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(item.id), language,
                                   const_cast<char*>(item.bytes.data()),
                                   static_cast<DWORD>(item.bytes.size()))) {
                error = SystemErrorText(L"UpdateResource");
                ::EndUpdateResourceW(update, TRUE);
                return false;
            }
        }
    }
    if (!::EndUpdateResourceW(update, FALSE)) {
        error = SystemErrorText(L"EndUpdateResource");
        return false;
    }
    return true;
}

}  // namespace package_tool
