// One archive entry's packed bytes made back into the file's bytes, piece
// by piece as they are read.  Bytes only (the caller reads and writes the
// files), so that what a damaged or hostile entry does to it can be fuzzed.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace bundle {

class EntryInflater {
public:
    // Takes the file's next bytes; false stops the inflation (it could not
    // keep them).
    using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;

    // storage and size as the index records them; output: the buffer the
    // inflated bytes pass through (the caller's, kept from entry to entry; not
    // empty).
    EntryInflater(std::uint8_t storage, std::uint64_t size, std::vector<unsigned char>& output);
    ~EntryInflater();
    EntryInflater(const EntryInflater&) = delete;
    EntryInflater& operator=(const EntryInflater&) = delete;

    // The next packed bytes; last: none follow.  False when they are damage
    // (more bytes than the entry's size, a broken stream, bytes after its
    // end) or the sink refused the file's bytes.
    bool Feed(const unsigned char* data, std::size_t size, bool last, const Sink& sink);

    // After the last bytes: whether they made exactly the entry's size and,
    // packed, a whole stream.
    bool Complete() const;

private:
    bool Put(const unsigned char* data, std::size_t size, const Sink& sink);

    z_stream z_{};
    bool packed_;
    bool good_ = true;
    bool ended_ = false;
    std::uint64_t size_;
    std::uint64_t written_ = 0;
    std::vector<unsigned char>& output_;
};

}  // namespace bundle
