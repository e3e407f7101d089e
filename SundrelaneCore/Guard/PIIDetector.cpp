#include "Guard/PIIDetector.hpp"

namespace sundrelane {

struct PIIDetector::CompiledTerms {};

const std::vector<PIIDetector::Rule>& PIIDetector::rules() {
  static const std::vector<Rule> table;
  return table;
}

PIIDetector::PIIDetector(bool findNames, HideList hideList)
    : findNames(findNames), hideList(std::move(hideList)), findAddresses(findNames) {}

std::vector<PIIFinding> PIIDetector::scan(std::string_view) const { return {}; }

bool luhnValid(std::string_view) noexcept { return false; }
bool ibanValid(std::string_view) noexcept { return false; }
bool ipv4Valid(std::string_view) noexcept { return false; }

}  // namespace sundrelane
