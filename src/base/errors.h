// The two ways a step can stop.
//  - SetupExit ends the whole run with an exit code; only the entry point
//    catches it (after the exit clean-up has run).
//  - RuntimeError is an ordinary failure with an error number and a text,
//    caught by the procedure that knows how to report it.
// A catch-all must let SetupExit through: catch RuntimeError or
// std::exception instead, never `...` without rethrowing SetupExit.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace base {

struct SetupExit {
    std::int32_t code;
};

class RuntimeError {
public:
    RuntimeError(std::int32_t number, std::wstring source, std::wstring description)
        : number_(number), source_(std::move(source)), description_(std::move(description)) {}
    std::int32_t number() const noexcept { return number_; }
    const std::wstring& source() const noexcept { return source_; }
    const std::wstring& description() const noexcept { return description_; }

private:
    std::int32_t number_;
    std::wstring source_;
    std::wstring description_;
};

// A failed Win32 call, with the API name, the system error and what it acted on.
RuntimeError Win32Error(const wchar_t* api, DWORD systemError, const std::wstring& subject);

}  // namespace base
