// The setters and QML forms of the property table, generated here once.
#include "AppModel/AppModel.hpp"

namespace orvik {

#define ORVIK_DEFINE_QML_FORMS(Type, name, Name) ORVIK_DEFINE_QML_FORM(AppModel, "AppModel", Type, name, Name)

#define ORVIK_DEFINE_OBSERVED(Type, name, Name, initial, rule) \
  ORVIK_DEFINE_QML_FORMS(Type, name, Name)                     \
  void AppModel::set##Name(Type value) { assign<rule>(name##_, std::move(value), &AppModel::name##Changed); }

#define ORVIK_DEFINE_REACTING(Type, name, Name, initial, rule)          \
  ORVIK_DEFINE_QML_FORMS(Type, name, Name)                              \
  void AppModel::set##Name(Type value) {                                \
    Type old = name##_;                                                 \
    assign<rule>(name##_, std::move(value), &AppModel::name##Changed);  \
    name##Assigned(old);                                                \
  }

ORVIK_OBSERVED(ORVIK_DEFINE_OBSERVED)
ORVIK_REACTING(ORVIK_DEFINE_REACTING)

}  // namespace orvik
