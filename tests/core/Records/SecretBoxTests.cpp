/*
 * Checks that a SecretBox opens what was sealed with the same key and context and refuses altered,
 * cut or foreign records. Each test makes its own random keys, so no state is shared. Refusals are
 * judged by the one error that a failed opening gives, whatever the cause.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Records/SecretBox.hpp"
#include "support/ErrorOf.hpp"

namespace secret_box_tests {

using namespace sundrelane;

namespace {

constexpr std::string_view kContext = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// The caught error is compared with the one expected case, so an open that succeeds counts as no
// failure.
bool failsToOpen(const std::function<void()>& open) {
  return orvik::test::errorOf<SecretBoxError>(open) == SecretBoxError(SecretBoxError::Case::decryptionFailed);
}

}  // namespace

// 28 is what sealing adds to the data: 12 nonce bytes and a 16-byte tag, as the Python script in
// the sealed-file tests lays out.
TEST(SecretBox, SealingEmptyDataGivesTwentyEightBytesThatOpenToEmptyData) {
  const SecretBox box(SecretBox::generateKey());
  const Bytes sealed = box.seal({}, kContext);
  EXPECT_EQ(sealed.size(), 28u);
  EXPECT_TRUE(box.open(sealed, kContext).empty());
}

TEST(SecretBox, SealsTheSameDataDifferentlyEachTimeAndBothOpen) {
  const SecretBox box(SecretBox::generateKey());
  const Bytes data = bytesOf("the same words");
  const Bytes first = box.seal(data, kContext);
  const Bytes second = box.seal(data, kContext);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), data.size() + 28);
  EXPECT_EQ(box.open(first, kContext), data);
  EXPECT_EQ(box.open(second, kContext), data);
}

TEST(SecretBox, CopiesShareTheKey) {
  const SecretBox box(SecretBox::generateKey());
  const SecretBox copy = box;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(copy.open(box.seal(bytesOf("shared"), kContext), kContext), bytesOf("shared"));
}

TEST(SecretBox, RefusesEveryRecordItCannotVouchFor) {
  const SecretBox box(SecretBox::generateKey());
  const SecretBox other(SecretBox::generateKey());
  const Bytes sealed = box.seal(bytesOf("private words"), kContext);

  EXPECT_TRUE(failsToOpen([&] { box.open(Bytes(27, 0), kContext); }));
  EXPECT_TRUE(failsToOpen([&] { box.open(Bytes(sealed.begin(), sealed.begin() + 27), kContext); }));
  EXPECT_TRUE(failsToOpen([&] { box.open(sealed, "E621E1F8-C36C-495A-93FC-0C247A3E6E5E"); }));
  EXPECT_TRUE(failsToOpen([&] { box.open(sealed, ""); }));
  EXPECT_TRUE(failsToOpen([&] { other.open(sealed, kContext); }));
  // Flips one bit at each position, so nonce, ciphertext and tag are all covered; the 27 bytes
  // above are one fewer than the shortest record.
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    Bytes changed = sealed;
    changed[i] ^= 0x01;
    EXPECT_TRUE(failsToOpen([&] { box.open(changed, kContext); })) << "byte " << i;
  }
}

TEST(SecretBox, RefusesAKeyThatIsNot256Bits) {
  for (std::size_t size : {0u, 16u, 31u, 33u}) {
    // 32 bytes is the accepted size, so 31 and 33 test both edges.
    EXPECT_THROW(SecretBox(Crypto::SecureBytes(Bytes(size, 7))), Crypto::CryptoError) << size;
  }
}

TEST(SecretBox, GeneratesFresh32ByteKeys) {
  const Crypto::SecureBytes first = SecretBox::generateKey();
  const Crypto::SecureBytes second = SecretBox::generateKey();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_NE(first.bytes(), second.bytes());
}

TEST(SecretBox, ErrorsCompareByCase) {
  EXPECT_EQ(SecretBoxError(), SecretBoxError(SecretBoxError::Case::decryptionFailed));
}

}  // namespace secret_box_tests
