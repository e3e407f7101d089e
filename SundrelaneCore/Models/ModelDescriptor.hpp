#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

// A warning or badge drawn from a model's name. Stored and compared by its raw text, the case's name.
enum class ModelFlag { communityModified, safetyRemoved, adultRoleplay, thinks, notForChat, tested };

std::string_view rawValue(ModelFlag flag) noexcept;
// Nothing for any text other than the six raw values.
std::optional<ModelFlag> modelFlagFromRawValue(std::string_view text) noexcept;

// The badge's short text ("Community-modified", ...).
std::string_view label(ModelFlag flag) noexcept;
// One sentence saying what the badge means.
std::string_view explanation(ModelFlag flag) noexcept;

// What the list of local models shows for one model.
struct ModelDescriptor {
  // The rating ("Good accuracy · Fast", accuracy and speed joined by a middle dot) or a special label
  // ("Unrated", "Page matching (not for chat)").
  std::string label;
  // One or two sentences on where the rating comes from.
  std::string note;
  // The rating comes from our own tests.
  bool isTested = false;
  // 0 to 5 in steps of 0.5; 0 means no rating.
  double accuracyStars = 0;
  double speedStars = 0;
  std::vector<ModelFlag> flags;
  // What the model suits; empty when there is nothing to say.
  std::string suits;

  bool operator==(const ModelDescriptor&) const = default;
};

}  // namespace sundrelane
