// The uninstaller's own log, next to the setup's in the temporary folder:
// UTF-16 LE with its mark, one dated line per step, appended as it goes so a
// crash leaves every line written before it.
#pragma once

#include <string>
#include <string_view>

#include "base/handles.h"

namespace uninstaller {

class UninstallLog {
public:
    explicit UninstallLog(std::wstring path);
    void Line(std::wstring_view text);
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    base::FileHandle file_;
};

}  // namespace uninstaller
