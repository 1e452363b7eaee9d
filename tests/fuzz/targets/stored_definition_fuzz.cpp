// The definition as the setup finds it (in its resource or beside it, plain
// or stored), unscrambled and decoded the way the start of every run does.
#include "definition/stored_definition.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t pumps = 0;
    const std::string plain = definition::DecByteArrayBinary(bytes, [&pumps] { ++pumps; });
    fuzz::Check(pumps <= plain.size() / definition::kPumpEveryBytes, "events handled more often than promised");

    // Storing and unscrambling gives back any text byte for byte, and a
    // stored input stores again as itself.  (Data of 24 bytes or fewer is
    // always plain, so an empty text stored is just the marker, read as is.)
    if (!bytes.empty())
        fuzz::Check(definition::DecByteArrayBinary(definition::EncByteArrayBinary(bytes)) == bytes,
                    "a stored definition does not unscramble to its text");
    if (plain != bytes)
        fuzz::Check(definition::EncByteArrayBinary(plain) == bytes, "unscrambling is not the reverse of storing");

    const auto* text = reinterpret_cast<const std::uint8_t*>(plain.data());
    const fileio::DecodedBuffer decoded = fileio::DecodeBuffer(fuzz::Bytes(text, plain.size()), fileio::kCodePageAuto);
    fuzz::Check(decoded.text.find(L'\0') == std::wstring::npos, "decoded definition keeps a NUL");
    return 0;
}
