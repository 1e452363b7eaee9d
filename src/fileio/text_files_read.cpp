// The reading side of the slots: opening for input with mark and encoding
// detection, lines, bytes and whole files.
#include <algorithm>
#include <new>

#include "fileio/byte_order_marks.h"
#include "fileio/encoding_sniffer.h"
#include "fileio/file_handle_io.h"
#include "fileio/line_ends.h"
#include "fileio/text_encoding.h"
#include "fileio/text_files.h"

namespace fileio {

namespace {

// Lines are read in pieces of this size.
constexpr std::size_t kLineChunk = 1000;
// Sniffing reads in pieces of this size: a multiple of 4, as it requires.
constexpr std::size_t kSniffChunk = 64 * 1024;
// GetContents opens a file longer than this but returns empty text for it.
constexpr std::int64_t kContentsLimit = 500'000'000;
// ReadBytes refuses a file longer than this whatever count is asked for.
constexpr std::int64_t kReadBytesLimit = 1'000'000'000;

bool LooksForMark(std::int32_t requestedCodePage) {
    switch (requestedCodePage) {
        case kCodePageAuto:
        case kCodePageUtf16Le:
        case kCodePageUtf16Be:
        case kCodePageUtf32Le:
        case kCodePageUtf32Be:
        case kCodePageUtf8: return true;
        default: return false;
    }
}

// Feeds the sniffer from the file's current position (just after the first
// `head` bytes) until it has an answer, the file ends or the limit is reached.
bool SniffFile(HANDLE file, ByteView head, EncodingSniffer& sniffer) {
    // The head bytes already read count towards kSniffLimit.
    sniffer.Feed(head);
    std::uint64_t seen = head.size();
    Bytes chunk(kSniffChunk);
    while (!sniffer.Settled() && seen < kSniffLimit) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), kSniffLimit - seen));
        std::size_t got = 0;
        if (!ReadFully(file, chunk.data(), want, got)) return false;
        // The end of the file stops sniffing without an error.
        if (got == 0) break;
        sniffer.Feed(ByteView(chunk.data(), got));
        seen += got;
    }
    return true;
}

}  // namespace

InputEncoding TextFiles::OpenForInput(std::wstring_view path, int slot, std::int32_t requestedCodePage) {
    return OpenInput(path, slot, requestedCodePage, FileOperation::OpenForInput);
}

InputEncoding TextFiles::OpenInput(std::wstring_view path, int slot, std::int32_t requestedCodePage,
                                   FileOperation operation) {
    Slot& s = FreeSlotFor(slot, operation);
    OpenResult file = OpenSystemFile(ToSystemPath(path), FileAccess::Read, OPEN_EXISTING);
    if (!file.handle) throw FileError(file.systemError, operation);
    const HANDLE h = file.handle.get();

    InputEncoding encoding{requestedCodePage, false};
    std::int32_t slotCodePage = requestedCodePage;
    if (LooksForMark(requestedCodePage)) {
        std::uint8_t head[4];
        std::size_t got = 0;
        // A file shorter than 4 bytes gives a shorter head; only a failed read raises.
        if (!ReadFully(h, head, sizeof head, got)) throw LayerError(kErrorDeviceIo, SourceOf(operation));
        std::size_t textStart = 0;
        if (const auto mark = RecognizeMark(ByteView(head, got))) {
            encoding = {mark->codePage, true};
            textStart = mark->length;
        } else {
            EncodingSniffer sniffer(preferUtf8ForEmptyFiles_);
            if (!SniffFile(h, ByteView(head, got), sniffer))
                throw LayerError(kErrorDeviceIo, SourceOf(operation));
            encoding = {sniffer.CodePage(), false};
        }
        // Only kCodePageAuto lets the detected code page govern the slot. A requested Unicode code
        // page stays the slot's code page, while the returned encoding reports what was found.
        if (requestedCodePage == kCodePageAuto) slotCodePage = encoding.detectedCodePage;
        // Reading starts behind the mark, whatever its kind, so that no
        // reader ever sees it as text.
        if (!SeekTo(h, static_cast<std::int64_t>(textStart)))
            throw LayerError(kErrorPathFileAccess, SourceOf(operation));
    }
    s = Slot{};
    s.length = MeasureLength(h);
    s.codePage = slotCodePage;
    s.handle = std::move(file.handle);
    return encoding;
}

