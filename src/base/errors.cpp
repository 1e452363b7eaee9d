/*
 * Builds a RuntimeError numbered by the system error, sourced by the API name, with text like
 * "CreateFileW failed with system error 5 (path)". An empty subject adds no parentheses.
 */
#include "base/errors.h"

namespace base {

RuntimeError Win32Error(const wchar_t* api, DWORD systemError, const std::wstring& subject) {
    std::wstring text = std::wstring(api) + L" failed with system error " +
                        std::to_wstring(systemError);
    if (!subject.empty()) text += L" (" + subject + L")";
    return RuntimeError(static_cast<std::int32_t>(systemError), api, text);
}

}  // namespace base
