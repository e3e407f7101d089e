/*
 * Forwards to the sealed file; `load` turns its empty result into a default-constructed list.
 */
#include "Guard/HideListStore.hpp"

namespace sundrelane {

HideListStore::HideListStore(const std::filesystem::path& folder, SecretBox box) : file_(folder, std::move(box)) {}

HideList HideListStore::load() const { return file_.read().value_or(HideList{}); }

void HideListStore::save(const HideList& list) { file_.save(list); }

}  // namespace sundrelane
