/*
 * Checks how definitions are stored. EncByteArrayBinary writes a 24-byte marker and then scrambles
 * the bytes that follow. DecByteArrayBinary reverses this and returns anything without marker and
 * payload unchanged. The decoder also calls an optional callback once per fixed number of bytes.
 */
#include <gtest/gtest.h>

#include "definition/stored_definition.h"

namespace {

using definition::DecByteArrayBinary;
using definition::EncByteArrayBinary;

// Writes the first 12 wide characters as 24 bytes, low byte first, which is the layout the decoder
// looks for at the start of a stored file.
std::string MarkerBytes(const wchar_t* marker) {
    std::string out;
    for (int i = 0; i < 12; ++i) {
        out += static_cast<char>(marker[i] & 0xFF);
        out += static_cast<char>(marker[i] >> 8);
    }
    return out;
}

TEST(StoredDefinition, RoundTripsAnyBytes) {
    std::string text = "\xFF\xFE<\0P\0R\0", all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const std::string& original : {text, all, std::string("x")}) {
        std::string stored = EncByteArrayBinary(original);
        // The first 24 bytes are the marker, so only the rest is compared with the original.
        EXPECT_NE(stored.substr(24), original);  // really scrambled
        EXPECT_EQ(DecByteArrayBinary(stored), original);
    }
}

TEST(StoredDefinition, PlainFilesPassUnchanged) {
    const std::string plain[] = {
        std::string("\xEF\xBB\xBF<PROGRAMINFO>\r\nNAME:x\r\n"),
        std::string("<PROGRAMINFO>\nNAME:x\n"),
        MarkerBytes(definition::kStoredMarker),               // exactly 24 bytes: plain
        MarkerBytes(L"kvxsetstore1") + "abc",                  // letter case differs: plain
        std::string(),
    };
    for (const auto& p : plain) EXPECT_EQ(DecByteArrayBinary(p), p);
}

TEST(StoredDefinition, MarkerAndOneByteGiveOneByte) {
    // The one payload byte is stored XOR-ed with kStoredMask, and decoding XORs it back to 'A'.
    std::string stored = MarkerBytes(definition::kStoredMarker) +
                         static_cast<char>('A' ^ definition::kStoredMask);
    EXPECT_EQ(DecByteArrayBinary(stored), "A");
}

TEST(StoredDefinition, PumpsEventsAtABoundedRate) {
    std::string big(1'000'000, 'a');
    int pumps = 0;
    EXPECT_EQ(DecByteArrayBinary(EncByteArrayBinary(big), [&] { ++pumps; }), big);
    // A million bytes divided by kPumpEveryBytes, rounded down, is the exact number of callback
    // calls.
    EXPECT_EQ(pumps, static_cast<int>(big.size() / definition::kPumpEveryBytes));
}

}  // namespace
