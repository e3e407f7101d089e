#include "Rules/FilterListConverter.hpp"

namespace sundrelane::web::FilterListConverter {

std::string json(const std::vector<ContentRule>& rules) {
  try {
    return nlohmann::ordered_json(rules).dump();
  } catch (const nlohmann::json::type_error&) {
    return "[]";
  }
}

}  // namespace sundrelane::web::FilterListConverter
