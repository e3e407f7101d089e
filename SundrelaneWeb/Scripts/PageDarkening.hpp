#pragma once

#include <string>
#include <string_view>

// Darkening light pages by colour inversion. Any thread; each function throws only std::bad_alloc.
namespace sundrelane::web::PageDarkening {

// The style sheet, one line: the root element inverted on a white canvas, and every picture, video, canvas,
// frame, embedded object, SVG image and element painted with a background picture inverted once more (unless
// it is inside one of those already), so that it shows its true colours.
std::string css();

// The page script: unless the page's background is dark already (luminance below 0.5), it adds `css` to
// the page and marks the elements painted with a background picture, now and as they are added.
// Self-contained; defines nothing global.
std::string script();

// `text` as a double-quoted JavaScript string literal, escaped as JSON escapes it; "\"\"" when the text is
// not valid UTF-8.
std::string jsString(std::string_view text);

}  // namespace sundrelane::web::PageDarkening
