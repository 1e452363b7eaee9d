// What every fuzz target shares: the input as the readers' callers see it,
// and a check that stops the run with a message when a reader's answer is
// wrong without crashing (the fuzzer then keeps the input that did it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fileio/byte_order_marks.h"
#include "fileio/code_pages.h"
#include "fileio/encoding_sniffer.h"
#include "fileio/text_encoding.h"

namespace fuzz {

inline fileio::ByteView Bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }

// A whole file read as text with its code page detected, the way the
// uninstaller and the next setup read the records they find on disk: a
// byte-order mark decides and is dropped, otherwise the bytes are sniffed.
inline std::wstring FileText(fileio::ByteView bytes) {
    if (const auto mark = fileio::RecognizeMark(bytes))
        return fileio::DecodeText(bytes.subspan(mark->length), mark->codePage);
    return fileio::DecodeText(bytes, fileio::SniffCodePage(bytes, false));
}

inline void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "reader check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
