// The installation log as its lines are written: through a slot of the
// run's text files, in the file's own encoding, collected and written out
// in large pieces.  Whoever has a step to report is handed this writer, so
// that reading a definition, checking requirements or writing the records
// need not know the run that owns the log.  Nothing is written while no log
// file is open.
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"
#include "fileio/text_files.h"

namespace fileio {

class LogWriter {
public:
    explicit LogWriter(TextFiles& files) : files_(files) {}
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    bool IsOpen() const noexcept { return slot_ != 0; }
    int Slot() const noexcept { return slot_; }
    // The log's file is open for output in this slot from now on; 0 when
    // it is closed.
    void UseSlot(int slot) noexcept { slot_ = slot; }

    // One line (text and line end).
    void Write(std::wstring_view text);
    // One event line: the current date and time followed by the event, which
    // begins " - " ("... - BEGIN Program Installation").
    void WriteEvent(std::wstring_view event);
    // Writes out the collected lines; raises the text-file layer's error 75
    // when the file cannot take them.
    void Flush();
    // The same where nothing may stop what follows (the run ending, a child
    // program starting); a failure is left for the next write to raise.
    void FlushQuietly() noexcept;
    // The critical-error block for the error being handled.  Never raises:
    // the caller is already reporting a failure.
    void WriteCriticalError(const base::RuntimeError& error);

private:
    TextFiles& files_;
    int slot_ = 0;
};

// The current date and time as the log writes it: the user's short date and
// long time formats.
std::wstring LogDateTime();

}  // namespace fileio
