/*
 * Wraps the Win32 registry calls for the installation. Each public function opens a RootScope,
 * which gets the hive to use from BeginUserRegistryRoot and hands it to EndUserRegistryRoot when
 * the call ends. It then opens the key with the read or write mask from s.RegistryAccess and
 * returns the Windows status. Readers report failure as a status, nullopt or an empty list rather
 * than by throwing.
 */
#include "engine/registry.h"

#include <exception>
#include <vector>

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "engine/user_context.h"

namespace engine {

namespace {

// Holds the hive a primitive works on for the length of one call and gives
// the user's hive back afterwards, ending the impersonation it started.
class RootScope {
public:
    // exceptionsAtStart_ counts the exceptions already in flight, so the destructor can tell
    // whether it runs during unwinding started inside this scope.
    RootScope(RunState& s, HKEY root)
        : s_(s), hive_(BeginUserRegistryRoot(s, root)), exceptionsAtStart_(std::uncaught_exceptions()) {}
    // Ending the impersonation may end the run, unless an error is already
    // on its way out: then only the process's identity is taken back.
    ~RootScope() noexcept(false) {
        // EndUserRegistryRoot may throw (hence noexcept(false)), which is allowed only while no
        // other exception is active. During unwinding a second throw would call std::terminate, so
        // the key is closed and impersonation reverted by hand.
        if (std::uncaught_exceptions() == exceptionsAtStart_) {
            EndUserRegistryRoot(s_, hive_);
            return;
        }
        if (hive_.opened) ::RegCloseKey(hive_.root);
        // RevertToSelf is tried only when both the scope and the run state record impersonation,
        // and the flag is cleared only when it succeeds.
        if (hive_.impersonating && s_.Impersonating && ::RevertToSelf()) s_.Impersonating = false;
    }
    RootScope(const RootScope&) = delete;
    RootScope& operator=(const RootScope&) = delete;
    HKEY get() const { return hive_.root; }

private:
    RunState& s_;
    UserRegistryRoot hive_;
    int exceptionsAtStart_;
};

// An empty key passes nullptr, so RegOpenKeyExW opens a new handle to root itself, as DeleteKey
// with an empty parent needs.
LONG OpenKey(HKEY root, const std::wstring& key, REGSAM access, base::RegKey& opened) {
    return ::RegOpenKeyExW(root, key.empty() ? nullptr : key.c_str(), 0, access, opened.put());
}

LONG WriteValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name, DWORD type,
                const void* data, DWORD size) {
    RootScope hive(s, root);
    base::RegKey opened;
    LONG rc = OpenKey(hive.get(), key, s.RegistryAccess.write, opened);
    if (rc != ERROR_SUCCESS) return rc;
    return ::RegSetValueExW(opened.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

}  // namespace

// Needs two '%' characters, one after the other anywhere in the text: "%PATH%" and "50% of 100%"
// both count, "%X" does not.
bool IsExpandableText(std::wstring_view text) {
    const std::size_t first = text.find(L'%');
    return first != std::wstring_view::npos && text.find(L'%', first + 1) != std::wstring_view::npos;
}

bool KeyExists(RunState& s, HKEY root, const std::wstring& key) {
    RootScope hive(s, root);
    base::RegKey opened;
    return OpenKey(hive.get(), key, s.RegistryAccess.read, opened) == ERROR_SUCCESS;
}

RegistryValue ReadValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name) {
    RegistryValue value;
    RootScope hive(s, root);
    base::RegKey opened;
    value.status = OpenKey(hive.get(), key, s.RegistryAccess.read, opened);
    if (value.status != ERROR_SUCCESS) return value;
    DWORD type = 0, size = 0;
    // This first query passes no buffer and learns only the type and the data size in bytes.
    value.status = ::RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (value.status != ERROR_SUCCESS) return value;
    // A DWORD goes straight into value.number, and the type is checked again because the value can
    // change between the two queries.
    if (type == REG_DWORD) {
        size = sizeof value.number;
        value.status = ::RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type,
                                          reinterpret_cast<BYTE*>(&value.number), &size);
        if (value.status == ERROR_SUCCESS && type != REG_DWORD) value.status = ERROR_UNSUPPORTED_TYPE;
        value.isDword = true;
        // The text is the signed decimal, so a stored 0xFFFFFFFF reads as "-1". isDword and text
        // are set even when the second read failed, so only status tells success.
        value.text = std::to_wstring(static_cast<std::int32_t>(value.number));
        return value;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        value.status = ERROR_UNSUPPORTED_TYPE;
        return value;
    }
    // Room for a terminator the stored data may lack.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    // The query is told one wchar_t less than the buffer holds, so the last element stays a
    // terminator; a 10-byte value gives 6 elements and a size of 10.
    size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    value.status = ::RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (value.status == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
        value.status = ERROR_UNSUPPORTED_TYPE;
    if (value.status == ERROR_SUCCESS) value.text = buffer.data();
    return value;
}

std::optional<RawRegistryValue> ReadRawValue(RunState& s, HKEY root, const std::wstring& key,
                                             const std::wstring& name) {
    RootScope hive(s, root);
    base::RegKey opened;
    if (OpenKey(hive.get(), key, s.RegistryAccess.read, opened) != ERROR_SUCCESS) return std::nullopt;
    RawRegistryValue value{name, REG_NONE, {}};
    DWORD size = 0;
    if (::RegQueryValueExW(opened.get(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    if (::RegQueryValueExW(opened.get(), name.c_str(), nullptr, &value.type, value.bytes.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    return value;
}

std::vector<RawRegistryValue> ReadKeyValues(RunState& s, HKEY root, const std::wstring& key) {
    std::vector<RawRegistryValue> values;
    RootScope hive(s, root);
    base::RegKey opened;
    if (OpenKey(hive.get(), key, s.RegistryAccess.read, opened) != ERROR_SUCCESS) return values;
    DWORD longestName = 0, longestData = 0;
    // Only the longest name (in characters, without its terminator) and the longest data size are
    // asked for, to size one pair of buffers reused for every value.
    if (::RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                           &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return values;
    std::vector<wchar_t> name(longestName + 1);
    std::vector<BYTE> data(longestData);
    // Stops at the first failure: ERROR_NO_MORE_ITEMS at the end, but also ERROR_MORE_DATA if a
    // value grew after the sizes were taken, which cuts the list short.
    for (DWORD i = 0;; ++i) {
        // Both lengths are reset on each pass because RegEnumValueW overwrites them with the
        // amounts written.
        DWORD nameLength = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = REG_NONE;
        if (::RegEnumValueW(opened.get(), i, name.data(), &nameLength, nullptr, &type, data.data(), &size) !=
            ERROR_SUCCESS)
            break;
        values.push_back({std::wstring(name.data(), nameLength), type, std::vector<BYTE>(data.begin(), data.begin() + size)});
    }
    return values;
}

LONG CreateKey(RunState& s, HKEY root, const std::wstring& key) {
    RootScope hive(s, root);
    base::RegKey created;
    return ::RegCreateKeyExW(hive.get(), key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             s.RegistryAccess.write, nullptr, created.put(), nullptr);
}

LONG SetValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name,
              const std::wstring& text) {
    // The byte count includes the terminator, so "abc" is written as (3 + 1) * 2 = 8 bytes.
    const DWORD type = IsExpandableText(text) ? REG_EXPAND_SZ : REG_SZ;
    return WriteValue(s, root, key, name, type, text.c_str(),
                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LONG SetValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name, DWORD number) {
    return WriteValue(s, root, key, name, REG_DWORD, &number, sizeof number);
}

LONG DeleteKey(RunState& s, HKEY root, const std::wstring& parent, const std::wstring& name) {
    RootScope hive(s, root);
    base::RegKey opened;
    LONG rc = OpenKey(hive.get(), parent, s.RegistryAccess.write, opened);
    if (rc != ERROR_SUCCESS) return rc;
    if (s.RegistryAccess.width == 64) {
        // A 32-bit process's RegDeleteKey always works in the 32-bit view; only
        // RegDeleteKeyEx (Windows XP x64 and later) reaches the 64-bit one.
        using Fn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
        if (auto api = base::ResolveSystem<Fn>(L"advapi32.dll", "RegDeleteKeyExW"))
            return api(opened.get(), name.c_str(), KEY_WOW64_64KEY, 0);
        // Without RegDeleteKeyExW a delete in the 64-bit view fails instead of falling back to the
        // 32-bit view.
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
    return ::RegDeleteKeyW(opened.get(), name.c_str());
}

LONG DeleteValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name) {
    RootScope hive(s, root);
    base::RegKey opened;
    LONG rc = OpenKey(hive.get(), key, s.RegistryAccess.write, opened);
    if (rc != ERROR_SUCCESS) return rc;
    return ::RegDeleteValueW(opened.get(), name.c_str());
}

}  // namespace engine