std::optional<std::wstring> TextFiles::ReadLine(int slot, std::int32_t codePage, bool lfIsNotATerminator) {
    Slot* s = OpenSlot(slot);
    if (!s) return std::nullopt;
    if (codePage == kCodePageAuto) codePage = s->codePage;
    const std::size_t unit = CodeUnitSize(codePage);
    bool endOfData = false;
    std::size_t scanFrom = 0;  // relative to readPos
    for (;;) {
        ByteView rest = ByteView(s->readAhead).subspan(s->readPos);
        // Example: for UTF-16 the unit is 2, so one stray byte at the end is discarded and no
        // further line is returned.
        if (endOfData && rest.size() < unit) {
            // Nothing left but (at most) an incomplete character.
            s->readAhead.clear();
            s->readPos = 0;
            return std::nullopt;
        }
        // FindLineEnd resumes at scanFrom, so the bytes of an unfinished line are not searched
        // again after more is read.
        const LineScan scan = FindLineEnd(rest, scanFrom, codePage, lfIsNotATerminator, endOfData);
        if (scan.complete) {
            std::wstring line = DecodeText(rest.first(scan.lineBytes), codePage);
            // readPos moves past the terminator as well, so the next call starts on the next line.
            s->readPos += scan.lineBytes + scan.terminatorBytes;
            return line;
        }
        // scanFrom is relative to readPos, and readPos becomes 0 after the erase below, so
        // scanFrom still points into the same bytes.
        scanFrom = scan.lineBytes;
        // Keep the unfinished line at the start of the buffer and read on;
        // a CR that ended the previous piece is decided with the next one.
        s->readAhead.erase(s->readAhead.begin(), s->readAhead.begin() + static_cast<std::ptrdiff_t>(s->readPos));
        s->readPos = 0;
        const std::size_t used = s->readAhead.size();
        s->readAhead.resize(used + kLineChunk);
        DWORD got = 0;
        const BOOL ok = ::ReadFile(s->handle.get(), s->readAhead.data() + used,
                                   static_cast<DWORD>(kLineChunk), &got, nullptr);
        // The buffer is shrunk back to the bytes actually read before a failure is raised, so the
        // unread tail never counts as text.
        s->readAhead.resize(used + (ok ? got : 0));
        if (!ok) throw LayerError(kErrorPathFileAccess, L"ReadLine");
        // Once endOfData is set, the loop ends as soon as less than one unit remains.
        if (got == 0) endOfData = true;
    }
}

Bytes TextFiles::ReadBytes(int slot, std::size_t count) {
    Slot* s = OpenSlot(slot);
    if (!s) throw LayerError(kErrorBadFileNumber, L"ReadBytes");
    // Reading with count 0 turns the measured length into the byte count, so that length must not
    // be negative.
    if (s->length > kReadBytesLimit || (count == 0 && s->length < 0))
        throw LayerError(kErrorPathFileAccess, L"ReadBytes");
    try {
        if (count == 0) {
            count = static_cast<std::size_t>(s->length);
            // A whole-file read starts again at byte 0 and discards ReadLine's buffered bytes,
            // because they are read again from the file.
            if (!SeekTo(s->handle.get(), 0)) throw LayerError(kErrorPathFileAccess, L"ReadBytes");
            s->readAhead.clear();
            s->readPos = 0;
        }
        Bytes bytes(count);
        // Bytes that ReadLine has already fetched come first.
        const std::size_t buffered = std::min(count, s->readAhead.size() - s->readPos);
        std::copy_n(s->readAhead.begin() + static_cast<std::ptrdiff_t>(s->readPos), buffered, bytes.begin());
        s->readPos += buffered;
        std::size_t got = 0;
        if (!ReadFully(s->handle.get(), bytes.data() + buffered, count - buffered, got) ||
            buffered + got < count) {
            throw LayerError(kErrorPathFileAccess, L"ReadBytes");
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        throw LayerError(kErrorOutOfMemory, L"ReadBytes");
    }
}

Bytes TextFiles::ReadRest(Slot& slot, std::wstring_view source) {
    // Bytes that line reading has already fetched come first.
    Bytes bytes(slot.readAhead.begin() + static_cast<std::ptrdiff_t>(slot.readPos), slot.readAhead.end());
    slot.readAhead.clear();
    slot.readPos = 0;
    // Sized by the length measured on opening, but read to the true end.
    std::size_t want = slot.length > 0 ? static_cast<std::size_t>(slot.length) : kSniffChunk;
    for (;;) {
        const std::size_t used = bytes.size();
        // The first read asks for the measured length, or kSniffChunk if that is larger; later
        // reads ask for kSniffChunk each. A read that returns less than asked ends the loop, so a
        // file that grew after opening is still read whole.
        const std::size_t asked = std::max(want, kSniffChunk);
        bytes.resize(used + asked);
        std::size_t got = 0;
        const bool ok = ReadFully(slot.handle.get(), bytes.data() + used, asked, got);
        bytes.resize(used + got);
        if (!ok) throw LayerError(kErrorPathFileAccess, source);
        if (got < asked) return bytes;
        want = kSniffChunk;
    }
}

FileContents TextFiles::GetContents(std::wstring_view path, std::int32_t requestedCodePage) {
    const std::wstring_view source = SourceOf(FileOperation::GetContents);
    const int slot = FreeSlot();
    if (slot == 0) throw LayerError(kErrorTooManyFiles, source);
    const InputEncoding encoding = OpenInput(path, slot, requestedCodePage, FileOperation::GetContents);
    Slot& s = slots_[slot - 1];
    // The guard frees the slot on every way out, including exceptions from reading or decoding.
    base::ScopeGuard closeSlot([&s] { s = Slot{}; });
    FileContents contents{std::wstring(), encoding.detectedCodePage, encoding.hadMark};
    // Above the limit the detected encoding is still returned, with empty text.
    if (s.length > kContentsLimit) return contents;
    try {
        // Decoded with the slot's code page: the detected one for kCodePageAuto, otherwise the one
        // requested.
        contents.text = DecodeText(ReadRest(s, source), s.codePage);
    } catch (const std::bad_alloc&) {
        throw LayerError(kErrorOutOfMemory, source);
    }
    return contents;
}

}  // namespace fileio
