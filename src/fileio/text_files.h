// The numbered file slots through which every text file of the installer is
// read and written: the definition file's bytes, the log, the uninstall
// definition file, the upgrade lists.
//
// A slot remembers its code page, so lines written later take the encoding
// chosen when the file was opened.  Writes are collected in the slot and
// reach the file when enough has gathered, on Flush, Close and CloseAll (the
// log writes many short lines).  Failures are raised as base::RuntimeError
// with the numbers of file_errors.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/handles.h"
#include "fileio/code_pages.h"
#include "fileio/file_errors.h"

namespace fileio {

struct InputEncoding {
    std::int32_t detectedCodePage;  // from the mark, the sniffed content, or as requested
    bool hadMark;
};

struct FileContents {
    std::wstring text;
    std::int32_t codePage;  // as detected on opening
    bool hadMark;
};

class TextFiles {
public:
    static constexpr int kSlotCount = 255;

    TextFiles() = default;
    // Whatever is still open is written out and closed; errors are lost here,
    // so the exit path calls CloseAll first.
    ~TextFiles();
    TextFiles(const TextFiles&) = delete;
    TextFiles& operator=(const TextFiles&) = delete;

    // The code page that writers passing kCodePageAuto get: the encoding of
    // the setup definition file once it has been read, 0 before.
    std::int32_t DefaultCodePage() const noexcept { return defaultCodePage_; }
    void SetDefaultCodePage(std::int32_t codePage) noexcept { defaultCodePage_ = codePage; }

    bool LongPathSupport() const noexcept { return longPathSupport_; }
    void SetLongPathSupport(bool on) noexcept { longPathSupport_ = on; }

    bool PreferUtf8ForEmptyFiles() const noexcept { return preferUtf8ForEmptyFiles_; }
    void SetPreferUtf8ForEmptyFiles(bool on) noexcept { preferUtf8ForEmptyFiles_ = on; }

    // The lowest free slot number, 0 when all are in use.
    int FreeSlot() const noexcept;
    bool IsOpen(int slot) const noexcept;
    std::int32_t SlotCodePage(int slot) const noexcept;
    // The length measured when the slot was opened for reading; -1 otherwise.
    std::int64_t SlotLength(int slot) const noexcept;

    // Replaces any file at path.  With writeMark the code page's byte-order
    // mark is written at once.
    void OpenForOutput(std::wstring_view path, int slot, std::int32_t codePage, bool writeMark);
    // Writes go to the end of the file; the mark only into a new or empty file.
    void OpenForAppend(std::wstring_view path, int slot, std::int32_t codePage, bool writeMarkIfNew);
    // With kCodePageAuto or a Unicode code page the byte-order mark is looked
    // for (and skipped) and content without one is sniffed; any other code
    // page is taken as it is.
    InputEncoding OpenForInput(std::wstring_view path, int slot, std::int32_t requestedCodePage);
    // Opens for ReadBytes.
    void OpenBinary(std::wstring_view path, int slot);

    // Does nothing when the slot is not open.
    void WriteText(int slot, std::wstring_view text, std::int32_t codePage, bool endLine);
    // Writes out what the slot has collected.
    void Flush(int slot);

    // The next line without its terminator; nothing when the file has no more.
    std::optional<std::wstring> ReadLine(int slot, std::int32_t codePage, bool lfIsNotATerminator);
    // count bytes from the current position, or the whole file when count is 0.
    Bytes ReadBytes(int slot, std::size_t count);
    // The whole text of a file, read through a free slot.
    FileContents GetContents(std::wstring_view path, std::int32_t requestedCodePage);

    // Does nothing when the slot is not open.  Raises 75 when collected text
    // could not be written (the slot is closed all the same).
    void Close(int slot);
    // Closes every slot; raises the first failure after all are closed.
    void CloseAll();

private:
    struct Slot {
        base::FileHandle handle;
        bool writable = false;
        std::int32_t codePage = kCodePageAnsi;
        std::int64_t length = -1;
        Bytes pending;      // written text not yet in the file
        Bytes readAhead;    // read from the file, not yet consumed
        std::size_t readPos = 0;
    };

    Slot* OpenSlot(int slot) noexcept;
    const Slot* OpenSlot(int slot) const noexcept;
    // The slot an open may use: in range and free (errors 52 and 55).
    Slot& FreeSlotFor(int slot, FileOperation operation);
    std::wstring ToSystemPath(std::wstring_view path) const;
    InputEncoding OpenInput(std::wstring_view path, int slot, std::int32_t requestedCodePage,
                            FileOperation operation);
    Bytes ReadRest(Slot& slot, std::wstring_view source);
    static bool WritePending(Slot& slot);

    std::array<Slot, kSlotCount> slots_{};
    std::int32_t defaultCodePage_ = kCodePageAnsi;
    bool longPathSupport_ = true;
    bool preferUtf8ForEmptyFiles_ = false;
};

}  // namespace fileio
