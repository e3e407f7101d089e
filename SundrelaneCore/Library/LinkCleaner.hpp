#pragma once

#include <array>
#include <string>
#include <string_view>

// Removal of advertising and campaign parameters from web links, so that a link the user copies, opens,
// saves or sends no longer carries them. The browser's tracking-parameter setting applies exactly this rule.
//
// Pure functions; any thread. Each throws only std::bad_alloc.
namespace sundrelane::LinkCleaner {

// Query item names that track, compared with the item's name lower-cased. Every name that begins with
// "utm_" tracks too.
inline constexpr std::array<std::string_view, 23> exact = {
    "fbclid", "gclid", "dclid",  "gbraid", "wbraid", "msclkid",    "mc_eid",      "mc_cid",  "igshid",  "yclid",
    "twclid", "ttclid", "_hsenc", "_hsmi", "mkt_tok", "oly_enc_id", "oly_anon_id", "vero_id", "s_cid",  "ref_src",
    "spm",    "_ga",    "_gl"};

// Whether a query item of this name (percent-decoded, any case) is a tracking parameter.
bool isTrackingParameter(std::string_view name);

// `url` without its tracking query items. The other items keep their order and their exact text; scheme,
// host, path and fragment are untouched; when no item is left the "?" goes too. A URL without a query, or
// without tracking items, comes back exactly as given.
std::string strip(std::string_view url);

// `text` with every http and https link in it stripped; links without a written scheme, other schemes
// and everything around the links are left exactly as they were. Links are found by LinkDetector.
std::string cleanLinks(std::string_view text);

}  // namespace sundrelane::LinkCleaner
