// The tool's output file ("-log"): one line per step, UTF-16 with its mark
// like the setup's own logs.  A refusal for lack of rights always carries the
// words "Access is denied", which the setup looks for.
#pragma once

#include <windows.h>

#include <string>

namespace setacl {

class OutputLog {
public:
    explicit OutputLog(const std::wstring& path);
    ~OutputLog();
    OutputLog(const OutputLog&) = delete;
    OutputLog& operator=(const OutputLog&) = delete;

    void Line(const std::wstring& text);
    // "ERROR: <what>: <system text> (<code>)", with "Access is denied" for
    // that code whatever the system's own wording is.
    void Failure(const std::wstring& what, DWORD code);

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace setacl
