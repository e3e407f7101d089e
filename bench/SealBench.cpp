// Sealing and opening large records with our AES-256-GCM layer, beside the same work done directly on
// OpenSSL's EVP interface, so the cost of the layer (nonce draw, combined-form buffer, checks) can be
// read as the ratio of the two throughputs.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "Platform/Crypto.hpp"

namespace {

using sundrelane::Bytes;
namespace Crypto = sundrelane::Crypto;

constexpr std::string_view kContext = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

struct Input {
  Bytes key = Crypto::randomBytes(Crypto::kKeySize);
  Bytes nonce = Crypto::randomBytes(Crypto::kNonceSize);
  Bytes plaintext;
  explicit Input(std::size_t size) : plaintext(Crypto::randomBytes(size)) {}
};

struct ContextFree {
  void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};

// Raw EVP AES-256-GCM in either direction from `source` into `target`, the tag kept apart, with one
// context per call as the layer uses. False when opening and the tag does not verify.
bool rawGCM(const Input& in, bool encrypt, const std::uint8_t* source, std::uint8_t* target, std::uint8_t* tag) {
  std::unique_ptr<EVP_CIPHER_CTX, ContextFree> owner(EVP_CIPHER_CTX_new());
  EVP_CIPHER_CTX* const context = owner.get();
  const int size = static_cast<int>(in.plaintext.size());
  int written = 0;
  if (context == nullptr ||
      EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, in.key.data(), in.nonce.data(), encrypt ? 1 : 0) != 1 ||
      EVP_CipherUpdate(context, nullptr, &written, reinterpret_cast<const unsigned char*>(kContext.data()),
                       static_cast<int>(kContext.size())) != 1 ||
      EVP_CipherUpdate(context, target, &written, source, size) != 1 ||
      (!encrypt && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag) != 1))
    std::abort();
  if (EVP_CipherFinal_ex(context, target + size, &written) != 1) return false;
  if (encrypt && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag) != 1) std::abort();
  return true;
}

void LayerSeal(benchmark::State& state) {
  const Input in(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Crypto::sealAESGCM(in.key, in.plaintext, kContext));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void LayerOpen(benchmark::State& state) {
  const Input in(static_cast<std::size_t>(state.range(0)));
  const Bytes sealed = Crypto::sealAESGCM(in.key, in.plaintext, kContext);
  for (auto _ : state) benchmark::DoNotOptimize(Crypto::openAESGCM(in.key, sealed, kContext));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The raw side allocates its output each time too, as a caller without the layer would.
void RawEVPSeal(benchmark::State& state) {
  const Input in(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Bytes out(in.plaintext.size() + Crypto::kTagSize);
    rawGCM(in, true, in.plaintext.data(), out.data(), out.data() + in.plaintext.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void RawEVPOpen(benchmark::State& state) {
  const Input in(static_cast<std::size_t>(state.range(0)));
  Bytes sealed(in.plaintext.size() + Crypto::kTagSize);
  std::uint8_t* const tag = sealed.data() + in.plaintext.size();
  rawGCM(in, true, in.plaintext.data(), sealed.data(), tag);
  for (auto _ : state) {
    Bytes out(in.plaintext.size());
    if (!rawGCM(in, false, sealed.data(), out.data(), tag)) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr std::int64_t kOneMB = 1 << 20;
constexpr std::int64_t kFiftyMB = 50 * kOneMB;

}  // namespace

BENCHMARK(LayerSeal)->Arg(kOneMB)->Arg(kFiftyMB)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(RawEVPSeal)->Arg(kOneMB)->Arg(kFiftyMB)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(LayerOpen)->Arg(kOneMB)->Arg(kFiftyMB)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(RawEVPOpen)->Arg(kOneMB)->Arg(kFiftyMB)->Unit(benchmark::kMillisecond)->MinTime(0.2);
