#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Models/ModelDescriptor.hpp"

namespace sundrelane {

// Ratings and badges of local models from nothing but their names and the parameter-size text that the local
// model server reports ("8.2B"). Pure functions, any thread.
namespace ModelCatalog {

// The descriptor of model `name`. Two models carry ratings from our own tests; names containing "embed" are
// embedding models, not for chat; every other model is rated from its size in billions of parameters, read
// from `parameterSize` or, failing that, from the name ("llama3.2:3b" gives 3); without a size it is
// "Unrated". The size in the note is formatted for ICU's default locale. Badges come from words in the name
// (see ModelFlag). Never throws but std::bad_alloc.
ModelDescriptor describe(std::string_view name, const std::optional<std::string>& parameterSize = std::nullopt);

// The name under which a local model is listed: the user's own label for `name` in `custom` (as stored,
// used when it is not blank after trimming spaces and tabs), otherwise the descriptor's label; then " (",
// the model name and ")". Never throws but std::bad_alloc.
std::string displayName(std::string_view name, const std::optional<std::string>& parameterSize,
                        const std::map<std::string, std::string>& custom);

}  // namespace ModelCatalog
}  // namespace sundrelane
