// The digest against the standard's own examples, across block edges.
#include <gtest/gtest.h>

#include <string>

#include "base/sha256.h"

namespace {

TEST(Sha256, KnownDigests) {
    const struct {
        std::string input;
        const wchar_t* digest;
    } cases[] = {
        {"", L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::Sha256Hex(c.input.data(), c.input.size()), c.digest) << c.input.substr(0, 60);
}

// Pieces that end inside a block, on its edge, and span whole blocks after
// finishing a started one.
TEST(Sha256, PiecesGiveTheSameDigestAsTheWhole) {
    std::string text(1000, 'x');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    base::Sha256 whole;
    whole.Add(text.data(), text.size());
    const auto digest = whole.Finish();
    for (const std::size_t piece : {1u, 37u, 64u, 130u, 999u}) {
        base::Sha256 pieces;
        for (std::size_t at = 0; at < text.size(); at += piece)
            pieces.Add(text.data() + at, std::min<std::size_t>(piece, text.size() - at));
        EXPECT_EQ(pieces.Finish(), digest) << "pieces of " << piece;
    }
}

}  // namespace
