// Text decoding in every code page the text-file layer knows, with and
// without a byte-order mark: the sniffer fed in pieces against the sniffer
// fed at once, the line scanner fed in pieces against the scanner fed at
// once, and the UTF-16/UTF-32 codecs against their own encoders.
// Input: one byte choosing the code page, one choosing the piece size, then
// the bytes of the file.
#include <array>
#include <vector>

#include "fileio/line_ends.h"
#include "fuzz_support.h"

namespace {

using fileio::ByteView;

constexpr std::array<std::int32_t, 7> kCodePages = {
    fileio::kCodePageAuto,    fileio::kCodePageAnsi,     fileio::kCodePageUtf8,    fileio::kCodePageUtf16Le,
    fileio::kCodePageUtf16Be, fileio::kCodePageUtf32Le, fileio::kCodePageUtf32Be};

struct Line {
    std::size_t start, length, terminator;
    bool operator==(const Line&) const = default;
};

// Lines of the whole buffer, read as ReadLine reads them: every scan starts
// where the last line's terminator ended.
std::vector<Line> LinesAtOnce(ByteView bytes, std::int32_t codePage, bool lfIsNotATerminator) {
    std::vector<Line> lines;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const fileio::LineScan scan = fileio::FindLineEnd(bytes.subspan(pos), 0, codePage, lfIsNotATerminator, true);
        fuzz::Check(scan.complete && scan.lineBytes + scan.terminatorBytes > 0, "a line scan made no progress");
        fuzz::Check(pos + scan.lineBytes + scan.terminatorBytes <= bytes.size(), "a line ends beyond the data");
        lines.push_back({pos, scan.lineBytes, scan.terminatorBytes});
        pos += scan.lineBytes + scan.terminatorBytes;
    }
    return lines;
}

// The same, with the bytes arriving piece by piece as a file is read.
std::vector<Line> LinesInPieces(ByteView bytes, std::int32_t codePage, bool lfIsNotATerminator, std::size_t piece) {
    std::vector<Line> lines;
    std::size_t pos = 0, visible = std::min(bytes.size(), piece), from = 0;
    while (pos < bytes.size()) {
        const bool end = visible == bytes.size();
        const fileio::LineScan scan =
            fileio::FindLineEnd(bytes.subspan(pos, visible - pos), from, codePage, lfIsNotATerminator, end);
        if (scan.complete) {
            lines.push_back({pos, scan.lineBytes, scan.terminatorBytes});
            pos += scan.lineBytes + scan.terminatorBytes;
            from = 0;
            if (pos > visible) visible = pos;
            continue;
        }
        fuzz::Check(!end, "an unfinished line at the end of the data");
        fuzz::Check(scan.lineBytes % fileio::CodeUnitSize(codePage) == 0, "a scan resumes inside a unit");
        from = scan.lineBytes;
        visible = std::min(bytes.size(), visible + piece);
    }
    return lines;
}

void CheckRoundTrip(ByteView bytes, std::int32_t codePage) {
    const std::wstring text = fileio::DecodeText(bytes, codePage);
    const std::size_t unit = fileio::CodeUnitSize(codePage);
    if (unit == 2) {
        // Every 16-bit unit is text, so the bytes come back whole.
        const auto encoded = fileio::EncodeText(text, codePage);
        fuzz::Check(encoded && encoded->size() == bytes.size() / 2 * 2 &&
                        std::equal(encoded->begin(), encoded->end(), bytes.begin()),
                    "UTF-16 does not encode back to its bytes");
    } else if (unit == 4 && text != fileio::kUtf32ReadError) {
        // A pair of surrogate units stored apart comes back as one character,
        // so only the text is the same again.
        const auto encoded = fileio::EncodeText(text, codePage);
        fuzz::Check(encoded && fileio::DecodeText(*encoded, codePage) == text, "UTF-32 does not read back");
        fuzz::Check(fileio::CodePageCarries(text, codePage), "UTF-32 does not carry its own text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int32_t codePage = kCodePages[data[0] % kCodePages.size()];
    const bool lfIsNotATerminator = (data[0] / kCodePages.size()) % 2 == 1;
    const std::size_t piece = 4 * (1 + data[1] % 16);
    const ByteView bytes = fuzz::Bytes(data + 2, size - 2);

    const fileio::DecodedBuffer decoded = fileio::DecodeBuffer(bytes, codePage);
    fuzz::Check(decoded.text.find(L'\0') == std::wstring::npos, "a decoded buffer keeps a NUL");
    fuzz::Check(decoded.codePage != fileio::kCodePageAuto, "a buffer decoded without a code page");

    fileio::EncodingSniffer sniffer(false);
    for (std::size_t at = 0; at < bytes.size() && !sniffer.Settled(); at += piece)
        sniffer.Feed(bytes.subspan(at, std::min(piece, bytes.size() - at)));
    fuzz::Check(sniffer.CodePage() == fileio::SniffCodePage(bytes, false), "sniffing in pieces guesses otherwise");

    const std::int32_t scanned = codePage == fileio::kCodePageAuto ? decoded.codePage : codePage;
    fuzz::Check(LinesAtOnce(bytes, scanned, lfIsNotATerminator) ==
                    LinesInPieces(bytes, scanned, lfIsNotATerminator, piece),
                "lines read in pieces split otherwise");

    if (codePage != fileio::kCodePageAuto) CheckRoundTrip(bytes, codePage);
    fuzz::FileText(bytes);
    return 0;
}
