// How a step of the run reaches the user and ends the run, whoever shows
// it: the application hands its implementation to the steps, which never
// pick a window, a message box or the silent report themselves.  A silent
// run has nobody to answer a box: the implementation writes the silent
// error report instead wherever the calls below say so.
#pragma once

#include <string>

#include "base/errors.h"

namespace base {

class Notices {
public:
    virtual ~Notices() = default;
    // The message in the program's box under this title (empty: "Notice").
    // The caller has made sure that somebody sees the run.
    virtual void Show(const std::wstring& message, const std::wstring& title) = 0;
    // The message as Show does, except in a silent run, which shows nothing.
    virtual void Tell(const std::wstring& message) = 0;
    // The message as Show does; a silent run records the short text and the
    // detail in the silent error report instead.
    virtual void Report(const std::wstring& message, const std::wstring& silentShort,
                        const std::wstring& silentDetail, const std::wstring& title) = 0;
    // The silent error report alone (the last one written is the one read).
    virtual void RecordSilent(const std::wstring& silentShort, const std::wstring& detail) = 0;
    // The message in a plain system box, for faults of the computer itself.
    virtual void ShowSystemBox(const std::wstring& message, const std::wstring& title) = 0;
    // As ShowSystemBox; a silent run reports it (its short text the message
    // unless one is given).
    virtual void ReportInSystemBox(const std::wstring& message, const std::wstring& title,
                                   const std::wstring& silentShort) = 0;
    // A run that ends before installing gets a log of its own: the header
    // and this line.
    virtual void WriteAbortLog(const std::wstring& line) = 0;
    // A run that ends during the installation: its log written out and the
    // helper files it extracted deleted.
    virtual void CloseLog() = 0;
    // A finished installation's log, once closed: kept as a copy in the
    // installation folder, deleted, or left for Notepad at exit.
    virtual void FinishLog() = 0;
    // Ends the run with this exit code: SetupExit travels up to the
    // program's entry, once what must reach its file (the log) has.
    [[noreturn]] void End(int exitCode);

protected:
    virtual void Ending(int exitCode) = 0;
};

// Reports the message (silently: the short text, with the message as
// detail) and ends the run.
[[noreturn]] void Stop(Notices& notices, const std::wstring& message, const std::wstring& silentShort, int exitCode);

}  // namespace base
