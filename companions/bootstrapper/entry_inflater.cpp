/*
 * Turns one entry's packed bytes back into its file's bytes: stored entries pass straight through,
 * while zlib entries are inflated through the caller's output buffer. Every byte made goes through
 * Put, which refuses anything beyond the recorded size before handing it to the sink. good_
 * latches false on the first failure, so later Feed calls refuse. Complete is asked once after the
 * last Feed.
 */
#include "entry_inflater.h"

#include "bundle_format.h"

namespace bundle {

EntryInflater::EntryInflater(std::uint8_t storage, std::uint64_t size, std::vector<unsigned char>& output)
    : packed_(storage == kZlib), size_(size), output_(output) {
    // Negative window bits select raw deflate data, with no zlib header or checksum. A failed init
    // makes every Feed refuse.
    if (packed_ && inflateInit2(&z_, -MAX_WBITS) != Z_OK) good_ = false;
}

EntryInflater::~EntryInflater() {
    if (packed_) inflateEnd(&z_);
}

bool EntryInflater::Put(const unsigned char* data, std::size_t size, const Sink& sink) {
    // written_ never exceeds size_, so the subtraction cannot wrap. With size 100 and 90 written,
    // 20 more bytes are refused.
    if (size > size_ - written_) return false;  // more than recorded: damage
    written_ += size;
    return sink(data, size);
}

bool EntryInflater::Feed(const unsigned char* data, std::size_t size, bool last, const Sink& sink) {
    if (!good_) return false;
    if (!packed_) return good_ = Put(data, size, sink);
    z_.next_in = const_cast<unsigned char*>(data);
    z_.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    do {
        z_.next_out = output_.data();
        z_.avail_out = static_cast<uInt>(output_.size());
        status = inflate(&z_, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return good_ = false;
        const std::size_t made = output_.size() - z_.avail_out;
        // No output while input remains means inflate can make no progress.
        if (status == Z_BUF_ERROR && made == 0 && z_.avail_in > 0) return good_ = false;  // stuck: damage
        if (made > 0 && !Put(output_.data(), made, sink)) return good_ = false;
    } while (status != Z_STREAM_END && (z_.avail_in > 0 || z_.avail_out == 0));
    ended_ = status == Z_STREAM_END;
    // Input left after the stream's end, or an end before the final chunk, means trailing bytes.
    if (ended_ && (z_.avail_in > 0 || !last)) return good_ = false;
    return true;
}

bool EntryInflater::Complete() const { return good_ && (!packed_ || ended_) && written_ == size_; }

}  // namespace bundle
