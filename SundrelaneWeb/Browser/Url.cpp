/*
 * Cuts an address into its pieces, percent-encodes what they cannot hold, and writes the stored
 * text from those finished pieces, so text and pieces agree. The host is the exception: it is
 * checked or converted to ASCII, and a bad one refuses the whole address. Both ways of making a
 * URL end in parse, because fromParts writes its pieces as text and reads them back. The accessors
 * rely on that: host and port need no checks of their own.
 */
#include "Browser/Url.hpp"

#include <unicode/uidna.h>

#include <cstring>
#include <memory>

#include "Platform/IPAddress.hpp"

namespace sundrelane::web {

namespace {

bool isAsciiLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) noexcept {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text of a path, query, fragment or user part with every byte that a URL cannot hold as it is written
// as "%XX": controls, space, characters outside ASCII, the characters RFC 3986 excludes everywhere, and the
// extra ones given. A "%" that starts no escape is itself escaped, so the text decodes as it was meant.
std::string encodePart(std::string_view text, std::string_view extra = {}) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // An escape needs two hex digits after the "%": "50%" becomes "50%25" and "%4g" becomes
    // "%254g", while "%41" stays. Text that is already encoded therefore passes through unchanged.
    const bool brokenEscape =
        c == '%' && (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]));
    // The byte range is tested before strchr, which would otherwise report a NUL as found at the
    // end of its string.
    if (byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr ||
        extra.find(c) != std::string_view::npos || brokenEscape) {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

bool isHostNameChar(char c) noexcept {
  return isAsciiLetter(c) || isAsciiDigit(c) || std::strchr("-._~!$&'()*+,;=", c) != nullptr;
}

// The ASCII form of a host name written with characters outside ASCII (UTS #46 processing, as browsers do),
// or nothing when it has none.
std::optional<std::string> asciiHostName(std::string_view name) {
  // Opened once, on the first host outside ASCII, and shared by later calls; ICU lets several
  // threads use one instance. If opening fails the pointer stays null and such hosts are refused
  // from then on.
  static const std::unique_ptr<UIDNA, decltype(&uidna_close)> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* made = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
    return std::unique_ptr<UIDNA, decltype(&uidna_close)>(U_SUCCESS(status) ? made : nullptr, &uidna_close);
  }();
  if (!idna || name.size() > 1024) return std::nullopt;
  // A result that does not fit makes ICU report an error, which refuses the host below. A name of
  // 10 bytes gets room for 104.
  std::string out(name.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uidna_nameToASCII_UTF8(idna.get(), name.data(), static_cast<int32_t>(name.size()),
                                                out.data(), static_cast<int32_t>(out.size()), &info, &status);
  if (U_FAILURE(status) || info.errors != 0 || length < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// The host as the URL's text writes it, or nothing when `host` is no host.
std::optional<std::string> checkedHost(std::string_view host) {
  if (host.starts_with('[')) {
    // The length test comes first because "[" alone would make size() - 2 wrap around.
    if (host.size() < 2 || !host.ends_with(']') || !IPAddress::isIPv6(host.substr(1, host.size() - 2)))
      return std::nullopt;
    return std::string(host);
  }
  bool ascii = true;
  for (const char c : host) {
    if (static_cast<unsigned char>(c) >= 0x80)
      ascii = false;
    else if (!isHostNameChar(c))
      return std::nullopt;
  }
  if (ascii) return std::string(host);
  return asciiHostName(host);
}

bool checkedPort(std::string_view port) noexcept {
  if (port.size() > 5) return false;
  long value = 0;
  for (const char c : port) {
    if (!isAsciiDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value <= 65535;
}

std::string textOf(const Url::Parts& parts) {
  std::string text = parts.scheme + ':';
  if (parts.host) {
    text += "//";
    if (parts.userInfo) text += *parts.userInfo + '@';
    text += *parts.host;
    if (parts.port) text += ':' + *parts.port;
  }
  text += parts.path;
  if (parts.query) text += '?' + *parts.query;
  if (parts.fragment) text += '#' + *parts.fragment;
  return text;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(text[0])) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i)
    if (!isAsciiLetter(text[i]) && !isAsciiDigit(text[i]) && std::strchr("+-.", text[i]) == nullptr)
      return std::nullopt;

  Parts parts;
  parts.scheme = std::string(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  // The fragment is cut off before the query is looked for, since a "?" after "#" belongs to the
  // fragment: "a:b#c?d" has the fragment "c?d" and no query.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = encodePart(rest.substr(hash + 1), "#");
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    parts.query = encodePart(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    // Query and fragment are already gone, so only "/" can end the authority.
    const std::size_t authorityEnd = rest.find('/', 2);
    std::string_view authority =
        rest.substr(2, authorityEnd == std::string_view::npos ? std::string_view::npos : authorityEnd - 2);
    rest = rest.substr(2 + authority.size());
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      parts.userInfo = encodePart(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    const std::size_t portColon = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    // A colon inside brackets belongs to the IPv6 address: "[::1]:8080" has port 8080, "[::1]" has
    // none.
    if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
      const std::string_view port = authority.substr(portColon + 1);
      if (!checkedPort(port)) return std::nullopt;
      parts.port = std::string(port);
      authority = authority.substr(0, portColon);
    }
    parts.host = checkedHost(authority);
    if (!parts.host) return std::nullopt;
  }
  parts.path = encodePart(rest);
  std::string written = textOf(parts);
  return Url(std::move(written), std::move(parts));
}

std::optional<Url> Url::fromParts(const Parts& parts) {
  // Written out, such a path would run into the authority: host "a" with path "b" would read as
  // host "ab".
  if (parts.host && !parts.path.empty() && !parts.path.starts_with('/')) return std::nullopt;
  // Written out, the start of such a path would be read as a host.
  if (!parts.host && parts.path.starts_with("//")) return std::nullopt;
  // textOf writes these two only along with a host, so they would be lost.
  if (!parts.host && (parts.userInfo || parts.port)) return std::nullopt;
  std::optional<Url> url = parse(textOf(parts));
  // Parts that read back differently are refused: a path "/a?b" would return as path "/a" with
  // query "b", and a space would return as "%20".
  if (!url || url->parts() != parts) return std::nullopt;
  return url;
}

std::optional<std::string> Url::host() const {
  if (!parts_.host) return std::nullopt;
  const std::string& host = *parts_.host;
  if (host.starts_with('[')) return host.substr(1, host.size() - 2);
  return host;
}

std::optional<int> Url::port() const {
  if (!parts_.port || parts_.port->empty()) return std::nullopt;
  // std::stoi cannot throw here, since parse let through at most five digits.
  return std::stoi(*parts_.port);
}

}  // namespace sundrelane::web
