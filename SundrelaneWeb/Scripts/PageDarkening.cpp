/*
 * Builds an inverting style sheet and places it, as a JavaScript string literal, into the embedded
 * page script.
 */
#include "Scripts/PageDarkening.hpp"

#include <array>
#include <nlohmann/json.hpp>

#include "EmbeddedFiles.hpp"

namespace sundrelane::web::PageDarkening {

namespace {

constexpr std::string_view inversion = "invert(1) hue-rotate(180deg)";

constexpr std::array<std::string_view, 10> trueColourMedia = {
    "img",   "picture", "video",     "canvas", "iframe", "embed", "object", "svg image",
    "[style*=\"background-image\"]", "[data-orvik-bg]"};

// Where the script file takes the style sheet.
constexpr std::string_view cssPlaceholder = "ORVIK_PAGE_DARKENING_CSS";

}  // namespace

std::string css() {
  std::string media;
  for (const std::string_view selector : trueColourMedia) {
    if (!media.empty()) media += ", ";
    media += selector;
  }
  const std::string filter = "filter: " + std::string(inversion) + " !important;";
  // A second inversion restores the colours the root's filter changed. The :not() part skips media
  // inside other media: an img within a picture would otherwise be inverted three times and look
  // negative.
  return "html { " + filter + " background: #fff !important; } :is(" + media + "):not(:is(" + media + ") *) { " +
         filter + " }";
}

std::string script() {
  std::string text(EmbeddedFiles::text("page-darkening.js"));
  // The sheet contains double quotes, so it goes in through jsString, which also supplies the
  // surrounding quotes.
  if (const std::size_t at = text.find(cssPlaceholder); at != std::string::npos)
    text.replace(at, cssPlaceholder.size(), jsString(css()));
  return text;
}

std::string jsString(std::string_view text) {
  try {
    // Serialised inside an array and then stripped of its brackets: ["a"] becomes "a", with its
    // quotes.
    const std::string array = nlohmann::json::array({std::string(text)}).dump();
    return array.substr(1, array.size() - 2);
  } catch (const nlohmann::json::type_error&) {
    return "\"\"";
  }
}

}  // namespace sundrelane::web::PageDarkening
