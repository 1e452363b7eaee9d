/*
 * Writes log lines through one text-file slot kept in slot_, and does nothing while that slot is
 * 0. Event lines get the local date and time in front. The critical-error block is written and
 * flushed, and any layer error that comes up while doing so is swallowed.
 */
#include "fileio/log_writer.h"

#include <windows.h>

#include "base/text.h"

namespace fileio {

void LogWriter::Write(std::wstring_view text) {
    if (slot_ == 0) return;
    // kCodePageAuto makes the text files use the code page chosen when the slot was opened; true
    // adds the line end.
    files_.WriteText(slot_, text, kCodePageAuto, true);
}

void LogWriter::WriteEvent(std::wstring_view event) {
    if (slot_ == 0) return;
    // Checked here as well, so that no date is formatted for a log that is not open.
    Write(LogDateTime() + std::wstring(event));
}

void LogWriter::Flush() {
    if (slot_ != 0) files_.Flush(slot_);
}

void LogWriter::FlushQuietly() noexcept {
    try {
        Flush();
    } catch (...) {
        // Nothing here ends the run; the text-file layer raises no SetupExit.
    }
}

void LogWriter::WriteCriticalError(const base::RuntimeError& error) {
    try {
        Write(L"**CRITICAL ERROR ENCOUNTERED!**");
        Write(L"ERROR NUMBER: " + std::to_wstring(error.number()));
        Write(L"ERROR DESCRIPTION: " + base::TrimmedCopy(error.description()));
        Write(L"");
        Write(L"**INSTALL FAILED!**");
        Flush();
    } catch (const base::RuntimeError&) {
        // The failure being handled is reported by the caller regardless.
    }
}

std::wstring LogDateTime() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t date[128] = L"";
    wchar_t time[128] = L"";
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
}

}  // namespace fileio
