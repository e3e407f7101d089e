#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Records/StyledText.hpp"

// Styled text from untrusted inline Markdown (model replies, Library pages, drafted documents) in which no
// link or image of the source survives: each link is flattened to its visible text followed by its address,
// so a link's text can never hide where it leads. The only links the result can carry are in-app page links
// ("orvik-page:" and the percent-encoded page name) made from references written `[[target]]` or
// `[[target|label]]`.
//
// Only inline syntax is read, over the inline text of one block (the block parser splits blocks off
// beforehand): code spans, emphasis and strong emphasis with CommonMark's delimiter-run rules, strikethrough
// with one or two tildes, inline links and images (with optional titles, which are dropped), autolinks,
// backslash escapes, and HTML entities and numeric character references. Block syntax ("#", "-", "1." or ">"
// at a line start) stays literal text, and every space and line break stays where it was; a backslash before
// a line break (a hard break) is dropped. Inline HTML stays literal text. Reference links ("[text][label]")
// have no definitions to refer to and stay literal.
//
// Pure functions without state; any thread. None fails on any input: ill-formed UTF-8 reads as U+FFFD and
// U+0000 becomes U+FFFD. They throw nothing but std::bad_alloc.
namespace sundrelane::SafeMarkdown {

inline constexpr std::string_view pageLinkScheme = "orvik-page";

// The styled text of `markdown` with every link and image flattened: a link becomes its text, a space and
// its address in parentheses ("see (https://example.org/)"); an image its alternative text, a space and its
// address in parentheses; a link whose text is its own address (an autolink) the address alone. A link whose
// text has differently styled parts gets the address after each part. The added text keeps the styles of
// the text it follows. The result has no link and no image attribute.
//
// Before parsing, "<br>" in any letter case and its forms "<br/>", "<br />" (any white space before the "/"
// or ">") become line breaks, and "&nbsp;", "&lt;", "&gt;", "&quot;" and then "&amp;" are replaced once each
// (so "&amp;lt;" gives "&lt;").
//
// Addresses are shown as ASCII: characters outside a URL's safe set (non-ASCII, spaces, controls, quotes,
// brackets, backslashes ...) are percent-encoded as UTF-8 bytes, existing "%" escapes kept, so look-alike
// letters and direction marks in an address stay visible. A link or image with an empty address shows its
// text alone; one with empty text leaves nothing.
StyledText render(std::string_view markdown);

// `render`, then every page reference in the rendered characters becomes its label linked to
// "orvik-page:" followed by the target percent-encoded (letters, marks and digits of any script kept, every
// other byte as "%XX"). A reference is "[[", a target of 1 to 120 characters without square brackets, line
// breaks or "|", optionally "|" and a label of 1 to 120 characters without square brackets or line breaks,
// and "]]". The target is trimmed of spaces and tabs; the label is the label as written, or else the trimmed
// target. A reference whose trimmed target is empty stays as written. The label keeps the styles of the
// reference's first bracket. Links carry no other scheme.
StyledText renderWithPageLinks(std::string_view markdown);

// The page name held in a page link: for "orvik-page:" followed by a percent-encoded name, the decoded name
// (the trimmed target as written in the reference). Nothing for any other scheme (compared case-sensitively),
// for an empty name, or for escapes that are malformed or do not decode to UTF-8. The caller looks the name up
// among its pages; it is text from a model, never a path.
std::optional<std::string> pageName(std::string_view url);

// The parse underneath `render`: the text of `markdown` (after no tidying) with the links and images of the
// source still set, their addresses normalised as `render` shows them. For tests and tools only: its links
// are untrusted and must never be shown as links.
StyledText parseInline(std::string_view markdown);

}  // namespace sundrelane::SafeMarkdown
