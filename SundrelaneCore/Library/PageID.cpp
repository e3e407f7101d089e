/*
 * Parses, checks and builds page locations, and reduces free text to the slugs they consist of.
 * Parsing rests on one walk over the pieces between slashes: isValidPath applies the rules during
 * it, validated repeats it to store the pieces, and fromPath turns a refusal into an exception.
 * forNewPage slugifies its input and passes the result through fromPath too, so both routes meet
 * the same limits.
 */
#include "Library/PageID.hpp"

#include <algorithm>
#include <ostream>

#include "Library/KBError.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

constexpr std::size_t kMaxComponents = 4;
constexpr std::size_t kMaxComponentLength = 80;

bool isSlugCharacter(char32_t c) noexcept { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Only ASCII is allowed, so counting bytes counts characters here.
bool isValidComponent(std::string_view component) noexcept {
  if (component.empty() || component.size() > kMaxComponentLength) return false;
  if (component.front() == '-' || component.back() == '-') return false;
  for (const char c : component)
    if (!isSlugCharacter(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

// Calls `visit` with every piece of `path` between "/" (empty pieces included) until it returns false;
// gives false when it did.
template <class Visit>
bool forEachComponent(std::string_view path, Visit visit) {
  // The last piece has no slash after it: substr up to npos then takes all that remains. ‘a//b’
  // visits ‘a’, an empty piece and ‘b’; an empty path visits one empty piece, which is how
  // isValidPath comes to refuse it.
  for (;;) {
    const std::size_t slash = path.find('/');
    if (!visit(path.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

void trimHyphens(std::string& text) {
  const auto first = text.find_first_not_of('-');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of('-') + 1);
  text.erase(0, first);
}

}  // namespace

bool PageID::isValidPath(std::string_view path) noexcept {
  std::size_t count = 0;
  return forEachComponent(path, [&](std::string_view component) {
    // Counting comes before checking, so a fifth piece ends the walk unexamined.
    return ++count <= kMaxComponents && isValidComponent(component);
  });
}

std::optional<PageID> PageID::validated(std::string_view path) {
  if (!isValidPath(path)) return std::nullopt;
  PageID id;
  id.components.reserve(static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) + 1);
  forEachComponent(path, [&](std::string_view component) {
    id.components.emplace_back(component);
    return true;
  });
  return id;
}

PageID PageID::fromPath(std::string_view path) {
  std::optional<PageID> id = validated(path);
  if (!id) throw KBError::invalidPageID(std::string(path));
  // *id is not the name of a local variable, so without the move the components would be copied.
  return std::move(*id);
}

PageID PageID::forNewPage(const std::optional<std::string>& folder, std::string_view title) {
  const std::string slug = slugify(title);
  // Caught here so that the error carries the title; fromPath would report only the built path.
  if (slug.empty()) throw KBError::invalidPageID(std::string(title));
  if (!folder || folder->empty()) return fromPath(slug);
  return fromPath(slugify(*folder) + "/" + slug);
}

std::string PageID::slugify(std::string_view text) {
  std::string slug;
  // Starting as if a separator had just been written drops leading punctuation: ‘ Hi, you’ becomes
  // ‘hi-you’, the comma and space sharing one hyphen.
  bool previousWasSeparator = true;
  const auto take = [&](char32_t scalar) {
    if (isSlugCharacter(scalar)) {
      slug += static_cast<char>(scalar);
      previousWasSeparator = false;
    } else {
      if (!previousWasSeparator) slug += '-';
      previousWasSeparator = true;
    }
  };
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Folded ASCII is its lower case, and its slug is no longer: written in place without the fold's copy,
    // as a scan slugifies every link of every page.
    slug.resize(text.size());
    std::size_t length = 0;
    for (const char c : text) {
      const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      if (isSlugCharacter(static_cast<unsigned char>(lower))) {
        slug[length++] = lower;
        previousWasSeparator = false;
      } else if (!previousWasSeparator) {
        slug[length++] = '-';
        previousWasSeparator = true;
      }
    }
    slug.resize(length);
  } else {
    // Folding can change the byte count, so this branch appends instead of writing in place.
    // Scalars still outside a-z and 0-9 afterwards act as separators.
    Text::forEachScalar(Text::fold(text), take);
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  // The cut can land just after a hyphen: 79 letters, a space and another word leave a hyphen as
  // character 80, which the trim below removes, giving 79.
  if (slug.size() > kMaxComponentLength) slug.resize(kMaxComponentLength);
  trimHyphens(slug);
  return slug;
}

std::string PageID::path() const {
  std::string joined;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) joined += '/';
    joined += components[i];
  }
  return joined;
}

std::string PageID::slug() const { return components.empty() ? std::string() : components.back(); }

std::ostream& operator<<(std::ostream& out, const PageID& id) { return out << id.path(); }

void to_json(nlohmann::json& j, const PageID& id) { j = {{"components", id.components}}; }

void from_json(const nlohmann::json& j, PageID& id) {
  id.components = Json::require<std::vector<std::string>>(j, "components");
}

}  // namespace sundrelane

std::size_t std::hash<sundrelane::PageID>::operator()(const sundrelane::PageID& id) const noexcept {
  const std::hash<std::string_view> hashText;
  std::size_t h = id.components.size();
  // The running value is multiplied before each component is mixed in, which makes the result
  // depend on their order.
  for (const std::string& component : id.components) h = h * 1099511628211ULL ^ hashText(component);
  return h;
}
