/*
 * Tests AES-256-GCM sealing, SHA-256, PBKDF2, random draws, wiping and the secure byte holder.
 * Published vectors, written as hexadecimal, pass through `fromHex` into the calls and come back
 * through `toHex` for comparison, while refusals go through `errorOf`, which turns a thrown
 * `CryptoError` into its case. Sealed data has one layout throughout: 12 bytes of nonce, the
 * ciphertext, then 16 bytes of tag. The last tests exchange such records with a Python script
 * through files in a temporary directory, so they need a working interpreter with the
 * `cryptography` package.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Crypto.hpp"
#include "support/TempDir.hpp"

namespace crypto_tests {

using namespace sundrelane;
using Crypto::CryptoError;
using ErrorCase = CryptoError::Case;

namespace {

// Takes lower-case digits only, two per byte: "4f" gives 4 << 4 | 15, which is 79. Empty text
// gives no bytes, and an odd last digit is dropped because the loop needs a full pair.
Bytes fromHex(std::string_view hex) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return bytes;
}

// Writes lower-case digits, high nibble first, so the result can be compared directly with the
// vector literals. Comparing text instead of bytes also makes a failed expectation readable.
std::string toHex(const Bytes& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 0x0f];
  }
  return text;
}

Bytes joined(const Bytes& a, const Bytes& b, const Bytes& c) {
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), c.begin(), c.end());
  return all;
}

// The case of the CryptoError that `operation` throws; nothing when it returns normally.
template <typename Operation>
std::optional<ErrorCase> errorOf(Operation&& operation) {
  try {
    operation();
  } catch (const CryptoError& error) {
    return error.kind();
  }
  return std::nullopt;
}

// AES-256 cases with 96-bit nonces and 128-bit tags: test cases 13 to 16 of McGrew and Viega's GCM
// paper ("The Galois/Counter Mode of Operation"), then a few from NIST CAVP gcmEncryptExtIV256.rsp.
struct GCMVector {
  // All fields except `name` are hexadecimal text, and an empty string stands for zero bytes.
  const char* name;
  const char* key;
  const char* nonce;
  const char* plaintext;
  const char* aad;
  const char* ciphertext;
  const char* tag;

  // Returned as a string because the seal and open calls take their associated data as text; the
  // bytes may include any value, so the length must travel with them.
  std::string associatedData() const { return stringOf(fromHex(aad)); }
  // Builds the sealed layout, nonce then ciphertext then tag, which is both the expected output of
  // sealing and the input for opening.
  Bytes combined() const { return joined(fromHex(nonce), fromHex(ciphertext), fromHex(tag)); }
};

// Adjacent literals join into one field, so a long value may span lines without a comma.
// `RefusesAnotherKeyAndAlteredLength` picks the entry at index 3 by position; add new vectors at
// the end, or adjust that index.
constexpr GCMVector kGCMVectors[] = {
    {"GCM test case 13 (empty plain text)",
     "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "",
     "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"GCM test case 14", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18",
     "d0d1c8a799996bf0265b98b5d48ab919"},
    {"GCM test case 15", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
     "",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
    {"GCM test case 16 (associated data)", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
    {"CAVP PTlen=0 AADlen=0 Count=0", "b52c505a37d78eda5dd34f20c22540ea1b58963cf8e5bf8ffa85f9f2492505b4",
     "516c33929df5a3284ff463d7", "", "", "", "bdc1ac884d332457a1d2664f168c76f0"},
    {"CAVP PTlen=0 AADlen=128 Count=0", "78dc4e0aaf52d935c3c01eea57428f00ca1fd475f5da86a49c8dd73d68c8e223",
     "d79cf22d504cc793c3fb6c8a", "", "b96baa8c1c75a671bfb2d08d06be5f36", "",
     "3e5d486aa2e30b22e040b85723a06e76"},
    {"CAVP PTlen=128 AADlen=0 Count=0", "31bdadd96698c204aa9ce1448ea94ae1fb4a9a0b3c9d773b51bb1822666b8f22",
     "0d18e06c7c725ac9e362e1ce", "2db5168e932556f8089a0622981d017d", "", "fa4362189661d163fcd6a56d8bf0405a",
     "d636ac1bbedd5cc3ee727dc2ab4a9489"},
    {"CAVP PTlen=104 AADlen=0 Count=0", "82c4f12eeec3b2d3d157b0f992d292b237478d2cecc1d5f161389b97f999057a",
     "7b40b20f5f397177990ef2d1", "982a296ee1cd7086afad976945", "", "ec8e05a0471d6b43a59ca5335f",
     "113ddeafc62373cac2f5951bb9165249"},
    {"CAVP PTlen=408 AADlen=160 Count=0", "24501ad384e473963d476edcfe08205237acfd49b5b8f33857f8114e863fec7f",
     "9ff18563b978ec281b3f2794",
     "27f348f9cdc0c5bd5e66b1ccb63ad920ff2219d14e8d631b3872265cf117ee86757accb158bd9abb3868fdc0d0b074b5f01b2c",
     "adb5ec720ccf9898500028bf34afccbcaca126ef",
     "eb7cb754c824e8d96f7c6d9b76c7d26fb874ffbf1d65c6f64a698d839b0b06145dae82057ad55994cf59ad7f67c0fa5e85fab8",
     "bc95c532fecc594c36d1550286a7a3f0"},
};

}  // namespace

TEST(CryptoAESGCM, SealsPublishedVectorsAsNonceCiphertextTag) {
  for (const GCMVector& v : kGCMVectors) {
    SCOPED_TRACE(v.name);
    // The overload with an explicit nonce makes the output repeatable, which is what allows a
    // byte-for-byte comparison with published results.
    const Bytes sealed =
        Crypto::sealAESGCM(fromHex(v.key), fromHex(v.nonce), fromHex(v.plaintext), v.associatedData());
    EXPECT_EQ(toHex(sealed), toHex(v.combined()));
  }
}

TEST(CryptoAESGCM, OpensPublishedVectors) {
  for (const GCMVector& v : kGCMVectors) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(toHex(Crypto::openAESGCM(fromHex(v.key), v.combined(), v.associatedData())), v.plaintext);
  }
}

TEST(CryptoAESGCM, RefusesAnyFlippedBitInNonceCiphertextTagOrAssociatedData) {
  for (const GCMVector& v : kGCMVectors) {
    SCOPED_TRACE(v.name);
    const Bytes key = fromHex(v.key);
    const Bytes combined = v.combined();
    // One bit is flipped in each byte, and the bit moves with the index: byte 10 has bit 2
    // changed. The walk crosses nonce, ciphertext and tag, while the length stays the same, so
    // only authentication can refuse the input.
    for (std::size_t i = 0; i < combined.size(); ++i) {
      Bytes altered = combined;
      altered[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
      EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(key, altered, v.associatedData()); }),
                ErrorCase::authenticationFailed)
          << "byte " << i;
    }
    const std::string aad = v.associatedData();
    for (std::size_t i = 0; i < aad.size(); ++i) {
      std::string altered = aad;
      altered[i] = static_cast<char>(altered[i] ^ (1 << (i % 8)));
      EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(key, combined, altered); }), ErrorCase::authenticationFailed)
          << "associated data byte " << i;
    }
    // Associated data added where there was none, or dropped where there was some.
    EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(key, combined, aad.empty() ? "x" : ""); }),
              ErrorCase::authenticationFailed);
  }
}

TEST(CryptoAESGCM, RefusesAnotherKeyAndAlteredLength) {
  // Test case 16 has both a 60-byte plain text and associated data, so its combined form is 88
  // bytes long.
  const GCMVector& v = kGCMVectors[3];
  Bytes otherKey = fromHex(v.key);
  // Flips a single bit of the last key byte. The key keeps its 32 bytes, so the refusal must come
  // from the tag and not from the key size check.
  otherKey[31] ^= 0x80;
  EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(otherKey, v.combined(), v.associatedData()); }),
            ErrorCase::authenticationFailed);

  // All three altered inputs stay well above the 28-byte minimum and therefore count as failed
  // authentication, not malformed input. Dropping the last byte also shifts the 16 bytes read as
  // the tag, so they begin with the final ciphertext byte.
  Bytes shortened = v.combined();
  shortened.pop_back();
  Bytes lengthened = v.combined();
  lengthened.push_back(0);
  Bytes cutInside = v.combined();
  // Index 20 lies past the 12 nonce bytes, so this removes the ciphertext byte at offset 8.
  cutInside.erase(cutInside.begin() + 20);
  for (const Bytes& altered : {shortened, lengthened, cutInside})
    EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(fromHex(v.key), altered, v.associatedData()); }),
              ErrorCase::authenticationFailed);
}

TEST(CryptoAESGCM, RefusesKeysThatAreNot32Bytes) {
  const Bytes nonce(Crypto::kNonceSize, 0);
  // 64 bytes is long enough for a nonce and tag, and the nonce above has the right size, so the
  // key is the only thing wrong in these calls. Sizes 16 and 24 matter most: AES itself accepts
  // them, but this interface must not.
  const Bytes combined(64, 0);
  for (const std::size_t size : {0, 1, 16, 24, 31, 33, 64}) {
    SCOPED_TRACE(size);
    const Bytes key(size, 7);
    EXPECT_EQ(errorOf([&] { Crypto::sealAESGCM(key, bytesOf("data"), "context"); }), ErrorCase::invalidKey);
    EXPECT_EQ(errorOf([&] { Crypto::sealAESGCM(key, nonce, bytesOf("data"), "context"); }),
              ErrorCase::invalidKey);
    EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(key, combined, "context"); }), ErrorCase::invalidKey);
  }
}

TEST(CryptoAESGCM, RefusesInputShorterThanNoncePlusTag) {
  const Bytes key(Crypto::kKeySize, 1);
  // 27 is the largest length that cannot hold 12 bytes of nonce and 16 of tag. Such input must be
  // reported as malformed, separately from a wrong tag.
  for (const std::size_t size : {0, 1, 12, 16, 27}) {
    EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(key, Bytes(size, 0), ""); }), ErrorCase::malformedInput)
        << size;
  }
  // 28 bytes has the shape of a sealed empty message; only its tag is wrong.
  EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(key, Bytes(28, 0), ""); }), ErrorCase::authenticationFailed);
}

TEST(CryptoAESGCM, RefusesExplicitNoncesThatAreNot12Bytes) {
  const Bytes key(Crypto::kKeySize, 1);
  // GCM as such permits other nonce lengths; this interface takes exactly 12 bytes, so the
  // neighbours 11 and 13 are refused as well as the distant sizes.
  for (const std::size_t size : {0, 8, 11, 13, 16}) {
    EXPECT_EQ(errorOf([&] { Crypto::sealAESGCM(key, Bytes(size, 0), bytesOf("data"), ""); }),
              ErrorCase::malformedInput)
        << size;
  }
}

TEST(CryptoAESGCM, SealingEmptyDataGives28BytesThatOpenToEmptyData) {
  const Bytes key = Crypto::randomBytes(Crypto::kKeySize);
  const Bytes sealed = Crypto::sealAESGCM(key, Bytes{}, "context");
  EXPECT_EQ(sealed.size(), Crypto::kSealOverhead);
  // The literal pins the constant itself: changing `kSealOverhead` together with the layout would
  // satisfy the line above but not this one.
  EXPECT_EQ(sealed.size(), 28u);
  EXPECT_TRUE(Crypto::openAESGCM(key, sealed, "context").empty());
}

TEST(CryptoAESGCM, EverySealTakesAFreshNonce) {
  const Bytes key = Crypto::randomBytes(Crypto::kKeySize);
  const Bytes plaintext = bytesOf("the same message");
  const Bytes first = Crypto::sealAESGCM(key, plaintext, "context");
  const Bytes second = Crypto::sealAESGCM(key, plaintext, "context");
  // Must be fatal, because the next line builds ranges over the first 12 bytes of both results.
  ASSERT_EQ(first.size(), plaintext.size() + 28);
  // Comparing the nonces alone is the real check. Reusing a nonce under one key breaks GCM, and
  // two random 96-bit values match with a chance of only 1 in 2^96.
  EXPECT_NE(Bytes(first.begin(), first.begin() + 12), Bytes(second.begin(), second.begin() + 12));
  EXPECT_NE(first, second);
  EXPECT_EQ(Crypto::openAESGCM(key, first, "context"), plaintext);
  EXPECT_EQ(Crypto::openAESGCM(key, second, "context"), plaintext);
}

TEST(CryptoAESGCM, AssociatedDataIsTakenWholeWithEmbeddedNulBytes) {
  const Bytes key = Crypto::randomBytes(Crypto::kKeySize);
  // The explicit length keeps the NUL and the `b`. If the calls stopped at the NUL, they would see
  // just "a", and the open with "a" below would succeed.
  const std::string aad("a\0b", 3);
  const Bytes sealed = Crypto::sealAESGCM(key, bytesOf("x"), aad);
  EXPECT_EQ(Crypto::openAESGCM(key, sealed, aad), bytesOf("x"));
  EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(key, sealed, "a"); }), ErrorCase::authenticationFailed);
}

TEST(CryptoSHA256, MatchesTheFIPS180Vectors) {
  // `message` is a `std::string` so that the million-byte input can be built in place.
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Cuts the label to 20 characters; otherwise a failure on the last case would print a million
    // of them.
    SCOPED_TRACE(c.message.substr(0, 20));
    EXPECT_EQ(Crypto::sha256Hex(c.message), c.digest);
    // The text and byte overloads must agree with each other as well as with the hexadecimal form.
    EXPECT_EQ(Crypto::sha256(c.message), fromHex(c.digest));
    EXPECT_EQ(Crypto::sha256(bytesOf(c.message)), fromHex(c.digest));
  }
}

TEST(CryptoSHA256, HashesTheWholeInputIncludingNulBytes) {
  // The views need explicit lengths: built from a plain literal they would end at the first NUL,
  // and both sides would hash the same input.
  EXPECT_NE(Crypto::sha256Hex(std::string_view("\0", 1)), Crypto::sha256Hex(""));
  EXPECT_NE(Crypto::sha256Hex(std::string_view("abc\0", 4)), Crypto::sha256Hex("abc"));
  EXPECT_EQ(Crypto::sha256(std::string_view("a\0b", 3)), Crypto::sha256(Bytes{'a', 0, 'b'}));
}

TEST(CryptoPBKDF2, MatchesTheRFC7914Vectors) {
  // Each expected value is 64 bytes, or 128 digits. HMAC-SHA-256 yields 32 bytes at a time, so the
  // full length takes two blocks and also checks that they are numbered and joined correctly.
  const char* passwdSalt =
      "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
      "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783";
  const char* passwordNaCl =
      "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
      "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d";
  const struct {
    const char* password;
    const char* salt;
    std::uint32_t iterations;
    std::size_t length;
    std::string expected;
  } cases[] = {
      {"passwd", "salt", 1, 64, passwdSalt},
      {"Password", "NaCl", 80000, 64, passwordNaCl},
      // A shorter output is the start of the longer one (one HMAC block, as a 256-bit key takes).
      {"passwd", "salt", 1, 32, std::string(passwdSalt, 64)},
      {"Password", "NaCl", 80000, 32, std::string(passwordNaCl, 64)},
      {"passwd", "salt", 1, 1, std::string(passwdSalt, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password) + " " + std::to_string(c.iterations) + " " + std::to_string(c.length));
    EXPECT_EQ(toHex(Crypto::pbkdf2SHA256(c.password, bytesOf(c.salt), c.iterations, c.length)), c.expected);
  }
}

TEST(CryptoPBKDF2, TakesThePasswordWholeAndAcceptsEmptyInputs) {
  const Bytes salt = bytesOf("salt");
  // The 9 characters are "pass", a NUL and "word". Cut at the NUL, the password would derive the
  // same key as "pass" on the next line.
  const Bytes withNul = Crypto::pbkdf2SHA256(std::string_view("pass\0word", 9), salt, 2, 32);
  EXPECT_NE(withNul, Crypto::pbkdf2SHA256("pass", salt, 2, 32));
  EXPECT_EQ(Crypto::pbkdf2SHA256("", Bytes{}, 1, 32).size(), 32u);
  EXPECT_NE(Crypto::pbkdf2SHA256("", Bytes{}, 1, 32), Crypto::pbkdf2SHA256("", salt, 1, 32));
  // Asking for zero bytes is valid and gives an empty result, unlike zero iterations, which the
  // next test expects to be refused.
  EXPECT_TRUE(Crypto::pbkdf2SHA256("passwd", salt, 1, 0).empty());
}

TEST(CryptoPBKDF2, RefusesZeroIterations) {
  EXPECT_EQ(errorOf([] { Crypto::pbkdf2SHA256("passwd", bytesOf("salt"), 0, 32); }), ErrorCase::malformedInput);
}

TEST(CryptoRandom, GivesTheAskedNumberOfBytes) {
  EXPECT_TRUE(Crypto::randomBytes(0).empty());
  EXPECT_EQ(Crypto::randomBytes(1).size(), 1u);
  const Bytes a = Crypto::randomBytes(32);
  const Bytes b = Crypto::randomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Two equal 32-byte results would need a chance of 1 in 2^256, so equality here means that the
  // generator repeats itself.
  EXPECT_NE(a, b);
}

TEST(CryptoRandom, UniformDrawsStayBelowTheBound) {
  // Bound 1 leaves 0 as the only legal draw. The last two bounds lie above 2^31, where arithmetic
  // in signed 32-bit integers would go wrong.
  for (const std::uint32_t bound : {1u, 2u, 3u, 31u, 1000u, 0x80000001u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 500; ++i) {
      const std::uint32_t draw = Crypto::randomUniform(bound);
      ASSERT_LT(draw, bound) << bound;
    }
  }
  // No value lies below zero, so a zero bound is an error instead of a draw.
  EXPECT_EQ(errorOf([] { Crypto::randomUniform(0); }), ErrorCase::malformedInput);
}

TEST(CryptoRandom, UniformDrawsReachEveryValueOfASmallRange) {
  // 31 is the size of the recovery-code alphabet. With 31,000 draws each value is expected 1,000
  // times; the wide bounds below are over 15 standard deviations away, so they never fail by chance.
  std::map<std::uint32_t, int> counts;
  for (int i = 0; i < 31000; ++i) ++counts[Crypto::randomUniform(31)];
  // Fatal, because a value that was never drawn has no entry in the map and the loop below would
  // pass over it silently.
  ASSERT_EQ(counts.size(), 31u);
  for (const auto& [value, count] : counts) {
    EXPECT_GT(count, 500) << value;
    EXPECT_LT(count, 1500) << value;
  }
}

TEST(CryptoRandom, UniformDrawsHaveNoModuloBias) {
  // For the bound 3 * 2^30, a plain 32-bit draw modulo the bound lands below 2^30 half of the time;
  // a uniform draw does so a third of the time. 3,000 draws put the two about 1,000 apart, with a
  // standard deviation near 26, so the midway limit separates them without chance failures.
  constexpr std::uint32_t bound = 3u << 30;
  // Reducing 32 bits modulo the bound sends the top 2^30 inputs back onto the lowest 2^30 results,
  // which then occur twice as often: about 1,500 of 3,000 draws instead of 1,000. The lower limit
  // catches an error in the other direction.
  int low = 0;
  for (int i = 0; i < 3000; ++i)
    if (Crypto::randomUniform(bound) < (1u << 30)) ++low;
  EXPECT_LT(low, 1250);
  EXPECT_GT(low, 750);
}

TEST(CryptoWipe, ZeroesEveryOwnedByteAndEmpties) {
  Bytes key(64, 0xAB);
  key.resize(16);  // the 48 bytes cut off still sit in the spare capacity
  // Capacity and address are recorded before wiping, since the check has to cover the whole
  // allocation and not just the 16 bytes in use.
  const std::size_t capacity = key.capacity();
  const std::uint8_t* storage = key.data();
  Crypto::wipe(key);
  EXPECT_TRUE(key.empty());
  // These two checks must be fatal and come before the count: had the buffer been released or
  // replaced, `storage` would no longer point to memory that may be read.
  ASSERT_EQ(key.capacity(), capacity);
  ASSERT_EQ(key.data(), storage);
  EXPECT_EQ(std::count(storage, storage + capacity, 0), static_cast<std::ptrdiff_t>(capacity));

  // At 100 characters the text is too long for the usual in-object storage of strings, so this
  // exercises a separate buffer. Shrinking to 10 leaves old characters beyond the new end that
  // wiping must reach.
  std::string password(100, 's');
  password.resize(10);
  const std::size_t textCapacity = password.capacity();
  const char* text = password.data();
  Crypto::wipe(password);
  EXPECT_TRUE(password.empty());
  ASSERT_EQ(password.data(), text);
  EXPECT_EQ(std::count(text, text + textCapacity, '\0'), static_cast<std::ptrdiff_t>(textCapacity));

  std::string shortPassword = "hunter2";  // held inside the string object itself
  Crypto::wipe(shortPassword);
  EXPECT_TRUE(shortPassword.empty());
  // A vector that never held anything has no storage to clear, and wiping it must still work.
  Bytes none;
  Crypto::wipe(none);
  EXPECT_TRUE(none.empty());
}

TEST(CryptoSecureBytes, HoldsMovesAndCopiesItsBytes) {
  Crypto::SecureBytes key(bytesOf("0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(key.size(), 32u);
  Crypto::SecureBytes copy = key;
  EXPECT_EQ(copy.bytes(), key.bytes());
  Crypto::SecureBytes moved = std::move(key);
  EXPECT_TRUE(key.empty());  // a moved-from holder is empty by contract
  EXPECT_EQ(moved.bytes(), copy.bytes());
  // Assigns 5 bytes over 32 from a temporary, so nothing of the longer value may remain visible.
  copy = Crypto::SecureBytes(bytesOf("other"));
  EXPECT_EQ(copy.bytes(), bytesOf("other"));
  // Copy assignment over a holder that already has contents; `moved` still held the 32-byte key
  // until here.
  moved = copy;
  EXPECT_EQ(moved.bytes(), bytesOf("other"));
}

// Interoperability with an independent AES-GCM: Python's `cryptography` (OpenSSL underneath, but its
// own handling of the nonce, tag and associated data). Data goes through files as hexadecimal; the
// script prints nothing.
namespace {

// `encrypt` returns the ciphertext with its tag appended, so putting the nonce in front gives the
// same layout as `sealAESGCM`. A failed tag becomes a JSON null; any other exception ends the
// script with a non-zero status, which `runPython` reports.
constexpr const char* kPythonAESGCM = R"(import json, os, sys
from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

mode, source, target = sys.argv[1:4]
with open(source) as f:
    cases = json.load(f)
results = []
for case in cases:
    key, aad, data = (bytes.fromhex(case[k]) for k in ("key", "aad", "data"))
    if mode == "seal":
        nonce = os.urandom(12)
        results.append((nonce + AESGCM(key).encrypt(nonce, data, aad)).hex())
    else:
        try:
            results.append(AESGCM(key).decrypt(data[:12], data[12:], aad).hex())
        except InvalidTag:
            results.append(None)
with open(target, "w") as f:
    json.dump(results, f)
)";

// `data` holds the plain text when the case goes to "seal" and the complete sealed record when it
// goes to "open".
struct InteropCase {
  Bytes key;
  std::string aad;
  Bytes data;
};

// Runs the script in `mode` ("seal" or "open") over the cases; one result per case, null where Python
// refused to open.
nlohmann::json runPython(const std::string& mode, const std::vector<InteropCase>& cases) {
  orvik::test::TempDir dir;
  const auto script = dir / "aesgcm.py";
  const auto input = dir / "input.json";
  const auto output = dir / "output.json";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Python reads it. The input file below depends on the same thing.
  std::ofstream(script) << kPythonAESGCM;
  nlohmann::json list = nlohmann::json::array();
  // The associated data goes out as hexadecimal too, because it may contain bytes such as 0xff
  // that are not valid UTF-8 and cannot stand in a JSON string.
  for (const InteropCase& c : cases)
    list.push_back({{"key", toHex(c.key)}, {"aad", toHex(bytesOf(c.aad))}, {"data", toHex(c.data)}});
  std::ofstream(input) << list.dump();

  // The single quotes keep paths with spaces together as one shell argument.
  const std::string command = std::string("'") + ORVIK_PYTHON + "' '" + script.string() + "' " + mode + " '" +
                              input.string() + "' '" + output.string() + "'";
  const int status = std::system(command.c_str());
  if (status != 0) {
    // A fatal assertion cannot be used in a function that returns a value. The failure is recorded
    // and an empty array returned, which then stops the caller at its size check.
    ADD_FAILURE() << ORVIK_PYTHON << " with python3-cryptography failed (status " << status << ")";
    return nlohmann::json::array();
  }
  std::ifstream in(output);
  return nlohmann::json::parse(in);
}

std::vector<InteropCase> interopCases() {
  // The third entry needs its length of 10 because it starts with a NUL.
  const std::string aads[] = {"", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", std::string("\0\xff\x01 binary", 10),
                              std::string(300, 'c')};
  // 15, 16 and 17 surround the AES block size, and 70000 needs more than 16 bits for its length.
  // With four contexts for seven sizes, the index wraps: size 17 is paired with the empty context
  // again.
  const std::size_t sizes[] = {0, 1, 15, 16, 17, 1000, 70000};
  std::vector<InteropCase> cases;
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    cases.push_back({Crypto::randomBytes(Crypto::kKeySize), aads[i % std::size(aads)],
                     Crypto::randomBytes(sizes[i])});
  return cases;
}

}  // namespace

TEST(CryptoAESGCM, SealedRecordsOpenInPythonCryptography) {
  const std::vector<InteropCase> plain = interopCases();
  std::vector<InteropCase> sealed;
  for (const InteropCase& c : plain) sealed.push_back({c.key, c.aad, Crypto::sealAESGCM(c.key, c.data, c.aad)});
  // The same record under another context must be refused there too.
  sealed.push_back({plain[1].key, plain[1].aad + "!", sealed[1].data});

  const nlohmann::json results = runPython("open", sealed);
  ASSERT_EQ(results.size(), sealed.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Fatal, since reading a null as a string would throw instead of naming the case that Python
    // refused.
    ASSERT_TRUE(results[i].is_string()) << "case " << i;
    EXPECT_EQ(results[i].get<std::string>(), toHex(plain[i].data)) << "case " << i;
  }
  EXPECT_TRUE(results.back().is_null());
}

TEST(CryptoAESGCM, OpensRecordsSealedByPythonCryptography) {
  const std::vector<InteropCase> plain = interopCases();
  const nlohmann::json results = runPython("seal", plain);
  ASSERT_EQ(results.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Bytes sealed = fromHex(results[i].get<std::string>());
    // Python adds the same 28 bytes, so a mismatch here points to a different layout before any
    // decryption is tried.
    ASSERT_EQ(sealed.size(), plain[i].data.size() + Crypto::kSealOverhead);
    EXPECT_EQ(Crypto::openAESGCM(plain[i].key, sealed, plain[i].aad), plain[i].data);
    EXPECT_EQ(errorOf([&] { Crypto::openAESGCM(plain[i].key, sealed, plain[i].aad + "!"); }),
              ErrorCase::authenticationFailed);
  }
}

}  // namespace crypto_tests
