// One entry of a downloaded bundle's archive made back into its file, as
// the bootstrapper does it piece by piece as it reads.  Input: the storage
// (its low bit: 1 packed), the size of the pieces and of the output buffer
// (one byte each), the size the index records (4 bytes), then the entry's
// packed bytes.
#include <string>
#include <vector>

#include "bootstrapper/bundle_format.h"
#include "bootstrapper/entry_inflater.h"
#include "fuzz_support.h"

namespace {

struct Result {
    bool fed = true, complete = false;
    std::string bytes;
};

Result Inflate(std::uint8_t storage, std::uint64_t size, const std::uint8_t* data, std::size_t length,
               std::size_t piece, std::size_t buffer) {
    Result result;
    std::vector<unsigned char> output(buffer);
    bundle::EntryInflater inflater(storage, size, output);
    const bundle::EntryInflater::Sink keep = [&](const unsigned char* bytes, std::size_t n) {
        result.bytes.append(reinterpret_cast<const char*>(bytes), n);
        return true;
    };
    for (std::size_t at = 0; result.fed && at < length; at += piece) {
        const std::size_t n = length - at < piece ? length - at : piece;
        result.fed = inflater.Feed(data + at, n, at + n == length, keep);
    }
    result.complete = result.fed && inflater.Complete();
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7) return 0;
    const std::uint8_t storage = data[0] & 1 ? bundle::kZlib : bundle::kStored;
    const std::size_t piece = 1 + data[1] % 64, buffer = 1 + data[2] * 16;
    const std::uint64_t recorded = data[3] | data[4] << 8 | data[5] << 16 | static_cast<std::uint64_t>(data[6]) << 24;
    const std::uint8_t* packed = data + 7;
    const std::size_t length = size - 7;

    // However the bytes come in, and whatever buffer they pass through, the
    // file is the same and never longer than the index says.
    const Result whole = Inflate(storage, recorded, packed, length, length == 0 ? 1 : length, 1 << 16);
    const Result pieces = Inflate(storage, recorded, packed, length, piece, buffer);
    fuzz::Check(whole.bytes.size() <= recorded && pieces.bytes.size() <= recorded, "more bytes than recorded");
    fuzz::Check(whole.complete == pieces.complete, "pieces decide otherwise than the whole");
    if (whole.complete) fuzz::Check(whole.bytes == pieces.bytes, "pieces inflate otherwise than the whole");
    if (whole.complete && storage == bundle::kStored)
        fuzz::Check(whole.bytes == std::string(reinterpret_cast<const char*>(packed), length), "stored bytes changed");
    return 0;
}
