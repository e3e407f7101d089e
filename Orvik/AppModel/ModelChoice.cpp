// The link to the chat's models.
#include "AppModel/AppModel.hpp"

namespace orvik {

using namespace sundrelane;

ModelSource& AppModel::models() const {
  static ModelSource none(nullptr);
  return models_ ? *models_ : none;
}

}  // namespace orvik
