#pragma once

#include <string>
#include <string_view>
#include <vector>

// The small blocking list built into the browser, needing no file: third-party requests to known
// advertising and tracking hosts are blocked, third-party requests lose their cookies, and common
// advertisement boxes are hidden. Pages may open once it is installed, before the large filter lists are
// ready. Any thread; each function throws only std::bad_alloc.
namespace sundrelane::web::TrackerRules {

// The host names of the built-in tracker table, in table order. Entries written with a path are not host
// names and are left out. Read once, on first use.
const std::vector<std::string>& domains();

// CSS selectors of common advertisement boxes, in order.
const std::vector<std::string>& hiddenSelectors();

// The rule list, as compact JSON: for each of `domains` a rule blocking third-party loads from that host
// and its subdomains, then a rule blocking the cookies of every third-party load, then one hiding
// `hiddenSelectors` on every page. Built afresh on each call.
std::string json();

// The same list built from the given hosts and selectors.
std::string json(const std::vector<std::string>& hosts, const std::vector<std::string>& selectors);

// The table's entries that are host names: every line that is neither empty, nor a "#" comment, nor written
// with a path ("/"), in order.
std::vector<std::string> hostNames(std::string_view table);

}  // namespace sundrelane::web::TrackerRules
