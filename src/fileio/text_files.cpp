/*
 * Keeps a fixed array of slots numbered from 1; each holds a file handle, whether it is writable,
 * its code page and the written text not yet in the file. Opening methods check the number through
 * FreeSlotFor and open the file through the long-path conversion. Only then do they reset and fill
 * the slot. WriteText encodes into the slot's pending bytes, and WritePending empties them into
 * the file when the limit is reached, on Flush, Close and CloseAll, and in the destructor.
 */
#include "fileio/text_files.h"

#include "fileio/byte_order_marks.h"
#include "fileio/file_handle_io.h"
#include "fileio/long_path.h"
#include "fileio/text_encoding.h"

namespace fileio {

namespace {

// Collected text is written out once this much has gathered.
constexpr std::size_t kWriteBufferLimit = 32 * 1024;

}  // namespace

TextFiles::~TextFiles() {
    for (Slot& slot : slots_) {
        if (slot.handle && slot.writable) WritePending(slot);
    }
}

int TextFiles::FreeSlot() const noexcept {
    for (int i = 0; i < kSlotCount; ++i) {
        // Slot numbers are the index plus one, so 0 is left free to mean that no slot is free.
        if (!slots_[i].handle) return i + 1;
    }
    return 0;
}

TextFiles::Slot* TextFiles::OpenSlot(int slot) noexcept {
    // Numbers outside 1..kSlotCount and slots without a handle both give nullptr, so callers treat
    // the two cases alike.
    if (slot < 1 || slot > kSlotCount || !slots_[slot - 1].handle) return nullptr;
    return &slots_[slot - 1];
}

const TextFiles::Slot* TextFiles::OpenSlot(int slot) const noexcept {
    if (slot < 1 || slot > kSlotCount || !slots_[slot - 1].handle) return nullptr;
    return &slots_[slot - 1];
}

bool TextFiles::IsOpen(int slot) const noexcept { return OpenSlot(slot) != nullptr; }

std::int32_t TextFiles::SlotCodePage(int slot) const noexcept {
    const Slot* s = OpenSlot(slot);
    return s ? s->codePage : kCodePageAnsi;
}

std::int64_t TextFiles::SlotLength(int slot) const noexcept {
    const Slot* s = OpenSlot(slot);
    return s ? s->length : -1;
}

TextFiles::Slot& TextFiles::FreeSlotFor(int slot, FileOperation operation) {
    if (slot < 1 || slot > kSlotCount) throw LayerError(kErrorBadFileNumber, SourceOf(operation));
    Slot& s = slots_[slot - 1];
    // Reusing a slot that is still open would lose its file and its text.
    if (s.handle) throw LayerError(kErrorFileAlreadyOpen, SourceOf(operation));
    return s;
}

std::wstring TextFiles::ToSystemPath(std::wstring_view path) const {
    return SystemPath(path, longPathSupport_);
}

void TextFiles::OpenForOutput(std::wstring_view path, int slot, std::int32_t codePage, bool writeMark) {
    Slot& s = FreeSlotFor(slot, FileOperation::OpenForOutput);
    // The slot stores the resolved code page, so later writes that pass kCodePageAuto use it.
    if (codePage == kCodePageAuto) codePage = defaultCodePage_;
    const std::wstring systemPath = ToSystemPath(path);
    ::DeleteFileW(systemPath.c_str());  // errors show when creating
    OpenResult file = OpenSystemFile(systemPath, FileAccess::Write, CREATE_ALWAYS);
    if (!file.handle) throw FileError(file.systemError, FileOperation::OpenForOutput);
    // The mark is written straight to the file, before anything is collected, so it forms the
    // first bytes.
    if (writeMark && !WriteAll(file.handle.get(), MarkBytes(codePage)))
        throw LayerError(kErrorPathFileAccess, SourceOf(FileOperation::OpenForOutput));
    // The slot is reset only after every step that can raise, so a failed open leaves it free and
    // untouched.
    s = Slot{};
    s.handle = std::move(file.handle);
    s.writable = true;
    s.codePage = codePage;
}

void TextFiles::OpenForAppend(std::wstring_view path, int slot, std::int32_t codePage,
                              bool writeMarkIfNew) {
    Slot& s = FreeSlotFor(slot, FileOperation::OpenForAppend);
    if (codePage == kCodePageAuto) codePage = defaultCodePage_;
    OpenResult file = OpenSystemFile(ToSystemPath(path), FileAccess::Write, OPEN_ALWAYS);
    if (!file.handle) throw FileError(file.systemError, FileOperation::OpenForAppend);
    std::int64_t length = 0;
    if (!SeekToEnd(file.handle.get(), length))
        throw LayerError(kErrorPathFileAccess, SourceOf(FileOperation::OpenForAppend));
    // A length of 0 means the file is new or empty, and only then is the mark written; an existing
    // file keeps its own start.
    if (length == 0 && writeMarkIfNew && !WriteAll(file.handle.get(), MarkBytes(codePage)))
        throw LayerError(kErrorPathFileAccess, SourceOf(FileOperation::OpenForAppend));
    s = Slot{};
    s.handle = std::move(file.handle);
    s.writable = true;
    s.codePage = codePage;
}

void TextFiles::OpenBinary(std::wstring_view path, int slot) {
    Slot& s = FreeSlotFor(slot, FileOperation::OpenBinary);
    OpenResult file = OpenSystemFile(ToSystemPath(path), FileAccess::Read, OPEN_EXISTING);
    if (!file.handle) throw FileError(file.systemError, FileOperation::OpenBinary);
    s = Slot{};
    // writable stays false, so WriteText raises kErrorPathFileAccess on a slot opened this way.
    s.length = MeasureLength(file.handle.get());
    s.handle = std::move(file.handle);
}

void TextFiles::WriteText(int slot, std::wstring_view text, std::int32_t codePage, bool endLine) {
    Slot* s = OpenSlot(slot);
    // A slot that is not open takes the text silently rather than raising.
    if (!s) return;
    if (!s->writable) throw LayerError(kErrorPathFileAccess, L"WriteText");
    // kCodePageAuto uses the slot's code page; any other value overrides it for this call only.
    if (codePage == kCodePageAuto) codePage = s->codePage;
    if (!text.empty()) {
        const std::optional<Bytes> bytes = EncodeText(text, codePage);
        if (!bytes) throw LayerError(kErrorPathFileAccess, L"WriteText");
        s->pending.insert(s->pending.end(), bytes->begin(), bytes->end());
    }
    if (endLine) {
        // The line end is taken in the same code page as the text, so its bytes match the text's
        // units.
        const ByteView end = LineTerminator(codePage);
        s->pending.insert(s->pending.end(), end.begin(), end.end());
    }
    // Example: lines are gathered until pending holds 32768 bytes or more, and then all of them
    // are written in one call.
    if (s->pending.size() >= kWriteBufferLimit && !WritePending(*s))
        throw LayerError(kErrorPathFileAccess, L"WriteText");
}

bool TextFiles::WritePending(Slot& slot) {
    if (slot.pending.empty()) return true;
    const bool written = WriteAll(slot.handle.get(), slot.pending);
    // What could not be written is dropped: the failure has been reported,
    // and keeping it would raise the same error on every later line.
    slot.pending.clear();
    return written;
}

void TextFiles::Flush(int slot) {
    Slot* s = OpenSlot(slot);
    if (s && s->writable && !WritePending(*s)) throw LayerError(kErrorPathFileAccess, L"Flush");
}

void TextFiles::Close(int slot) {
    Slot* s = OpenSlot(slot);
    if (!s) return;
    // A read-only slot has nothing to write, so it counts as written.
    const bool written = !s->writable || WritePending(*s);
    *s = Slot{};
    if (!written) throw LayerError(kErrorPathFileAccess, L"Close");
}

void TextFiles::CloseAll() {
    std::optional<base::RuntimeError> firstFailure;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        try {
            // A failing Close has already freed its slot, so every later slot is still closed.
            Close(slot);
        } catch (const base::RuntimeError& error) {
            if (!firstFailure) firstFailure = error;
        }
    }
    if (firstFailure) throw *firstFailure;
}

}  // namespace fileio
