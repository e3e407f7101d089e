#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Finds web links in prose, as a linkifier does: addresses written with a scheme ("https://…", any
// "scheme://") and bare domains ("example.com/path", "www.example.org"). A link ends at white space, at
// "<", ">", "\"", "`" or CJK and curly punctuation; trailing sentence punctuation (". , : ; ! ? ' * _ ~")
// and closing brackets without a partner inside the link are left out, so "(see https://x.org/a_(b))."
// gives "https://x.org/a_(b)". A bare domain needs a well-known top-level domain (or "www."), must not
// follow a letter, digit, "@", "/" or ".", and must not be followed by "@": e-mail addresses, file names
// and abbreviations are not links.
//
// A small rule-based layer of our own (the platform's link data detector has no Linux counterpart).
// Pure functions; any thread.
namespace sundrelane::LinkDetector {

struct Link {
  std::size_t offset = 0;   // in bytes of the UTF-8 text
  std::size_t length = 0;   // in bytes
  bool hasScheme = false;   // written as "scheme://…"; false for a bare domain

  bool operator==(const Link&) const = default;
};

// The links of `text`, left to right, never overlapping. Throws only std::bad_alloc.
std::vector<Link> find(std::string_view text);

}  // namespace sundrelane::LinkDetector
